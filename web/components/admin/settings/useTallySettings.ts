"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger, saveTallySettings, startTallyLedgerSync, testTallyConnection } from "@/lib/api";
import { tallySettingsQuery, tallySyncStatusQuery } from "@/lib/queries";
import type { TallySettings } from "@/lib/types/tally";
import {
  NUMBER_FIELDS,
  buildSettingsRequest,
  formOf,
  numberFieldError,
  type BankRow,
  type ListField,
  type NumberField,
  type SettingsForm,
  withUntouchedFields,
} from "./tallySettingsRules";

const sameForm = (a: SettingsForm, b: SettingsForm) => JSON.stringify(a) === JSON.stringify(b);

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

/** The form as changed on the card, and the form as read when it was first changed. */
interface Typed {
  form: SettingsForm;
  base: SettingsForm;
}

/**
 * The state and commands of the accounting-package settings card: the
 * settings and the last sync read through the query cache, each field shown
 * as read until changed here.
 */
export function useTallySettings() {
  const client = useQueryClient();
  const settingsRead = useQuery(tallySettingsQuery());
  const sync = useQuery(tallySyncStatusQuery()).data ?? null;
  /** The form as last read or saved, to tell whether anything typed is unsaved. */
  const held = settingsRead.data ? formOf(settingsRead.data) : null;
  const [typed, setTyped] = useState<Typed | null>(null);
  // The read emptied (the session ended): what was typed goes with it, so the next user never meets it.
  if (!held && typed) setTyped(null);
  // The fields changed here as typed, every other field as read now.
  const form = held && typed ? withUntouchedFields(typed.form, typed.base, held) : held;
  // The two as the leave question reads them between renders: a discard or a
  // save that lets a leave go on counts at once.
  const latest = useRef({ form, held, typed });
  useLayoutEffect(() => {
    latest.current = { form, held, typed };
  });
  const [saving, runSave] = useRunning();
  const [testing, runTest] = useRunning();
  const [syncing, runSync] = useRunning();

  // An edit applies to the form as shown, and is kept over the form as read now.
  const edit = (change: (current: SettingsForm) => SettingsForm) =>
    setTyped((current) => {
      if (!held) return current;
      return { form: change(current ? withUntouchedFields(current.form, current.base, held) : held), base: held };
    });
  const setField = (key: string, value: unknown) =>
    edit((current) => ({ ...current, settings: { ...current.settings, [key]: value } }));
  const setList = (key: ListField, text: string) =>
    edit((current) => ({ ...current, lists: { ...current.lists, [key]: text } }));
  const setNumber = (key: NumberField, text: string) =>
    edit((current) => ({ ...current, numbers: { ...current.numbers, [key]: text } }));
  const setBanks = (change: (rows: BankRow[]) => BankRow[]) =>
    edit((current) => ({ ...current, banks: change(current.banks) }));

  const numberErrors = Object.fromEntries(
    NUMBER_FIELDS.map((field) => [field, form ? numberFieldError(field, form.numbers[field]) : null]),
  ) as Record<NumberField, string | null>;
  const invalid = NUMBER_FIELDS.some((field) => numberErrors[field] !== null);

  /** Saves the form; answers whether it was saved. */
  const save = async (): Promise<boolean> => {
    let done = false;
    await runSave(async () => {
      const { form: shown, held: before } = latest.current;
      // A number field marked in red keeps the save from running.
      if (!shown || !buildSettingsRequest(shown)) return;
      // The fields left alone are written as the server holds them now.
      let written = shown;
      try {
        const settings = await client.fetchQuery({ ...tallySettingsQuery(), staleTime: 0 });
        if (settings && before) written = withUntouchedFields(shown, before, formOf(settings));
      } catch (failure) {
        logger.error("Failed to load Tally settings:", failure);
      }
      const request = buildSettingsRequest(written);
      if (!request) return;
      try {
        await saveTallySettings(request);
        client.setQueryData(tallySettingsQuery().queryKey, request);
        const saved = formOf(request);
        latest.current = { form: saved, held: saved, typed: null };
        setTyped(null);
        done = true;
        toast.success("Tally settings saved");
      } catch (failure) {
        toast.error(formatError(failure));
      }
    });
    return done;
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
    settings: form?.settings as TallySettings | undefined,
    /** Whether the form holds typed values not saved yet. */
    hasUnsavedChanges: () => {
      const now = latest.current;
      return now.form !== null && now.held !== null && !sameForm(now.form, now.held);
    },
    discard: () => {
      latest.current = { form: latest.current.held, held: latest.current.held, typed: null };
      setTyped(null);
    },
    form,
    sync,
    saving,
    testing,
    syncing,
    numberErrors,
    invalid,
    setField,
    setList,
    setNumber,
    setBanks,
    save,
    test,
    startSync,
  };
}

export type TallySettingsState = ReturnType<typeof useTallySettings>;
