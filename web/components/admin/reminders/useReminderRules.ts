"use client";

// The rules list of the reminders page and what is done to a rule from its
// card: switching it on or off, deleting it after a question, and testing it.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import { deleteReminderConfig, formatError, logger, testReminderConfig, updateReminderConfig } from "@/lib/api";
import { confirm } from "@/lib/native";
import { sendOsNotification } from "@/lib/notifications/osNotification";
import { reminderConfigsQuery } from "@/lib/queries";
import type { ReminderConfig } from "@/lib/types";
import { testOutcome } from "./reminderRules";

/** Logs a failure and shows it as an error toast. */
export function reportFailure(logText: string, failure: unknown): void {
  logger.error(logText, failure);
  toast.error(formatError(failure));
}

export function useReminderRules() {
  const client = useQueryClient();
  const query = useQuery(reminderConfigsQuery());
  const [testingId, setTestingId] = useState<string | null>(null);
  // A failed read stops the list loading and keeps what it showed; with no
  // read done yet it is "unread", as an empty list would be a false "no rules".
  const rules = query.data ?? (query.isError ? [] : null);
  const unread = query.data === undefined && query.isError;

  // A failed read is reported once it settles (not again while a remount reads anew).
  const failure = query.isError && !query.isFetching ? query.error : null;
  useEffect(() => {
    if (failure) toast.error(formatError(failure));
  }, [failure]);

  /** Reads the rules again; a failure is reported as above. */
  const reload = useCallback(() => client.refetchQueries({ queryKey: reminderConfigsQuery().queryKey, exact: true }), [client]);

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
      setTestingId(null);
    }
  };

  return { rules, loading: rules === null, unread, reload, toggle, remove, test, testingId };
}
