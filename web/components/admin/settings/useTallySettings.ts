"use client";

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { toast } from "sonner";
import {
  formatError,
  getTallySettings,
  getTallySyncStatus,
  logger,
  saveTallySettings,
  startTallyLedgerSync,
  testTallyConnection,
} from "@/lib/api";
import { TALLY_SYNC_DONE, onWindowEvent } from "@/lib/events";
import type { TallySettings, TallySyncStatus } from "@/lib/types/tally";
import {
  NUMBER_FIELDS,
  buildSettingsRequest,
  cleanBankRows,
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

/** The state and commands of the accounting-package settings card. */
export function useTallySettings() {
  const [form, setForm] = useState<SettingsForm | null>(null);
  /** The form as last read or saved, to tell whether anything typed is unsaved. */
  const [held, setHeld] = useState<SettingsForm | null>(null);
  // The two as the leave question reads them between renders: a discard or a
  // save that lets a leave go on counts at once.
  const latest = useRef({ form, held });
  useLayoutEffect(() => {
    latest.current = { form, held };
  });
  const [sync, setSync] = useState<TallySyncStatus | null>(null);
  const [saving, runSave] = useRunning();
  const [testing, runTest] = useRunning();
  const [syncing, runSync] = useRunning();

  useEffect(() => {
    let live = true;
    Promise.all([getTallySettings(), getTallySyncStatus()]).then(
      ([settings, status]) => {
        if (!live) return;
        const loaded = formOf(settings ?? {});
        setForm(loaded);
        setHeld(loaded);
        setSync(status ?? null);
      },
      (failure: unknown) => logger.error("Failed to load Tally settings:", failure),
    );
    const stop = onWindowEvent(TALLY_SYNC_DONE, () => {
      getTallySyncStatus().then(
        (status) => {
          if (live && status) setSync(status);
        },
        () => undefined,
      );
    });
    return () => {
      live = false;
      stop();
    };
  }, []);

  const edit = (change: (current: SettingsForm) => SettingsForm) => setForm((current) => (current ? change(current) : current));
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
    let saved = false;
    await runSave(async () => {
      const { form: typed, held: before } = latest.current;
      // A number field marked in red keeps the save from running.
      if (!typed || !buildSettingsRequest(typed)) return;
      // The fields left alone are written as the server holds them now.
      let written = typed;
      try {
        const settings = await getTallySettings();
        if (settings && before) written = withUntouchedFields(typed, before, formOf(settings));
      } catch (failure) {
        logger.error("Failed to load Tally settings:", failure);
      }
      const request = buildSettingsRequest(written);
      if (!request) return;
      try {
        await saveTallySettings(request);
        const shown = { ...formOf(request), banks: cleanBankRows(written.banks) };
        latest.current = { form: shown, held: shown };
        setForm(shown);
        setHeld(shown);
        saved = true;
        toast.success("Tally settings saved");
      } catch (failure) {
        toast.error(formatError(failure));
      }
    });
    return saved;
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
        setSync(status);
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
      latest.current = { form: latest.current.held, held: latest.current.held };
      setForm(latest.current.held);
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
