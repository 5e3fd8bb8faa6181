"use client";

// The check log of one rule, read when its dialog opens.

import { useRef, useState } from "react";
import { getReminderLogs } from "@/lib/api";
import type { ReminderConfig, ReminderLog } from "@/lib/types";
import { reportFailure } from "./useReminderRules";

export function useReminderLogs() {
  const [rule, setRule] = useState<ReminderConfig | null>(null);
  const [logs, setLogs] = useState<ReminderLog[]>([]);
  const [loading, setLoading] = useState(false);
  /** The rule whose read is the latest: an answer for a rule no longer shown is dropped. */
  const current = useRef<string | null>(null);

  const show = async (shown: ReminderConfig) => {
    current.current = shown.id;
    setRule(shown);
    setLogs([]);
    setLoading(true);
    try {
      const read = await getReminderLogs(shown.id, 50);
      if (current.current === shown.id) setLogs(read);
    } catch (failure) {
      reportFailure("Failed to load logs:", failure);
    } finally {
      if (current.current === shown.id) setLoading(false);
    }
  };

  const close = () => {
    current.current = null;
    setRule(null);
  };

  return { rule, logs, loading, show, close };
}
