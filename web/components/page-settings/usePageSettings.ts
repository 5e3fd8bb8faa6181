"use client";

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { formatError, saveDocumentConfig, savePageConfig, saveRequiredFields } from "@/lib/api";
import { useQueriesReadAtOpening, useServerForm } from "@/lib/forms/useServerForm";
import { logger } from "@/lib/logger";
import { REQUIRABLE_FIELDS } from "@/lib/domainConstants";
import { appSettingQuery, documentConfigsQuery, pageConfigQuery, requiredFieldsSettingQuery } from "@/lib/queries";
import {
  dateFormatOfSetting,
  documentsShown,
  entityTypeOfTable,
  pageSettingsFormOf,
  pageSettingsSave,
  requirementsShown,
  toggleListItem,
  withDocument,
  withPaymentType,
  withRequired,
  type DocumentSettings,
  type PageSwitches,
} from "./pageSettingsRules";

const NO_DOCUMENTS: DocumentSettings = { selectedTypes: [], formats: {}, isRequired: false };
const NO_SWITCHES: PageSwitches = { allowSavingWithoutDocs: false, restartEveryYear: true };

/** The reads of the dialog's settings for `entityType`, and of the page configuration of the table `tableId` when there is one. */
function settingsReads(entityType: string, tableId: string | undefined) {
  const common = [documentConfigsQuery(entityType), requiredFieldsSettingQuery(entityType)] as const;
  return tableId ? ([...common, pageConfigQuery(tableId)] as const) : common;
}

/**
 * The state of a table's settings dialog: its settings are read through the
 * query cache at every opening, and shown only once read since. Each setting
 * the user left alone shows what the server holds, another window's save
 * included; those changed here keep their values until saved or given up.
 * While the reads run, or after one failed, there is nothing to save: a save
 * then would overwrite the stored settings with what the dialog happened to
 * show. What is changed while a save runs stays, unsaved, in the open dialog.
 */
export function usePageSettings(tableId: string | undefined) {
  const entityType = entityTypeOfTable(tableId);
  const hasTable = Boolean(tableId);
  const [open, setOpen] = useState(false);
  const [expanded, setExpanded] = useState<string | null>(null);
  // Fields switched on here that have no payment type yet: shown on, nothing to save.
  const [switchedOn, setSwitchedOn] = useState<readonly string[]>([]);
  const reads = settingsReads(entityType, tableId);
  const form = useServerForm(
    useQueriesReadAtOpening(reads, open, (data) =>
      pageSettingsFormOf(entityType, data[0], data[1], data.length === 3 ? data[2] : null),
    ),
  );
  const values = form.values;
  // The app's date format for the preview: read at an opening, so that a table alone asks nothing.
  const dateFormat = dateFormatOfSetting(useQuery({ ...appSettingQuery("dateFormat"), enabled: open }).data);
  const [shownType, setShownType] = useState(entityType);

  // Another entity type: its settings are read anew, and its switches and open editor are others.
  if (shownType !== entityType) {
    setShownType(entityType);
    setSwitchedOn([]);
    setExpanded(null);
  }

  const openChange = (next: boolean) => {
    setOpen(next);
    if (next) {
      setSwitchedOn([]);
      setExpanded(null);
    }
  };

  // Only what this dialog changed is sent, written over the settings as they are now (another window may have saved).
  const save = async () => {
    const shown = values;
    if (!form.canSave || shown === null) return;
    try {
      const saved = await form.save(async ({ values: sent, changed }) => {
        const requests = pageSettingsSave(sent, changed, shown, hasTable);
        await Promise.all([
          ...requests.documentConfigs.map(({ documentType, request }) => saveDocumentConfig(entityType, documentType, request)),
          ...(requests.requiredFields ? [saveRequiredFields(entityType, requests.requiredFields)] : []),
          ...(tableId && requests.pageConfig ? [savePageConfig(tableId, requests.pageConfig)] : []),
        ]);
      });
      if (!saved) return;
      toast.success("Settings saved successfully");
      // A change made while the save ran keeps the dialog open, unsaved, for a save of its own.
      if (!form.hasUnsavedChanges()) setOpen(false);
    } catch (failure) {
      logger.error("Failed to save settings", failure);
      toast.error(formatError(failure));
    }
  };

  const setDocument = (type: string, change: Parameters<typeof withDocument>[2]) =>
    form.edit((current) => withDocument(current, type, change));
  const toggleField = (field: string, on: boolean) => {
    setSwitchedOn((current) => toggleListItem(current, field, on));
    // Switched off, a field requires nothing: its list is emptied.
    if (!on) form.edit((current) => withRequired(current, field, []));
  };
  const togglePaymentType = (field: string, type: string, on: boolean) => {
    // A field given its types here stays switched on when they are all taken off again.
    setSwitchedOn((current) => toggleListItem(current, field, true));
    form.edit((current) => withPaymentType(current, field, type, on));
  };

  return {
    entityType,
    open,
    openChange,
    documents: values ? documentsShown(values) : NO_DOCUMENTS,
    toggleType: (type: string, on: boolean) => setDocument(type, (setting) => ({ ...setting, selected: on })),
    setFormat: (type: string, format: string) => setDocument(type, (setting) => ({ ...setting, format })),
    setRequired: (isRequired: boolean) => form.set("documentsRequired", isRequired),
    expanded,
    setExpanded,
    switches: values
      ? { allowSavingWithoutDocs: values.allowSavingWithoutDocs, restartEveryYear: values.restartEveryYear }
      : NO_SWITCHES,
    setSwitch: (key: keyof PageSwitches, on: boolean) => form.set(key, on),
    /** Changed here and not saved: closing asks before it is dropped. */
    dirty: form.changed.length > 0,
    requirements: values ? requirementsShown(values, REQUIRABLE_FIELDS[entityType], switchedOn) : { map: {}, enabled: [] },
    toggleField,
    togglePaymentType,
    loading: open && form.status === "loading",
    loadError: form.failure,
    retry: form.retry,
    saving: form.saving,
    canSave: form.canSave,
    save,
    dateFormat,
  };
}

export type PageSettingsState = ReturnType<typeof usePageSettings>;
