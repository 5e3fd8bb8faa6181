"use client";

import { isCancelledError, useQuery, useQueryClient } from "@tanstack/react-query";
import { useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, runBackupNow, saveBackupSettings, testBackupConnection } from "@/lib/api";
import { backupSettingsQuery } from "@/lib/queries";
import type { BackupSettings } from "@/lib/types/backup";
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
  settingsAfterSave,
  settingsAfterTest,
  settingsAfterWrite,
  storedSecretsOf,
  withUntouchedFields,
  type BackupForm,
  type Built,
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

/** The form as changed here, and the form as read when it was last changed. */
interface Typed {
  form: BackupForm;
  base: BackupForm;
}

/**
 * The backup settings form: the server's settings read through the query
 * cache, each field shown as read until changed here (a read again never
 * replaces what is being typed); the secrets typed in this visit; save, run
 * and test.
 */
export function useBackupSettings() {
  const client = useQueryClient();
  const settingsRead = useQuery(backupSettingsQuery());
  const settings = settingsRead.data && typeof settingsRead.data === "object" ? settingsRead.data : null;
  /** The form as the server holds it, as far as this page knows. */
  const held = settings ? formOfSettings(settings) : DEFAULT_BACKUP_FORM;
  const stored = settings ? storedSecretsOf(settings) : NO_STORED_SECRETS;
  const [typed, setTyped] = useState<Typed | null>(null);
  const [secrets, setSecrets] = useState<TypedSecrets>(NO_TYPED_SECRETS);
  // The read emptied (the session ended): what was typed goes with it, so the next user never meets it.
  const emptied = settingsRead.isPending && !settingsRead.isFetching;
  if (emptied && (typed !== null || secrets !== NO_TYPED_SECRETS)) {
    setTyped(null);
    setSecrets(NO_TYPED_SECRETS);
  }
  // The fields changed here as typed, every other field as read now.
  const form = typed ? withUntouchedFields(typed.form, typed.base, held) : held;
  const [saving, runSave] = useBusy();
  const [starting, runStart] = useBusy();
  const [testing, runTest] = useBusy();
  // What the commands and the leave question read between renders: a save that lets a leave go on counts at once.
  const latest = useRef({ form, held, secrets, typed });
  useLayoutEffect(() => {
    latest.current = { form, held, secrets, typed };
  });

  /** Reads the settings again; answers them, or null when the read failed (logged as `failed`). */
  const readAgain = async (failed: string): Promise<BackupSettings | null> => {
    try {
      const settings = await client.fetchQuery({ ...backupSettingsQuery(), staleTime: 0 });
      return settings && typeof settings === "object" ? settings : null;
    } catch (failure) {
      // A read the end of the session called off concerns nobody any more.
      if (!isCancelledError(failure)) logger.error(failed, failure);
      return null;
    }
  };

  /**
   * Puts what the server holds after a write from this page into the cached
   * read, and answers it with what was cached before; nothing when the
   * session ended meanwhile (the read was emptied), so nothing of this user
   * stays for the next.
   */
  const afterWrite = (change: (settings: BackupSettings | null) => BackupSettings) => {
    const { queryKey } = backupSettingsQuery();
    if ((client.getQueryState(queryKey)?.status ?? "pending") === "pending") return null;
    const before = client.getQueryData(queryKey) ?? null;
    const after = change(before);
    client.setQueryData(queryKey, after);
    return { before, after };
  };

  /** After a successful test: the pinned key and what is stored, read again; the typed secrets emptied. */
  const refreshPinnedKey = () => {
    void readAgain("Failed to read the pinned SFTP host key:").then((settings) => {
      if (settings) setSecrets(NO_TYPED_SECRETS);
    });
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
    const settings = await readAgain("Failed to load backup settings:");
    const form = settings ? withUntouchedFields(typed, before, formOfSettings(settings)) : typed;
    const built = build(form, secrets);
    if (built.error !== undefined) {
      toast.error(built.error);
      return null;
    }
    return { form, request: built.request };
  };

  /** Saves the settings; answers whether they were saved. */
  const save = async (): Promise<boolean> => {
    let saved = false;
    await runSave(async () => {
      const typedBefore = latest.current.typed;
      const written = await formToWrite(buildWrittenSettings);
      if (!written) return;
      try {
        await saveBackupSettings(written.request);
        const cached = afterWrite((settings) => settingsAfterSave(settings, written.request));
        if (!cached) return;
        // What was typed during the save stays on the page, unsaved.
        const changedMeanwhile = latest.current.typed !== typedBefore;
        const heldNow = formOfSettings(cached.after);
        latest.current = {
          ...latest.current,
          form: changedMeanwhile ? latest.current.form : heldNow,
          held: heldNow,
          secrets: NO_TYPED_SECRETS,
          typed: changedMeanwhile ? latest.current.typed : null,
        };
        if (!changedMeanwhile) setTyped(null);
        setSecrets(NO_TYPED_SECRETS);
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
      if (!written) return;
      try {
        await runBackupNow(written.request);
        // The run stored the settings it carried; on a new host or port the
        // server dropped the pinned key, so the page reads what it holds now.
        const cached = afterWrite((settings) => settingsAfterWrite(settings, written.request));
        if (cached && endpointOf(written.request) !== storedSecretsOf(cached.before ?? {}).hostKeyEndpoint) refreshPinnedKey();
        toast.success("Backup started — progress appears below");
      } catch (failure) {
        logger.error("Failed to start backup:", failure);
        toast.error(formatError(failure));
      }
    });

  const test = () =>
    runTest(async () => {
      const written = await formToWrite(buildTestRequest);
      if (!written) return;
      try {
        await testBackupConnection(written.request);
        // The test stored the connection details it carried.
        afterWrite((settings) => settingsAfterTest(settings, written.request));
        toast.info("Testing SFTP connection — watch the log below");
      } catch (failure) {
        logger.error("Failed to test SFTP connection:", failure);
        toast.error(formatError(failure));
      }
    });

  // An edit applies to the form as shown, and is kept over the form as read now.
  const edit = (change: (current: BackupForm) => BackupForm) =>
    setTyped((current) => ({
      form: change(current ? withUntouchedFields(current.form, current.base, held) : held),
      base: held,
    }));

  return {
    form,
    secrets,
    stored,
    errors: backupFieldErrors(form),
    saving,
    starting,
    testing,
    setField: <K extends keyof BackupForm>(key: K, value: BackupForm[K]) => edit((current) => ({ ...current, [key]: value })),
    setSecret: (key: keyof TypedSecrets, value: string) => setSecrets((current) => ({ ...current, [key]: value })),
    save,
    runNow,
    test,
    refreshPinnedKey,
    hasUnsavedChanges: () => hasUnsavedBackupChanges(latest.current.form, latest.current.held, latest.current.secrets),
    discard: () => {
      const { held } = latest.current;
      latest.current = { ...latest.current, form: held, secrets: NO_TYPED_SECRETS, typed: null };
      setTyped(null);
      setSecrets(NO_TYPED_SECRETS);
    },
  };
}

export type BackupSettingsState = ReturnType<typeof useBackupSettings>;
