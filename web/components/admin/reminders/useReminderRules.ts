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
import { confirm } from "@/lib/native";
import { sendOsNotification } from "@/lib/notifications/osNotification";
import type { ReminderConfig } from "@/lib/types";
import { testOutcome } from "./reminderRules";

/** Logs a failure and shows it as an error toast. */
export function reportFailure(logText: string, failure: unknown): void {
  logger.error(logText, failure);
  toast.error(formatError(failure));
}

export function useReminderRules() {
  const [rules, setRules] = useState<ReminderConfig[] | null>(null);
  const [testingId, setTestingId] = useState<string | null>(null);
  /** No read has succeeded yet and the last one failed: an empty list would be a false "no rules". */
  const [unread, setUnread] = useState(false);
  const readOnce = useRef(false);
  const live = useRef(true);

  const reload = useCallback(
    () =>
      getReminderConfigs().then(
        (loaded) => {
          readOnce.current = true;
          if (!live.current) return;
          setRules(loaded);
          setUnread(false);
        },
        (failure: unknown) => {
          reportFailure("Failed to load reminder configs:", failure);
          if (!live.current) return;
          // The list stops loading and keeps what it showed.
          if (!readOnce.current) setUnread(true);
          setRules((shown) => shown ?? []);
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
      // Never fails: a notification that cannot be shown is logged and leaves the toast as it is.
      if (outcome.notification) {
        const { title, body } = outcome.notification;
        void sendOsNotification(title, body, "Failed to send test OS notification:");
      }
    } catch (failure) {
      reportFailure("Failed to test reminder:", failure);
    } finally {
      if (live.current) setTestingId(null);
    }
  };

  return { rules, loading: rules === null, unread, reload, toggle, remove, test, testingId };
}
