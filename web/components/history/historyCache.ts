// The change history of each record, shared by every cell of the record in
// every table: one request per record while its entry lives. A live change
// of the record, an undo or redo from a cell, or a failed load drops the
// entry; the cells showing the record then load it again.

import { toast } from "sonner";
import { formatError, getAuditLogs } from "@/lib/api";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import { logger } from "@/lib/logger";
import { onSessionEnded } from "@/lib/session";
import type { AuditLogEntry } from "@/lib/types";
import { isChangeOfRecord } from "./historyRules";

/** One toast for a failed load, however many cells and records it concerns. */
export const HISTORY_LOAD_ERROR_TOAST = "history-load-failed";

interface Cached {
  entityType: string;
  entityId: string;
  request: Promise<AuditLogEntry[]>;
  entries: AuditLogEntry[] | null;
}

const cache = new Map<string, Cached>();
/** The entries last loaded for each record, shown while a reload runs or after it failed. */
const lastLoaded = new Map<string, AuditLogEntry[]>();
/** Raised each time a record's entry is dropped by a change, so its cells load again. */
const generations = new Map<string, number>();
const listeners = new Map<string, { entityType: string; entityId: string; set: Set<() => void> }>();
let stopWatching: (() => void) | null = null;

export const historyKey = (entityType: string, entityId: string) => `${entityType}-${entityId}`;

function notify(key: string) {
  for (const listener of [...(listeners.get(key)?.set ?? [])]) listener();
}

/** Drops a record's history after it changed; its cells load it again. */
export function invalidateRecordHistory(entityType: string, entityId: string): void {
  const key = historyKey(entityType, entityId);
  cache.delete(key);
  generations.set(key, (generations.get(key) ?? 0) + 1);
  notify(key);
}

function watchChanges() {
  if (stopWatching) return;
  stopWatching = onWindowEvent(DATA_CHANGED, (change) => {
    // Cached records, and shown ones whose load failed.
    const records = [...cache.values(), ...listeners.values()];
    const matching = new Map(
      records
        .filter((record) => isChangeOfRecord(change, record.entityType, record.entityId))
        .map((record) => [historyKey(record.entityType, record.entityId), record]),
    );
    for (const { entityType, entityId } of matching.values()) invalidateRecordHistory(entityType, entityId);
  });
}

/** The record's history: the cached request, or a new one. A failure is reported once and drops the entry. */
export function loadRecordHistory(entityType: string, entityId: string): Promise<AuditLogEntry[]> {
  const key = historyKey(entityType, entityId);
  const cached = cache.get(key);
  if (cached) return cached.request;
  // A command that cannot even be sent fails like one the server refused.
  const request = Promise.resolve().then(() => getAuditLogs(entityType, entityId));
  const entry: Cached = { entityType, entityId, request, entries: null };
  cache.set(key, entry);
  request.then(
    (entries) => {
      entry.entries = Array.isArray(entries) ? entries : [];
      if (cache.get(key) === entry) lastLoaded.set(key, entry.entries);
      if (cache.get(key) === entry) notify(key);
    },
    (failure: unknown) => {
      logger.error("Failed to fetch history", failure);
      toast.error(formatError(failure), { id: HISTORY_LOAD_ERROR_TOAST });
      if (cache.get(key) === entry) {
        cache.delete(key);
        notify(key);
      }
    },
  );
  return request;
}

export interface HistorySnapshot {
  /** The loaded entries (the last ones while a reload runs or after it failed), or null before any loaded. */
  entries: AuditLogEntry[] | null;
  loading: boolean;
  /** Changes each time the record's history was dropped by a change. */
  generation: number;
}

export function readRecordHistory(entityType: string, entityId: string): HistorySnapshot {
  const key = historyKey(entityType, entityId);
  const cached = cache.get(key);
  return {
    entries: cached?.entries ?? lastLoaded.get(key) ?? null,
    loading: cached !== undefined && cached.entries === null,
    generation: generations.get(key) ?? 0,
  };
}

/** Calls `listener` whenever the record's history settles or is dropped. */
export function subscribeRecordHistory(entityType: string, entityId: string, listener: () => void): () => void {
  watchChanges();
  const key = historyKey(entityType, entityId);
  let watched = listeners.get(key);
  if (!watched) listeners.set(key, (watched = { entityType, entityId, set: new Set() }));
  const { set } = watched;
  set.add(listener);
  return () => {
    set.delete(listener);
    if (set.size === 0 && listeners.get(key)?.set === set) listeners.delete(key);
  };
}

/** Forgets every cached history: when the signed-in user's session ends, and between tests. */
export function clearHistoryCache(): void {
  cache.clear();
  lastLoaded.clear();
  generations.clear();
}
onSessionEnded(clearHistoryCache);
