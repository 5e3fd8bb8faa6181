"use client";

import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { recordHistoryQuery } from "@/lib/queries";

/** A cell shown this long before its record's history is asked for; rows scrolled past quickly ask nothing. */
export const HISTORY_LOAD_DELAY_MS = 300;

/**
 * A record's history from the query cache while `enabled`: the first read
 * waits until a cell was shown `HISTORY_LOAD_DELAY_MS`, a read again after a
 * change of the record runs at once. A failed read leaves the entries shown
 * before; `entries` is null before any arrived.
 */
export function useCachedRecordHistory(entityType: string, entityId: string, enabled: boolean) {
  const record = `${entityType}\n${entityId}`;
  // The record whose cell has been shown long enough to ask for its history.
  const [waited, setWaited] = useState<string | null>(null);
  useEffect(() => {
    if (!enabled) return;
    const timer = setTimeout(() => setWaited(record), HISTORY_LOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, [enabled, record]);
  const { data, isFetching } = useQuery({ ...recordHistoryQuery(entityType, entityId), enabled: enabled && waited === record });
  return { entries: data ?? null, loading: isFetching };
}
