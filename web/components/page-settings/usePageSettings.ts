"use client";

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import {
  formatError,
  getAppSetting,
  getDocumentConfigs,
  getPageConfig,
  saveDocumentConfig,
  savePageConfig,
  saveRequiredFields,
} from "@/lib/api";
import { logger } from "@/lib/logger";
import type { DocumentConfig, RequiredFieldsMap } from "@/lib/types";
import {
  dateFormatOfSetting,
  documentConfigRequests,
  documentSettingsOf,
  entityTypeOfTable,
  pageSwitchesOf,
  readRequiredFieldsSetting,
  requirementsOf,
  toggleListItem,
  type DocumentSettings,
  type PageSwitches,
} from "./pageSettingsRules";

const NO_DOCUMENTS: DocumentSettings = { selectedTypes: [], formats: {}, isRequired: false };
// Without a stored configuration the pages refuse rows missing required documents; the dialog starts the same way.
const DEFAULT_SWITCHES: PageSwitches = { allowSavingWithoutDocs: false, restartEveryYear: true };

/** The app's date format for the preview, read once: at the first opening, so that a table alone asks nothing. */
function useDateFormat(wanted: boolean) {
  const [dateFormat, setDateFormat] = useState(() => dateFormatOfSetting(null));
  const asked = useRef(false);
  useEffect(() => {
    if (!wanted || asked.current) return;
    asked.current = true;
    getAppSetting("dateFormat").then(
      (setting) => setDateFormat(dateFormatOfSetting(setting)),
      (failure: unknown) => logger.error("Failed to load global date format:", failure),
    );
  }, [wanted]);
  return dateFormat;
}

/**
 * The state of a table's settings dialog: it is read from the server at
 * every opening. While the read runs, or after it failed, there is nothing
 * to save: a save then would overwrite the stored settings with what the
 * dialog happened to show.
 */
export function usePageSettings(tableId: string | undefined) {
  const entityType = entityTypeOfTable(tableId);
  const [open, setOpen] = useState(false);
  const [documents, setDocuments] = useState<DocumentSettings>(NO_DOCUMENTS);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [switches, setSwitches] = useState<PageSwitches>(DEFAULT_SWITCHES);
  const [requirements, setRequirements] = useState<{ map: RequiredFieldsMap; enabled: string[] }>({ map: {}, enabled: [] });
  const [stored, setStored] = useState<DocumentConfig[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  // Edited since the last read or save: closing then asks before the edits are dropped.
  const [dirty, setDirty] = useState(false);
  const dateFormat = useDateFormat(open);
  const loadNumber = useRef(0);
  const [shownType, setShownType] = useState(entityType);

  // Another entity type: its documents are another list.
  if (shownType !== entityType) {
    setShownType(entityType);
    setDocuments(NO_DOCUMENTS);
    setExpanded(null);
  }

  const load = useCallback(async () => {
    const request = ++loadNumber.current;
    setLoading(true);
    setLoadError(null);
    try {
      const [configs, pageConfig, requiredSetting] = await Promise.all([
        getDocumentConfigs(entityType),
        tableId ? getPageConfig(tableId) : Promise.resolve(null),
        getAppSetting(`requiredFields:${entityType}`),
      ]);
      if (request !== loadNumber.current) return;
      const map = readRequiredFieldsSetting(requiredSetting);
      setStored(configs);
      setDocuments(documentSettingsOf(configs));
      setRequirements(requirementsOf(map));
      setSwitches((previous) => pageSwitchesOf(pageConfig, previous));
      setDirty(false);
    } catch (failure) {
      logger.error("Failed to load configs", failure);
      if (request === loadNumber.current) setLoadError(formatError(failure));
    } finally {
      if (request === loadNumber.current) setLoading(false);
    }
  }, [entityType, tableId]);

  const openChange = useCallback(
    (next: boolean) => {
      setOpen(next);
      if (next) {
        setExpanded(null);
        void load();
      }
    },
    [load],
  );

  const save = useCallback(async () => {
    if (loading || loadError !== null || saving) return;
    setSaving(true);
    try {
      await Promise.all([
        ...documentConfigRequests(documents, stored).map(({ documentType, request }) =>
          saveDocumentConfig(entityType, documentType, request),
        ),
        saveRequiredFields(entityType, requirements.map),
        ...(tableId
          ? [
              savePageConfig(tableId, {
                allowSavingWithoutDocs: switches.allowSavingWithoutDocs,
                slNoConfig: { restartEveryYear: switches.restartEveryYear },
              }),
            ]
          : []),
      ]);
      toast.success("Settings saved successfully");
      setDirty(false);
      setOpen(false);
    } catch (failure) {
      logger.error("Failed to save settings", failure);
      toast.error(formatError(failure));
    } finally {
      setSaving(false);
    }
  }, [loading, loadError, saving, documents, stored, entityType, requirements.map, tableId, switches]);

  const edit =
    <T>(setter: (update: (current: T) => T) => void) =>
    (update: (current: T) => T) => {
      setDirty(true);
      setter(update);
    };
  const editDocuments = edit(setDocuments);
  const editRequirements = edit(setRequirements);
  const editSwitches = edit(setSwitches);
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
    loadError,
    saving,
    save,
    dateFormat,
  };
}

export type PageSettingsState = ReturnType<typeof usePageSettings>;
