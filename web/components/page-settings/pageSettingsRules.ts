// Pure rules of the page settings: the naming format preview, reading the
// stored settings into the dialog, and the requests a save sends.

import { format as formatDate, isValid } from "date-fns";
import { readRecordDate } from "@/components/records/rules/recordDates";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import {
  DOCUMENT_TYPES,
  REQUIRABLE_FIELDS,
  TABLE_ENTITY_TYPES,
  type BankEntityType,
  type RecordsTableId,
} from "@/lib/domainConstants";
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

// Without a stored configuration the pages refuse rows missing required documents; the dialog starts the same way.
const DEFAULT_SWITCHES: PageSwitches = { allowSavingWithoutDocs: false, restartEveryYear: true };

// ---- the dialog's form -------------------------------------------------------------

export function toggleListItem(list: readonly string[], item: string, on: boolean): string[] {
  if (on) return list.includes(item) ? [...list] : [...list, item];
  return list.filter((entry) => entry !== item);
}

/** The settings as the server holds them. */
export interface StoredPageSettings {
  configs: readonly DocumentConfig[];
  requiredFields: RequiredFieldsMap;
  pageConfig: PageConfig | null;
}

/** One document type in the dialog: whether it is selected, and its naming format. */
export interface DocumentTypeSetting {
  selected: boolean;
  format: string;
}

/**
 * The dialog's form: one field for each thing the user changes on its own
 * (the mandatory switch, each page switch, each document type, each
 * requirable field's payment types), so that every one left alone shows what
 * the server holds while the others keep what was changed here. `stored` is
 * the server's copy as read, never edited: a save takes from it what the
 * dialog does not show, such as the payment types a document type is
 * required for.
 */
export interface PageSettingsValues {
  stored: StoredPageSettings;
  documentsRequired: boolean;
  allowSavingWithoutDocs: boolean;
  restartEveryYear: boolean;
  [documentType: `document:${string}`]: DocumentTypeSetting;
  [field: `required:${string}`]: string[];
}

const documentKey = (type: string) => `document:${type}` as const;
const requiredKey = (field: string) => `required:${field}` as const;

/**
 * The form of the stored settings of `entityType`: every configured document
 * type (in the stored order) and every other type of the entity type, every
 * requirable field and every field the stored map names. The stored
 * required-fields setting is read strictly: one that cannot be read throws.
 */
export function pageSettingsFormOf(
  entityType: BankEntityType,
  configs: readonly DocumentConfig[],
  requiredSetting: AppSetting | null | undefined,
  pageConfig: PageConfig | null,
): PageSettingsValues {
  const requiredFields = readRequiredFieldsSetting(requiredSetting);
  const documents = documentSettingsOf(configs);
  const form: PageSettingsValues = {
    stored: { configs, requiredFields, pageConfig },
    documentsRequired: documents.isRequired,
    ...pageSwitchesOf(pageConfig, DEFAULT_SWITCHES),
  };
  for (const type of new Set([...documents.selectedTypes, ...DOCUMENT_TYPES[entityType]])) {
    form[documentKey(type)] = { selected: documents.selectedTypes.includes(type), format: documents.formats[type] ?? "" };
  }
  for (const field of new Set([...REQUIRABLE_FIELDS[entityType], ...Object.keys(requiredFields)])) {
    form[requiredKey(field)] = requiredFields[field] ?? [];
  }
  return form;
}

/** The document types of the form, in its order. */
function documentTypesOf(values: PageSettingsValues): string[] {
  return Object.keys(values)
    .filter((key) => key.startsWith("document:"))
    .map((key) => key.slice("document:".length));
}

/** The document part as the dialog shows it: the selected types in the form's order, their formats, the mandatory switch. */
export function documentsShown(values: PageSettingsValues): DocumentSettings {
  const types = documentTypesOf(values);
  return {
    selectedTypes: types.filter((type) => values[documentKey(type)].selected),
    formats: Object.fromEntries(types.map((type) => [type, values[documentKey(type)].format])),
    isRequired: values.documentsRequired,
  };
}

/** A document type's setting in the form (not selected, no format, for a type the form does not hold). */
const documentSetting = (values: PageSettingsValues, type: string): DocumentTypeSetting =>
  values[documentKey(type)] ?? { selected: false, format: "" };

/** The form with `type`'s setting changed by `change`. */
export function withDocument(
  values: PageSettingsValues,
  type: string,
  change: (setting: DocumentTypeSetting) => DocumentTypeSetting,
): PageSettingsValues {
  return { ...values, [documentKey(type)]: change(documentSetting(values, type)) };
}

/** The form with `field` required for `types`. */
export const withRequired = (values: PageSettingsValues, field: string, types: string[]): PageSettingsValues => ({
  ...values,
  [requiredKey(field)]: types,
});

/** The form with `type` added to (`on`) or taken from the payment types `field` is required for. */
export const withPaymentType = (values: PageSettingsValues, field: string, type: string, on: boolean): PageSettingsValues =>
  withRequired(values, field, toggleListItem(values[requiredKey(field)] ?? [], type, on));

/**
 * The required fields as the dialog shows them: each of `fields` with its
 * payment types, and those switched on: with at least one type, or switched
 * on here (`switchedOn`) and not yet given one.
 */
export function requirementsShown(
  values: PageSettingsValues,
  fields: readonly string[],
  switchedOn: readonly string[],
): { map: RequiredFieldsMap; enabled: string[] } {
  const map = Object.fromEntries(fields.map((field) => [field, values[requiredKey(field)] ?? []]));
  return { map, enabled: fields.filter((field) => map[field].length > 0 || switchedOn.includes(field)) };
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

/** What a save sends: each part only when this dialog changed it (null: not sent). */
export interface PageSettingsSave {
  documentConfigs: DocumentConfigRequest[];
  requiredFields: RequiredFieldsMap | null;
  pageConfig: { allowSavingWithoutDocs: boolean; slNoConfig: { restartEveryYear: boolean } } | null;
}

/**
 * The requests of a save. `sent` is the form to write: the fields changed
 * here (`changed`) over the server's copy as it is when the save runs, its
 * `stored` included; `shown` is the form as the user saw it when asking.
 *
 * A document type is sent when it was selected or its naming format edited
 * here, or, when the mandatory switch was flipped here, every type shown
 * selected; a type another window configured since this dialog last read
 * stays as stored. The required-fields map is sent with the fields changed
 * here over the stored ones (a field switched off keeps an empty list). The
 * page switches are sent when one was flipped here (the other as stored
 * now), or when the server holds no page configuration yet.
 */
export function pageSettingsSave(
  sent: PageSettingsValues,
  changed: readonly string[],
  shown: PageSettingsValues,
  hasTable: boolean,
): PageSettingsSave {
  const now = sent.stored;
  const here = new Set(changed);
  const flipped = here.has("documentsRequired");
  const documents = documentsShown(sent);
  const documentConfigs = documentConfigRequests(
    {
      selectedTypes: documentTypesOf(sent).filter(
        (type) => documentSetting(shown, type).selected && (flipped || here.has(documentKey(type))),
      ),
      formats: documents.formats,
      isRequired: flipped ? sent.documentsRequired : documentSettingsOf(now.configs).isRequired,
    },
    now.configs,
  );

  const fields = changed.filter((key) => key.startsWith("required:")).map((key) => key.slice("required:".length));
  const requiredFields =
    fields.length > 0
      ? { ...now.requiredFields, ...Object.fromEntries(fields.map((field) => [field, sent[requiredKey(field)]])) }
      : null;

  const switched = here.has("allowSavingWithoutDocs") || here.has("restartEveryYear");
  const pageConfig =
    hasTable && (now.pageConfig === null || switched)
      ? { allowSavingWithoutDocs: sent.allowSavingWithoutDocs, slNoConfig: { restartEveryYear: sent.restartEveryYear } }
      : null;
  return { documentConfigs, requiredFields, pageConfig };
}
