"use client";

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, getBackupSettings, logger, runBackupNow, saveBackupSettings, testBackupConnection } from "@/lib/api";
import {
  DEFAULT_BACKUP_FORM,
  NO_STORED_SECRETS,
  NO_TYPED_SECRETS,
  backupFieldErrors,
  buildTestRequest,
  buildWrittenSettings,
  endpointOf,
  formOfSettings,
  hasUnsavedBackupChanges,
  heldAfterTest,
  storedAfterSave,
  storedSecretsOf,
  withUntouchedFields,
  type BackupForm,
  type Built,
  type StoredSecrets,
  type TypedSecrets,
} from "./backupSettingsRules";

/** Runs a command while its flag is up; a second run while it is up does nothing. */
function useBusy() {
  const [busy, setBusy] = useState(false);
  const flag = useRef(false);
  const run = async (work: () => Promise<void>) => {
    if (flag.current) return;
    flag.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      flag.current = false;
      setBusy(false);
    }
  };
  return [busy, run] as const;
}

/** The backup settings form: the server's settings, the secrets typed in this visit, save, run and test. */
export function useBackupSettings() {
  const [form, setForm] = useState<BackupForm>(DEFAULT_BACKUP_FORM);
  const [held, setHeld] = useState<BackupForm>(DEFAULT_BACKUP_FORM);
  const [secrets, setSecrets] = useState<TypedSecrets>(NO_TYPED_SECRETS);
  const [stored, setStored] = useState<StoredSecrets>(NO_STORED_SECRETS);
  const latestStored = useRef(stored);
  useLayoutEffect(() => {
    latestStored.current = stored;
  });
  const [saving, runSave] = useBusy();
  const [starting, runStart] = useBusy();
  const [testing, runTest] = useBusy();
  const live = useRef(true);
  const latest = useRef({ form, held, secrets });
  useLayoutEffect(() => {
    latest.current = { form, held, secrets };
  });

  useEffect(() => {
    live.current = true;
    getBackupSettings().then(
      (settings) => {
        if (!live.current || !settings || typeof settings !== "object") return;
        const loaded = formOfSettings(settings);
        setForm(loaded);
        setHeld(loaded);
        setStored(storedSecretsOf(settings));
      },
      (failure: unknown) => logger.error("Failed to load backup settings:", failure),
    );
    return () => {
      live.current = false;
    };
  }, []);

  /** After a successful test: the pinned key and what is stored, read again; the typed secrets emptied. */
  const refreshPinnedKey = () => {
    getBackupSettings().then(
      (settings) => {
        if (!live.current || !settings || typeof settings !== "object") return;
        setStored(storedSecretsOf(settings));
        setSecrets(NO_TYPED_SECRETS);
      },
      (failure: unknown) => logger.error("Failed to read the pinned SFTP host key:", failure),
    );
  };

  /**
   * The form to write: checked as typed first, then with the fields left
   * alone as the server holds them now (read again), so another window's
   * save is not undone. Null, with its error shown, when it is refused.
   */
  const formToWrite = async <T>(
    build: (form: BackupForm, secrets: TypedSecrets) => Built<T>,
  ): Promise<{ form: BackupForm; request: T } | null> => {
    const { form: typed, held: before, secrets } = latest.current;
    const checked = build(typed, secrets);
    if (checked.error !== undefined) {
      toast.error(checked.error);
      return null;
    }
    let form = typed;
    try {
      const settings = await getBackupSettings();
      if (settings && typeof settings === "object") form = withUntouchedFields(typed, before, formOfSettings(settings));
    } catch (failure) {
      logger.error("Failed to load backup settings:", failure);
    }
    const built = build(form, secrets);
    if (built.error !== undefined) {
      toast.error(built.error);
      return null;
    }
    return { form, request: built.request };
  };

  /**
   * What the server holds now that a run or test stored what it carried: a
   * field typed again later with the same value counts as changed from it.
   */
  const keepHeld = (stored: BackupForm) => {
    latest.current = { ...latest.current, held: stored };
    setHeld(stored);
  };

  /** Saves the settings; answers whether they were saved. */
  const save = async (): Promise<boolean> => {
    let saved = false;
    await runSave(async () => {
      const typed = latest.current.form;
      const written = await formToWrite(buildWrittenSettings);
      if (!written || !live.current) return;
      try {
        await saveBackupSettings(written.request);
        if (!live.current) return;
        // What was typed during the save stays on the page, unsaved.
        const now = latest.current.form === typed ? written.form : latest.current.form;
        latest.current = { form: now, held: written.form, secrets: NO_TYPED_SECRETS };
        setForm(now);
        setHeld(written.form);
        setSecrets(NO_TYPED_SECRETS);
        setStored((current) => storedAfterSave(current, written.request));
        saved = true;
        toast.success("Backup settings saved successfully");
      } catch (failure) {
        logger.error("Failed to save backup settings:", failure);
        toast.error(formatError(failure));
      }
    });
    return saved;
  };

  const runNow = () =>
    runStart(async () => {
      const written = await formToWrite(buildWrittenSettings);
      if (!written || !live.current) return;
      try {
        await runBackupNow(written.request);
        // The run stored the settings it carried; on a new host or port the
        // server dropped the pinned key, so the page reads what it holds now.
        if (live.current) {
          keepHeld(written.form);
          if (endpointOf(written.request) !== latestStored.current.hostKeyEndpoint) refreshPinnedKey();
        }
        toast.success("Backup started — progress appears below");
      } catch (failure) {
        logger.error("Failed to start backup:", failure);
        toast.error(formatError(failure));
      }
    });

  const test = () =>
    runTest(async () => {
      const written = await formToWrite(buildTestRequest);
      if (!written || !live.current) return;
      try {
        await testBackupConnection(written.request);
        // The test stored the connection details it carried.
        if (live.current) keepHeld(heldAfterTest(latest.current.held, written.form));
        toast.info("Testing SFTP connection — watch the log below");
      } catch (failure) {
        logger.error("Failed to test SFTP connection:", failure);
        toast.error(formatError(failure));
      }
    });

  return {
    form,
    secrets,
    stored,
    errors: backupFieldErrors(form),
    saving,
    starting,
    testing,
    setField: <K extends keyof BackupForm>(key: K, value: BackupForm[K]) =>
      setForm((current) => ({ ...current, [key]: value })),
    setSecret: (key: keyof TypedSecrets, value: string) => setSecrets((current) => ({ ...current, [key]: value })),
    save,
    runNow,
    test,
    refreshPinnedKey,
    hasUnsavedChanges: () => hasUnsavedBackupChanges(latest.current.form, latest.current.held, latest.current.secrets),
    discard: () => {
      const heldNow = latest.current.held;
      latest.current = { form: heldNow, held: heldNow, secrets: NO_TYPED_SECRETS };
      setForm(heldNow);
      setSecrets(NO_TYPED_SECRETS);
    },
  };
}

export type BackupSettingsState = ReturnType<typeof useBackupSettings>;
