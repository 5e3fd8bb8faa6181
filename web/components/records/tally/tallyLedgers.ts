// The accounting package's ledgers as the ledger pickers list them: one cache
// for the whole interface, keyed by the list's filter, emptied whenever the
// ledgers may have changed.

import { listTallyLedgers, logger } from "@/lib/api";
import { DATA_CHANGED, TALLY_LEDGERS_CHANGED, TALLY_SYNC_DONE, emitWindowEvent, isChangeOf, onWindowEvent } from "@/lib/events";
import { onSessionEnded } from "@/lib/session";
import type { TallyLedger } from "@/lib/types";

export type { TallyLedger };

/** The lists in the pickers: "payment" or "receipt". */
export type LedgerFilter = string;

/** How many ledgers a picker lists at most. */
export const LEDGER_LIST_LIMIT = 50;

const cache = new Map<LedgerFilter, Promise<TallyLedger[]>>();
let listening = false;

function clearLedgerCache(): void {
  cache.clear();
  emitWindowEvent(TALLY_LEDGERS_CHANGED);
}

/** Registers, once for the life of the interface, the events that empty the cache. */
function listenForLedgerChanges(): void {
  if (listening || typeof window === "undefined") return;
  listening = true;
  onWindowEvent(DATA_CHANGED, (change) => {
    if (isChangeOf(change, "tallyLedger") || change?.key === "tally") clearLedgerCache();
  });
  onWindowEvent(TALLY_SYNC_DONE, clearLedgerCache);
  // The next user may not be allowed the ledgers this one read.
  onSessionEnded(clearLedgerCache);
}

/**
 * The ledgers of a filter: a request under way or done is shared; a failed
 * one is dropped from the cache (so the next load asks again) and passed on.
 */
export function loadTallyLedgers(filter: LedgerFilter): Promise<TallyLedger[]> {
  listenForLedgerChanges();
  const cached = cache.get(filter);
  if (cached) return cached;
  // The reply is checked: a list of ledgers.
  const request = listTallyLedgers(filter).catch((failure: unknown) => {
    if (cache.get(filter) === request) cache.delete(filter);
    logger.error("Failed to load Tally ledgers:", failure);
    throw failure;
  });
  cache.set(filter, request);
  return request;
}

/**
 * Every ledger matching a query (trimmed, ignoring letter case): those whose
 * name starts with it, then those holding it elsewhere, each in list order;
 * an empty query matches every ledger.
 */
export function matchLedgers(ledgers: readonly TallyLedger[], query: string): TallyLedger[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [...ledgers];
  const starting: TallyLedger[] = [];
  const containing: TallyLedger[] = [];
  for (const ledger of ledgers) {
    const name = (ledger.name ?? "").toLowerCase();
    if (name.startsWith(needle)) starting.push(ledger);
    else if (name.includes(needle)) containing.push(ledger);
  }
  return [...starting, ...containing];
}

/** The matches a picker lists: the first 50 of `matchLedgers`. */
export function filterLedgers(ledgers: readonly TallyLedger[], query: string): TallyLedger[] {
  return matchLedgers(ledgers, query).slice(0, LEDGER_LIST_LIMIT);
}

/** Forgets every cached list without announcing it; for tests. */
export function resetLedgerCacheForTests(): void {
  cache.clear();
}
