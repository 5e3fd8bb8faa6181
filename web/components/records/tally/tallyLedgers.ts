// The accounting package's ledgers as the ledger pickers list them (read
// through the query cache, `tallyLedgersQuery`), and how a picker matches
// them against what is typed.

import type { TallyLedger } from "@/lib/types";

export type { TallyLedger };

/** The lists in the pickers: "payment" or "receipt". */
export type LedgerFilter = string;

/** How many ledgers a picker lists at most. */
export const LEDGER_LIST_LIMIT = 50;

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
