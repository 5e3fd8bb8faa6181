"use client";

import { useEffect, useReducer, useRef } from "react";
import { loadRecordHistory, readRecordHistory, subscribeRecordHistory } from "./historyCache";

/** A cell shown this long before its record's history is asked for; rows scrolled past quickly ask nothing. */
export const HISTORY_LOAD_DELAY_MS = 300;

/**
 * A record's history from the shared cache while `enabled`: the first load
 * waits `HISTORY_LOAD_DELAY_MS`, a reload after a change of the record runs at
 * once. A failed load leaves the entries shown before.
 */
export function useCachedRecordHistory(entityType: string, entityId: string, enabled: boolean) {
  const [, rerender] = useReducer((count: number) => count + 1, 0);
  useEffect(
    () => (enabled ? subscribeRecordHistory(entityType, entityId, rerender) : undefined),
    [enabled, entityType, entityId],
  );
  const snapshot = readRecordHistory(entityType, entityId);
  const { generation } = snapshot;
  const firstGeneration = useRef(generation);
  useEffect(() => {
    if (!enabled) return;
    const load = () => void loadRecordHistory(entityType, entityId).catch(() => undefined);
    const delay = generation === firstGeneration.current ? HISTORY_LOAD_DELAY_MS : 0;
    const timer = setTimeout(load, delay);
    return () => clearTimeout(timer);
  }, [enabled, entityType, entityId, generation]);
  return { entries: snapshot.entries, loading: snapshot.loading };
}
