"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { formatError, saveTallySettings, startTallyLedgerSync, testTallyConnection } from "@/lib/api";
import { useQueryRead, useServerForm } from "@/lib/forms/useServerForm";
import { tallySettingsQuery, tallySyncStatusQuery } from "@/lib/queries";
import {
  NUMBER_FIELDS,
  buildSettingsRequest,
  formOf,
  numberFieldError,
  numberFieldsError,
  type BankRow,
  type ListField,
  type NumberField,
} from "./tallySettingsRules";

/** Runs a command while its flag is up; a second run waits for the first. */
function useRunning() {
  const [running, setRunning] = useState(false);
  const run = async (work: () => Promise<void>) => {
    if (running) return;
    setRunning(true);
    try {
      await work();
    } finally {
      setRunning(false);
    }
  };
  return [running, run] as const;
}

/**
 * The state and commands of the accounting-package settings card: the
 * settings read through the query cache and kept by `useServerForm` (nothing
 * shown or saved before they were read, typing kept over every read, the
 * fields left alone following the server), and the last sync.
 */
export function useTallySettings() {
  const client = useQueryClient();
  const form = useServerForm(useQueryRead(tallySettingsQuery(), (settings) => formOf(settings ?? {})));
  const sync = useQuery(tallySyncStatusQuery()).data ?? null;
  const values = form.values;
  const [testing, runTest] = useRunning();
  const [syncing, runSync] = useRunning();

  const numberErrors = Object.fromEntries(
    NUMBER_FIELDS.map((field) => [field, values ? numberFieldError(field, values[field]) : null]),
  ) as Record<NumberField, string | null>;
  const invalid = NUMBER_FIELDS.some((field) => numberErrors[field] !== null);

  /** Saves the fields changed here over the server's settings as they are now; answers whether they were saved. */
  const save = async (): Promise<boolean> => {
    // A number field marked in red keeps the save from running.
    if (!form.canSave || values === null || buildSettingsRequest(values) === null) return false;
    try {
      const saved = await form.save(async ({ values: sent }) => {
        const request = buildSettingsRequest(sent);
        if (request === null) throw new Error(numberFieldsError(sent) ?? "The settings cannot be saved as they are");
        await saveTallySettings(request);
        // Shown at once by every reader of the settings (the form reads them again after the save).
        client.setQueryData(tallySettingsQuery().queryKey, request);
        return formOf(request);
      });
      if (saved) toast.success("Tally settings saved");
      return saved;
    } catch (failure) {
      toast.error(formatError(failure));
      return false;
    }
  };

  const test = () =>
    runTest(async () => {
      try {
        const reply = await testTallyConnection();
        const message = typeof reply?.message === "string" ? reply.message : "";
        if (reply?.reachable === true && reply?.companyMatches === true) toast.success(message);
        else toast.error(message);
      } catch (failure) {
        toast.error(formatError(failure));
      }
    });

  const startSync = () =>
    runSync(async () => {
      try {
        const status = await startTallyLedgerSync();
        client.setQueryData(tallySyncStatusQuery().queryKey, status);
        if (status?.status === "OK") toast.success(`Synced ${status.ledgerCount ?? 0} ledgers`);
        else if (status?.error) toast.error(status.error);
      } catch (failure) {
        toast.error(formatError(failure));
      }
    });

  return {
    status: form.status,
    failure: form.failure,
    retry: form.retry,
    /** The form as shown; null until read. */
    form: values,
    /** Whether the form holds typed values not saved yet. */
    hasUnsavedChanges: form.hasUnsavedChanges,
    discard: form.discard,
    sync,
    saving: form.saving,
    testing,
    syncing,
    numberErrors,
    invalid,
    setField: (key: string, value: unknown) => form.set(key, value),
    setList: (key: ListField, text: string) => form.set(key, text),
    setNumber: (key: NumberField, text: string) => form.set(key, text),
    setBanks: (change: (rows: BankRow[]) => BankRow[]) =>
      form.edit((current) => ({ ...current, bankNames: change(current.bankNames) })),
    save,
    test,
    startSync,
  };
}

export type TallySettingsState = ReturnType<typeof useTallySettings>;
