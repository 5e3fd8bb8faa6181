"use client";

// The check log of one rule, read when its dialog opens and again on Retry
// after a failed read.

import { useRef, useState } from "react";
import { getReminderLogs } from "@/lib/api";
import type { CheckedElement } from "@/lib/api/replies";
import type { ReminderConfig, ReminderLog } from "@/lib/types";
import { reportFailure } from "./useReminderRules";

/** One entry of the log as read: the entry, or what kept it from being read. */
export type ReminderLogEntry = CheckedElement<ReminderLog>;

export function useReminderLogs() {
  const [rule, setRule] = useState<ReminderConfig | null>(null);
  const [logs, setLogs] = useState<ReminderLogEntry[]>([]);
  const [loading, setLoading] = useState(false);
  /** The last read failed: the dialog says so and offers Retry rather than "No logs yet". */
  const [failed, setFailed] = useState(false);
  /** The latest read: an answer for a rule no longer shown, or overtaken by a retry, is dropped. */
  const current = useRef(0);

  const read = async (shown: ReminderConfig) => {
    const run = ++current.current;
    setLogs([]);
    setFailed(false);
    setLoading(true);
    try {
      const entries = await getReminderLogs(shown.id, 50);
      if (run === current.current) setLogs(entries);
    } catch (failure) {
      reportFailure("Failed to load logs:", failure);
      if (run === current.current) setFailed(true);
    } finally {
      if (run === current.current) setLoading(false);
    }
  };

  const show = (shown: ReminderConfig) => {
    setRule(shown);
    return read(shown);
  };

  const retry = () => (rule ? read(rule) : Promise.resolve());

  const close = () => {
    current.current++;
    setRule(null);
  };

  return { rule, logs, loading, failed, show, retry, close };
}
