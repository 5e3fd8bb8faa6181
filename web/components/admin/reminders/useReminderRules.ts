"use client";

// The rules list of the reminders page and what is done to a rule from its
// card: switching it on or off, deleting it after a question, and testing it.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import {
  deleteReminderConfig,
  formatError,
  getReminderConfigs,
  logger,
  testReminderConfig,
  updateReminderConfig,
} from "@/lib/api";
import { confirm, isPermissionGranted, requestPermission, sendNotification } from "@/lib/native";
import { OS_BODY_MAX, OS_TITLE_MAX, osNotificationText } from "@/lib/notifications/osNotification";
import type { ReminderConfig } from "@/lib/types";
import { testOutcome } from "./reminderRules";

/** Logs a failure and shows it as an error toast. */
export function reportFailure(logText: string, failure: unknown): void {
  logger.error(logText, failure);
  toast.error(formatError(failure));
}

/** Shows an operating-system notification when it is permitted (asking once when it is not yet). */
async function notifyOs(title: string, body: string): Promise<void> {
  let granted = await isPermissionGranted();
  if (!granted) granted = (await requestPermission()) === "granted";
  // The texts come from the server: cut and cleaned before they reach the system.
  if (granted)
    await sendNotification({ title: osNotificationText(title, OS_TITLE_MAX), body: osNotificationText(body, OS_BODY_MAX) });
}

export function useReminderRules() {
  const [rules, setRules] = useState<ReminderConfig[] | null>(null);
  const [testingId, setTestingId] = useState<string | null>(null);
  const live = useRef(true);

  const reload = useCallback(
    () =>
      getReminderConfigs().then(
        (loaded) => {
          if (live.current) setRules(loaded);
        },
        (failure: unknown) => {
          reportFailure("Failed to load reminder configs:", failure);
          // The list stops loading and keeps what it showed.
          if (live.current) setRules((shown) => shown ?? []);
        },
      ),
    [],
  );

  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, [reload]);

  const toggle = async (rule: ReminderConfig) => {
    try {
      await updateReminderConfig(rule.id, { isActive: !(rule.isActive !== false) });
      await reload();
    } catch (failure) {
      reportFailure("Failed to toggle reminder:", failure);
    }
  };

  const remove = async (rule: ReminderConfig) => {
    try {
      if (!(await confirm(`Delete reminder "${rule.name ?? ""}"?`))) return;
      await deleteReminderConfig(rule.id);
      toast.success("Reminder deleted");
      await reload();
    } catch (failure) {
      reportFailure("Failed to delete reminder:", failure);
    }
  };

  const test = async (rule: ReminderConfig) => {
    if (testingId !== null) return;
    setTestingId(rule.id);
    try {
      const outcome = testOutcome(await testReminderConfig(rule.id));
      if (outcome.kind === "warning") toast.warning(outcome.title, { description: outcome.description });
      else toast.success(outcome.title, { description: outcome.description });
      if (outcome.notification) {
        const { title, body } = outcome.notification;
        // A notification that cannot be shown leaves the test's toast as it is.
        notifyOs(title, body).catch((failure: unknown) => logger.error("Failed to send test OS notification:", failure));
      }
    } catch (failure) {
      reportFailure("Failed to test reminder:", failure);
    } finally {
      if (live.current) setTestingId(null);
    }
  };

  return { rules, loading: rules === null, reload, toggle, remove, test, testingId };
}
