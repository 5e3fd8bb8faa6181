"use client";

import { isCancelledError, useQuery, useQueryClient } from "@tanstack/react-query";
import { useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, runBackupNow, saveBackupSettings, testBackupConnection } from "@/lib/api";
import { useQueryRead, useServerForm } from "@/lib/forms/useServerForm";
import { backupSettingsQuery } from "@/lib/queries";
import type { BackupSettings } from "@/lib/types/backup";
import {
  NO_STORED_SECRETS,
  NO_TYPED_SECRETS,
  backupFieldErrors,
  buildTestRequest,
  buildWrittenSettings,
  endpointOf,
  formOfSettings,
  hasTypedSecrets,
  secretsAfterSave,
  settingsAfterSave,
  settingsAfterTest,
  settingsAfterWrite,
  storedSecretsOf,
  withChangedFields,
  type BackupForm,
  type Built,
  type TypedSecrets,
} from "./backupSettingsRules";

/** A write refused by the form's own checks: its message is shown as it is, nothing is logged. */
class Refused extends Error {}

/** The request `built` makes, or its reason for refusing, thrown. */
function requestOf<T>(built: Built<T>): T {
  if (built.error !== undefined) throw new Refused(built.error);
  return built.request;
}

/** Shows why a write failed; a failure of the server is logged under `label` too. */
function report(label: string, failure: unknown) {
  if (failure instanceof Refused) {
    toast.error(failure.message);
    return;
  }
  logger.error(label, failure);
  toast.error(formatError(failure));
}

/** A settings reply as the form reads it: an empty reply (nothing stored yet) is the server's defaults. */
const settingsOf = (data: BackupSettings | null | undefined): BackupSettings => (data && typeof data === "object" ? data : {});

/** The command under way: one at a time, since each writes the settings. */
type Busy = "save" | "run" | "test" | null;

/**
 * The backup settings form: the server's settings read through the query
 * cache and kept by `useServerForm` (nothing shown or sent before they were
 * read, typing kept over every read, the fields left alone following the
 * server); the secrets typed in this visit; save, run and test. A run and a
 * test store the settings they carry, so they too write the fields changed
 * here over the server's copy as it is then.
 */
export function useBackupSettings() {
  const client = useQueryClient();
  const read = useQueryRead(backupSettingsQuery(), (data) => formOfSettings(settingsOf(data)));
  const form = useServerForm(read);
  const settings = useQuery(backupSettingsQuery()).data;
  const stored = form.values ? storedSecretsOf(settingsOf(settings)) : NO_STORED_SECRETS;
  const [secrets, setSecrets] = useState<TypedSecrets>(NO_TYPED_SECRETS);
  // The read emptied (the session ended): the typed secrets go with it, so the next user never meets them.
  if (form.values === null && secrets !== NO_TYPED_SECRETS) setSecrets(NO_TYPED_SECRETS);
  const [busy, setBusy] = useState<Busy>(null);
  // What the commands and the leave question read between renders.
  const latest = useRef({ values: form.values, changed: form.changed, secrets, busy: null as Busy });
  useLayoutEffect(() => {
    latest.current = { ...latest.current, values: form.values, changed: form.changed, secrets };
  });

  /** Runs `work` as the command under way; answers false, doing nothing, before the settings were read or while another runs. */
  const run = async (command: Exclude<Busy, null>, work: (values: BackupForm) => Promise<boolean>): Promise<boolean> => {
    const { values } = latest.current;
    if (values === null || latest.current.busy !== null) return false;
    latest.current.busy = command;
    setBusy(command);
    try {
      return await work(values);
    } finally {
      latest.current.busy = null;
      setBusy(null);
    }
  };

  /** Reads the settings again into the cache (the form follows); answers whether it was read. */
  const readAgain = async (failed: string): Promise<boolean> => {
    try {
      await client.fetchQuery({ ...backupSettingsQuery(), staleTime: 0 });
      return true;
    } catch (failure) {
      // A read the end of the session called off concerns nobody any more.
      if (!isCancelledError(failure)) logger.error(failed, failure);
      return false;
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
    void readAgain("Failed to read the pinned SFTP host key:").then((read) => {
      if (read) setSecrets(NO_TYPED_SECRETS);
    });
  };

  /**
   * The request of a run or a test: checked as typed first, then built from
   * the fields changed here over the server's settings read again now.
   */
  const requestOverServer = async (
    values: BackupForm,
    build: (form: BackupForm, secrets: TypedSecrets) => Built<Record<string, unknown>>,
  ) => {
    const { changed, secrets } = latest.current;
    requestOf(build(values, secrets));
    const now = await read.readNow();
    return requestOf(build(withChangedFields(values, changed, now), secrets));
  };

  /** Saves the settings; answers whether they were saved. What is typed while it runs stays, unsaved. */
  const save = (): Promise<boolean> =>
    run("save", async (values) => {
      const sent = latest.current.secrets;
      try {
        // Refused as typed before anything is read or sent.
        requestOf(buildWrittenSettings(values, sent));
        const saved = await form.save(async ({ values: written }) => {
          const request = requestOf(buildWrittenSettings(written, sent));
          await saveBackupSettings(request);
          const cached = afterWrite((settings) => settingsAfterSave(settings, request));
          return cached ? formOfSettings(cached.after) : undefined;
        });
        if (!saved) return false;
        setSecrets((now) => secretsAfterSave(now, sent));
        toast.success("Backup settings saved successfully");
        return true;
      } catch (failure) {
        report("Failed to save backup settings:", failure);
        return false;
      }
    });

  const runNow = () =>
    run("run", async (values) => {
      try {
        const request = await requestOverServer(values, buildWrittenSettings);
        await runBackupNow(request);
        // The run stored the settings it carried; on a new host or port the
        // server dropped the pinned key, so the page reads what it holds now.
        const cached = afterWrite((settings) => settingsAfterWrite(settings, request));
        void read.readAgain();
        if (cached && endpointOf(request) !== storedSecretsOf(cached.before ?? {}).hostKeyEndpoint) refreshPinnedKey();
        toast.success("Backup started — progress appears below");
        return true;
      } catch (failure) {
        report("Failed to start backup:", failure);
        return false;
      }
    });

  const test = () =>
    run("test", async (values) => {
      try {
        const request = await requestOverServer(values, buildTestRequest);
        await testBackupConnection(request);
        // The test stored the connection details it carried.
        afterWrite((settings) => settingsAfterTest(settings, request));
        void read.readAgain();
        toast.info("Testing SFTP connection — watch the log below");
        return true;
      } catch (failure) {
        report("Failed to test SFTP connection:", failure);
        return false;
      }
    });

  return {
    status: form.status,
    failure: form.failure,
    retry: form.retry,
    /** The form as shown; null until read. */
    form: form.values,
    secrets,
    stored,
    errors: form.values ? backupFieldErrors(form.values) : {},
    /** Whether a command may start: the settings read and no command under way. */
    idle: form.status === "ready" && busy === null,
    saving: busy === "save",
    starting: busy === "run",
    testing: busy === "test",
    setField: <K extends keyof BackupForm>(key: K, value: BackupForm[K]) => form.set(key, value),
    setSecret: (key: keyof TypedSecrets, value: string) => setSecrets((current) => ({ ...current, [key]: value })),
    save,
    runNow,
    test,
    refreshPinnedKey,
    hasUnsavedChanges: () => form.hasUnsavedChanges() || hasTypedSecrets(latest.current.secrets),
    discard: () => {
      form.discard();
      latest.current.secrets = NO_TYPED_SECRETS;
      setSecrets(NO_TYPED_SECRETS);
    },
  };
}

export type BackupSettingsState = ReturnType<typeof useBackupSettings>;
