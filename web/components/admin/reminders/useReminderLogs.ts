"use client";

// The check log of one rule, read through the query cache when its dialog
// opens and again on Retry after a failed read.

import { useEffect, useState } from "react";
import type { CheckedElement } from "@/lib/api/replies";
import { reminderLogsQuery, useReadAtOpening } from "@/lib/queries";
import type { ReminderConfig, ReminderLog } from "@/lib/types";
import { reportFailure } from "./useReminderRules";

/** One entry of the log as read: the entry, or what kept it from being read. */
export type ReminderLogEntry = CheckedElement<ReminderLog>;

const NO_ENTRIES: readonly ReminderLogEntry[] = [];

export function useReminderLogs() {
  const [rule, setRule] = useState<ReminderConfig | null>(null);
  // Shown only once read since the dialog opened for this rule (or since Retry).
  const read = useReadAtOpening(reminderLogsQuery(rule?.id ?? ""), rule !== null);

  // Each failed read is reported once it settles.
  useEffect(() => {
    if (read.failure) reportFailure("Failed to load logs:", read.failure);
  }, [read.failure]);

  return {
    rule,
    logs: read.data ?? NO_ENTRIES,
    loading: read.loading,
    /** The last read failed: the dialog says so and offers Retry rather than "No logs yet". */
    failed: read.failure !== null,
    show: (shown: ReminderConfig) => setRule(shown),
    retry: read.readAgain,
    close: () => setRule(null),
  };
}
