// Pure rules of the page settings: the naming format preview, reading the
// stored settings into the dialog, and the requests a save sends.

import { format as formatDate, isValid } from "date-fns";
import { readRecordDate } from "@/components/records/rules/recordDates";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { changedOver, same } from "@/lib/forms/fieldsLeftAlone";
import { TABLE_ENTITY_TYPES, type BankEntityType, type RecordsTableId } from "@/lib/domainConstants";
import type { AppSetting, DocumentConfig, PageConfig, RequiredFieldsMap } from "@/lib/types";

/** The entity type of a records table ("BANK_PAYMENT" without a known table id). */
export function entityTypeOfTable(tableId: string | undefined): BankEntityType {
  return tableId !== undefined && Object.hasOwn(TABLE_ENTITY_TYPES, tableId)
    ? TABLE_ENTITY_TYPES[tableId as RecordsTableId]
    : "BANK_PAYMENT";
}

// ---- the naming format preview ------------------------------------------------

const SAMPLE_DATE_FIELDS = ["pvDate", "chequeDate", "depDate", "date"] as const;
const VALUE_TOKENS = ["id", "pvNo", "chequeNo", "refNo", "depNo"] as const;

const isBlank = (value: unknown) => value === null || value === undefined || (typeof value === "string" && value.trim() === "");

function valueText(value: unknown): string {
  if (value === null || value === undefined) return "";
  return typeof value === "object" ? "" : String(value);
}

function amountText(value: unknown): string {
  const amount = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(amount) && amount !== 0 ? String(amount) : "";
}

function formatWith(date: Date, pattern: string): string {
  try {
    return formatDate(date, pattern);
  } catch {
    return formatDate(date, DEFAULT_DATE_FORMAT);
  }
}

/**
 * The file name a naming format gives the table's first record: "No format
 * set" for an empty format, "No data available" without a record. Tokens are
 * filled from the record; the dates use the app's date format (with the time
 * when the format asks for {date:datetime}); ".pdf" is added when the name
 * has no extension and no unfilled token.
 */
export function formatNamingPreview(
  namingFormat: string,
  record: Readonly<Record<string, unknown>> | undefined,
  dateFormat: string,
  now: Date = new Date(),
): string {
  if (namingFormat === "") return "No format set";
  if (!record) return "No data available";
  const sampleField = SAMPLE_DATE_FIELDS.find((field) => !isBlank(record[field]));
  const sample = sampleField === undefined ? now : readRecordDate(record[sampleField]);
  const withTime = namingFormat.includes("{date:datetime}");
  let dateText: string;
  let dateTimeText: string;
  if (sample && isValid(sample)) {
    dateText = formatWith(sample, withTime ? `${dateFormat} HH:mm` : dateFormat);
    dateTimeText = formatWith(sample, `${dateFormat} HH:mm`);
  } else {
    dateText = dateTimeText = now.toISOString().slice(0, 10);
  }
  let name = namingFormat;
  for (const token of VALUE_TOKENS) name = name.replaceAll(`{${token}}`, valueText(record[token]));
  name = name.replaceAll("{amount}", amountText(record.amount));
  name = name.replaceAll("{date:datetime}", dateTimeText).replaceAll("{date}", dateText);
  return name.includes(".") || name.includes("{") ? name : `${name}.pdf`;
}

/** The app's date format from its setting; the default while it is unset or not a text. */
export function dateFormatOfSetting(setting: AppSetting | null | undefined): string {
  const value = setting?.value;
  return typeof value === "string" && value.trim() !== "" ? value : DEFAULT_DATE_FORMAT;
}

/** Inserts `token` at the caret (clamped to the text) and answers the new text and the caret behind the token. */
export function insertAtCaret(text: string, caret: number, token: string): { text: string; caret: number } {
  const at = Math.min(Math.max(caret, 0), text.length);
  return { text: text.slice(0, at) + token + text.slice(at), caret: at + token.length };
}

// ---- reading the stored settings ---------------------------------------------------

/**
 * The stored required-fields map, strictly: unset or empty is {}, anything
 * that is not an object of text lists is refused (a save would overwrite it).
 */
export function readRequiredFieldsSetting(setting: AppSetting | null | undefined): RequiredFieldsMap {
  const value = setting?.value;
  if (value === undefined || value === null || value === "") return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    throw new Error("The stored required fields cannot be read");
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) {
    throw new Error("The stored required fields cannot be read");
  }
  const map: RequiredFieldsMap = {};
  for (const [field, types] of Object.entries(parsed)) {
    if (!Array.isArray(types) || !types.every((type) => typeof type === "string")) {
      throw new Error("The stored required fields cannot be read");
    }
    map[field] = [...types];
  }
  return map;
}

export interface DocumentSettings {
  selectedTypes: string[];
  formats: Record<string, string>;
  isRequired: boolean;
}

/** The document part of the dialog from the stored configurations. */
export function documentSettingsOf(configs: readonly DocumentConfig[]): DocumentSettings {
  return {
    selectedTypes: configs.map((config) => config.documentType),
    formats: Object.fromEntries(configs.map((config) => [config.documentType, config.namingFormat ?? ""])),
    isRequired: configs[0]?.isRequired === true,
  };
}

export interface PageSwitches {
  allowSavingWithoutDocs: boolean;
  restartEveryYear: boolean;
}

/** The page switches from a stored configuration; without one they stay as they were. */
export function pageSwitchesOf(config: PageConfig | null, previous: PageSwitches): PageSwitches {
  if (!config) return previous;
  return {
    allowSavingWithoutDocs: config.allowSavingWithoutDocs === true,
    restartEveryYear: config.slNoConfig?.restartEveryYear !== false,
  };
}

/** The required-fields map and the fields switched on for it (those with at least one payment type). */
export function requirementsOf(map: RequiredFieldsMap): { map: RequiredFieldsMap; enabled: string[] } {
  return { map: { ...map }, enabled: Object.keys(map).filter((field) => map[field].length > 0) };
}

// ---- editing and saving ------------------------------------------------------------

export function toggleListItem(list: readonly string[], item: string, on: boolean): string[] {
  if (on) return list.includes(item) ? [...list] : [...list, item];
  return list.filter((entry) => entry !== item);
}

export interface DocumentConfigRequest {
  documentType: string;
  request: { namingFormat: string; isRequired: boolean; requiredFor: string | null };
}

/**
 * One request per selected document type. Each keeps the payment types its
 * stored configuration requires it for: the dialog does not edit them, so a
 * save never wipes them.
 */
export function documentConfigRequests(settings: DocumentSettings, stored: readonly DocumentConfig[]): DocumentConfigRequest[] {
  return settings.selectedTypes.map((documentType) => ({
    documentType,
    request: {
      namingFormat: settings.formats[documentType] ?? "",
      isRequired: settings.isRequired,
      requiredFor: stored.find((config) => config.documentType === documentType)?.requiredFor ?? null,
    },
  }));
}

// ---- a save written over what the server holds now -----------------------------------

/** The dialog's settings: as read at its opening, or as edited since. */
export interface PageSettingsForm {
  documents: DocumentSettings;
  requiredFields: RequiredFieldsMap;
  switches: PageSwitches;
}

/** The settings as the server holds them now. */
export interface StoredPageSettings {
  configs: readonly DocumentConfig[];
  requiredFields: RequiredFieldsMap;
  pageConfig: PageConfig | null;
}

/** What a save sends: each part only when this dialog changed it (null: not sent). */
export interface PageSettingsSave {
  documentConfigs: DocumentConfigRequest[];
  requiredFields: RequiredFieldsMap | null;
  pageConfig: { allowSavingWithoutDocs: boolean; slNoConfig: { restartEveryYear: boolean } } | null;
}

/** Fields whose list is empty require nothing: an empty list and no entry are the same setting. */
function requiring(map: RequiredFieldsMap): RequiredFieldsMap {
  return Object.fromEntries(Object.entries(map).filter(([, types]) => types.length > 0));
}

/**
 * The requests of a save: what the dialog changed since it was opened,
 * written over what the server holds now, so that a setting another window
 * saved meanwhile and this dialog left alone is never put back.
 *
 * A document type is sent when it was selected or its naming format edited
 * here, or, when the mandatory switch was flipped here, every type selected
 * here; a type another window configured stays as stored. The required-fields
 * map is sent with the fields changed here over the stored ones. The page
 * switches are sent when one was flipped here (the other keeps its stored
 * value), or when the server holds no page configuration yet.
 */
export function pageSettingsSave(
  edited: PageSettingsForm,
  opened: PageSettingsForm,
  now: StoredPageSettings,
  hasTable: boolean,
): PageSettingsSave {
  const nowDocuments = documentSettingsOf(now.configs);
  const selectedFormats = (settings: DocumentSettings) =>
    Object.fromEntries(settings.selectedTypes.map((type) => [type, settings.formats[type] ?? ""]));
  const editedFormats = selectedFormats(edited.documents);
  const openedFormats = selectedFormats(opened.documents);
  const switchFlipped = edited.documents.isRequired !== opened.documents.isRequired;
  const sentTypes = edited.documents.selectedTypes.filter(
    (type) => switchFlipped || !same(editedFormats[type], openedFormats[type]),
  );
  const documentConfigs = documentConfigRequests(
    {
      selectedTypes: sentTypes,
      formats: changedOver(editedFormats, openedFormats, nowDocuments.formats),
      isRequired: switchFlipped ? edited.documents.isRequired : nowDocuments.isRequired,
    },
    now.configs,
  );

  const fieldsChanged = !same(requiring(edited.requiredFields), requiring(opened.requiredFields));
  const requiredFields = fieldsChanged
    ? changedOver(
        edited.requiredFields,
        Object.fromEntries(Object.keys(edited.requiredFields).map((field) => [field, opened.requiredFields[field] ?? []])),
        now.requiredFields,
      )
    : null;

  let pageConfig: PageSettingsSave["pageConfig"] = null;
  if (hasTable && (now.pageConfig === null || !same(edited.switches, opened.switches))) {
    const switches = changedOver(edited.switches, opened.switches, pageSwitchesOf(now.pageConfig, edited.switches));
    pageConfig = {
      allowSavingWithoutDocs: switches.allowSavingWithoutDocs,
      slNoConfig: { restartEveryYear: switches.restartEveryYear },
    };
  }
  return { documentConfigs, requiredFields, pageConfig };
}
