"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { formatError, saveDocumentConfig, savePageConfig, saveRequiredFields } from "@/lib/api";
import { logger } from "@/lib/logger";
import {
  appSettingQuery,
  documentConfigsQuery,
  pageConfigQuery,
  requiredFieldsSettingQuery,
  useReadAtOpening,
} from "@/lib/queries";
import type { RequiredFieldsMap } from "@/lib/types";
import {
  dateFormatOfSetting,
  documentSettingsOf,
  entityTypeOfTable,
  pageSettingsSave,
  pageSwitchesOf,
  readRequiredFieldsSetting,
  requirementsOf,
  toggleListItem,
  type DocumentSettings,
  type PageSettingsForm,
  type PageSwitches,
  type StoredPageSettings,
} from "./pageSettingsRules";

const NO_DOCUMENTS: DocumentSettings = { selectedTypes: [], formats: {}, isRequired: false };
// Without a stored configuration the pages refuse rows missing required documents; the dialog starts the same way.
const DEFAULT_SWITCHES: PageSwitches = { allowSavingWithoutDocs: false, restartEveryYear: true };

interface Requirements {
  map: RequiredFieldsMap;
  enabled: string[];
}

/** A part of the form changed here: its value, and the part as read when it was first changed. */
interface Edit<T> {
  value: T;
  /** What the save tells the changes made here by: a read that ends later does not move it. */
  base: T;
}

/** The parts of the form changed here since the opening; the others show the settings as read. */
interface Edits {
  documents?: Edit<DocumentSettings>;
  requirements?: Edit<Requirements>;
  switches?: Edit<PageSwitches>;
}

/** `edit` with its value changed by `update`; a part changed for the first time takes `read` as its base. */
function edited<T>(edit: Edit<T> | undefined, read: T, update: (current: T) => T): Edit<T> {
  return edit ? { ...edit, value: update(edit.value) } : { value: update(read), base: read };
}

/** The reads of the dialog's settings for `entityType` and the table `tableId`. */
const settingsReads = (entityType: string, tableId: string | undefined) => ({
  configs: documentConfigsQuery(entityType),
  pageConfig: pageConfigQuery(tableId ?? ""),
  requiredFields: requiredFieldsSettingQuery(entityType),
});

/**
 * The state of a table's settings dialog: its settings are read through the
 * query cache at every opening and shown as read until changed here. While
 * the reads run, or after one failed, there is nothing to save: a save then
 * would overwrite the stored settings with what the dialog happened to show.
 */
export function usePageSettings(tableId: string | undefined) {
  const client = useQueryClient();
  const entityType = entityTypeOfTable(tableId);
  const [open, setOpen] = useState(false);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [edits, setEdits] = useState<Edits>({});
  const [saving, setSaving] = useState(false);
  const reads = settingsReads(entityType, tableId);
  const configsRead = useReadAtOpening(reads.configs, open);
  const pageConfigRead = useReadAtOpening(reads.pageConfig, open && tableId !== undefined);
  const requiredRead = useReadAtOpening(reads.requiredFields, open);
  // The app's date format for the preview: read at an opening, so that a table alone asks nothing.
  const dateFormat = dateFormatOfSetting(useQuery({ ...appSettingQuery("dateFormat"), enabled: open }).data);
  const [shownType, setShownType] = useState(entityType);

  // Another entity type: its documents are another list.
  if (shownType !== entityType) {
    setShownType(entityType);
    setEdits({});
    setExpanded(null);
  }

  const pageReads = tableId !== undefined ? [configsRead, pageConfigRead, requiredRead] : [configsRead, requiredRead];
  let loadError = pageReads.map((read) => read.failure).find((failure) => failure !== null) ?? null;
  /** The settings as read since the opening; null until all of them are. */
  let held: PageSettingsForm | null = null;
  if (loadError === null && pageReads.every((read) => read.read)) {
    try {
      held = {
        documents: documentSettingsOf(configsRead.data ?? []),
        requiredFields: readRequiredFieldsSetting(requiredRead.data),
        switches: pageSwitchesOf(pageConfigRead.data, DEFAULT_SWITCHES),
      };
    } catch (failure) {
      loadError = failure instanceof Error ? failure : new Error(String(failure));
    }
  }
  const loading = open && loadError === null && held === null;
  const heldDocuments = held?.documents ?? NO_DOCUMENTS;
  const heldRequirements = requirementsOf(held?.requiredFields ?? {});
  const heldSwitches = held?.switches ?? DEFAULT_SWITCHES;
  const documents = edits.documents?.value ?? heldDocuments;
  const requirements = edits.requirements?.value ?? heldRequirements;
  const switches = edits.switches?.value ?? heldSwitches;
  // Edited since the opening: closing then asks before the edits are dropped.
  const dirty = Object.keys(edits).length > 0;

  const openChange = (next: boolean) => {
    setOpen(next);
    if (next) {
      setEdits({});
      setExpanded(null);
    }
  };

  /** The settings as the server holds them now, read anew through the cache. */
  const readStored = async (): Promise<StoredPageSettings> => {
    const [configs, pageConfig, requiredSetting] = await Promise.all([
      client.fetchQuery({ ...reads.configs, staleTime: 0 }),
      tableId !== undefined ? client.fetchQuery({ ...reads.pageConfig, staleTime: 0 }) : null,
      client.fetchQuery({ ...reads.requiredFields, staleTime: 0 }),
    ]);
    return { configs, pageConfig, requiredFields: readRequiredFieldsSetting(requiredSetting) };
  };

  // Only what this dialog changed is sent, written over the settings as they are now (another window may have saved).
  const save = async () => {
    if (loading || loadError !== null || held === null || saving) return;
    setSaving(true);
    try {
      const form: PageSettingsForm = { documents, requiredFields: requirements.map, switches };
      // Each part changed here is compared with the part as read when it was changed, not with a later read.
      const opened: PageSettingsForm = {
        documents: edits.documents?.base ?? held.documents,
        requiredFields: edits.requirements?.base.map ?? held.requiredFields,
        switches: edits.switches?.base ?? held.switches,
      };
      const sent = pageSettingsSave(form, opened, await readStored(), Boolean(tableId));
      await Promise.all([
        ...sent.documentConfigs.map(({ documentType, request }) => saveDocumentConfig(entityType, documentType, request)),
        ...(sent.requiredFields ? [saveRequiredFields(entityType, sent.requiredFields)] : []),
        ...(tableId && sent.pageConfig ? [savePageConfig(tableId, sent.pageConfig)] : []),
      ]);
      // What was written is read anew: the table's page has it by the time the save is said to be done.
      await Promise.all(Object.values(reads).map(({ queryKey }) => client.invalidateQueries({ queryKey, exact: true })));
      toast.success("Settings saved successfully");
      setEdits({});
      setOpen(false);
    } catch (failure) {
      logger.error("Failed to save settings", failure);
      toast.error(formatError(failure));
    } finally {
      setSaving(false);
    }
  };

  const editDocuments = (update: (current: DocumentSettings) => DocumentSettings) =>
    setEdits((current) => ({ ...current, documents: edited(current.documents, heldDocuments, update) }));
  const editRequirements = (update: (current: Requirements) => Requirements) =>
    setEdits((current) => ({ ...current, requirements: edited(current.requirements, heldRequirements, update) }));
  const editSwitches = (update: (current: PageSwitches) => PageSwitches) =>
    setEdits((current) => ({ ...current, switches: edited(current.switches, heldSwitches, update) }));
  const toggleType = (type: string, on: boolean) =>
    editDocuments((current) => ({ ...current, selectedTypes: toggleListItem(current.selectedTypes, type, on) }));
  const setFormat = (type: string, format: string) =>
    editDocuments((current) => ({ ...current, formats: { ...current.formats, [type]: format } }));
  const setRequired = (isRequired: boolean) => editDocuments((current) => ({ ...current, isRequired }));
  const toggleField = (field: string, on: boolean) =>
    editRequirements((current) => ({
      enabled: toggleListItem(current.enabled, field, on),
      map: on ? { ...current.map, [field]: current.map[field] ?? [] } : { ...current.map, [field]: [] },
    }));
  const togglePaymentType = (field: string, type: string, on: boolean) =>
    editRequirements((current) => ({
      ...current,
      map: { ...current.map, [field]: toggleListItem(current.map[field] ?? [], type, on) },
    }));

  return {
    entityType,
    open,
    openChange,
    documents,
    toggleType,
    setFormat,
    setRequired,
    expanded,
    setExpanded,
    switches,
    setSwitches: editSwitches,
    dirty,
    requirements,
    toggleField,
    togglePaymentType,
    loading,
    loadError: loadError === null ? null : formatError(loadError),
    saving,
    save,
    dateFormat,
  };
}

export type PageSettingsState = ReturnType<typeof usePageSettings>;
