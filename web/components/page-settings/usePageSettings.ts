"use client";

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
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
  // Without a stored page configuration a load keeps the switches as they are: read here, after the render.
  const switchesRef = useRef(switches);
  useLayoutEffect(() => {
    switchesRef.current = switches;
  });
  const [requirements, setRequirements] = useState<{ map: RequiredFieldsMap; enabled: string[] }>({ map: {}, enabled: [] });
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  // Edited since the last read or save: closing then asks before the edits are dropped.
  const [dirty, setDirty] = useState(false);
  const dateFormat = useDateFormat(open);
  const loadNumber = useRef(0);
  // The settings as read at the opening: a save sends what differs from them.
  const opened = useRef<PageSettingsForm>({ documents: NO_DOCUMENTS, requiredFields: {}, switches: DEFAULT_SWITCHES });
  const [shownType, setShownType] = useState(entityType);

  // Another entity type: its documents are another list.
  if (shownType !== entityType) {
    setShownType(entityType);
    setDocuments(NO_DOCUMENTS);
    setExpanded(null);
  }

  /** The settings as the server holds them now. */
  const readStored = useCallback(async (): Promise<StoredPageSettings> => {
    const [configs, pageConfig, requiredSetting] = await Promise.all([
      getDocumentConfigs(entityType),
      tableId ? getPageConfig(tableId) : Promise.resolve(null),
      getAppSetting(`requiredFields:${entityType}`),
    ]);
    return { configs, pageConfig, requiredFields: readRequiredFieldsSetting(requiredSetting) };
  }, [entityType, tableId]);

  const load = useCallback(async () => {
    const request = ++loadNumber.current;
    setLoading(true);
    setLoadError(null);
    try {
      const { configs, pageConfig, requiredFields } = await readStored();
      if (request !== loadNumber.current) return;
      const read: PageSettingsForm = {
        documents: documentSettingsOf(configs),
        requiredFields,
        switches: pageSwitchesOf(pageConfig, switchesRef.current),
      };
      opened.current = read;
      setDocuments(read.documents);
      setRequirements(requirementsOf(requiredFields));
      setSwitches(read.switches);
      setDirty(false);
    } catch (failure) {
      logger.error("Failed to load configs", failure);
      if (request === loadNumber.current) setLoadError(formatError(failure));
    } finally {
      if (request === loadNumber.current) setLoading(false);
    }
  }, [readStored]);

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

  // Only what this dialog changed is sent, written over the settings as they are now (another window may have saved).
  const save = useCallback(async () => {
    if (loading || loadError !== null || saving) return;
    setSaving(true);
    try {
      const edited: PageSettingsForm = { documents, requiredFields: requirements.map, switches };
      const sent = pageSettingsSave(edited, opened.current, await readStored(), Boolean(tableId));
      await Promise.all([
        ...sent.documentConfigs.map(({ documentType, request }) => saveDocumentConfig(entityType, documentType, request)),
        ...(sent.requiredFields ? [saveRequiredFields(entityType, sent.requiredFields)] : []),
        ...(tableId && sent.pageConfig ? [savePageConfig(tableId, sent.pageConfig)] : []),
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
  }, [loading, loadError, saving, documents, requirements.map, switches, readStored, tableId, entityType]);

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
