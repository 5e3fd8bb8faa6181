// What a `DATA_CHANGED` does to the cached reads: each kind of change names
// the commands whose replies it makes stale. A kind missing here changes no
// cached read.

import type { QueryClient } from "@tanstack/react-query";
import {
  RECORD_KIND_TYPES,
  TALLY_SYNC_DONE,
  isChangeOf,
  type DataChange,
  type RecordKind,
  type WindowEventName,
} from "../events";

/** The reads a change of each kind of record makes stale, by command name. */
export const READS_CHANGED_BY_KIND: Readonly<Record<RecordKind, readonly string[]>> = {
  bankPayment: ["get_bank_payments", "get_reco_entry"],
  bankReceipt: ["get_bank_receipts", "get_reco_entry"],
  bankDailyDeposit: ["get_bank_daily_deposits", "get_reco_entry"],
  bankStatement: [],
  reconciliationLink: [],
  tallyLedger: ["list_tally_ledgers"],
};

/** The reads a change that names a `key` (a settings group) makes stale, by that key. */
export const READS_CHANGED_BY_KEY: Readonly<Record<string, readonly string[]>> = {
  tally: ["list_tally_ledgers", "get_tally_settings"],
};

/** The reads made stale by window events other than `DATA_CHANGED`, by event name. */
export const READS_CHANGED_BY_EVENT: Readonly<Partial<Record<WindowEventName, readonly string[]>>> = {
  // A sync brings the accounting package's ledgers over anew.
  [TALLY_SYNC_DONE]: ["list_tally_ledgers"],
};

const RECORD_KINDS = Object.keys(RECORD_KIND_TYPES) as RecordKind[];

/** The commands whose cached replies `change` makes stale. */
export function staleReadsAfter(change: DataChange | null | undefined): string[] {
  if (!change) return [];
  const commands = new Set<string>();
  for (const kind of RECORD_KINDS) {
    if (isChangeOf(change, kind)) for (const command of READS_CHANGED_BY_KIND[kind]) commands.add(command);
  }
  if (typeof change.key === "string") for (const command of READS_CHANGED_BY_KEY[change.key] ?? []) commands.add(command);
  return [...commands];
}

/** Marks the reads of `commands` stale; those shown are read again at once. */
export function invalidateReads(client: QueryClient, commands: readonly string[]): void {
  for (const command of commands) void client.invalidateQueries({ queryKey: [command] });
}

/** Marks the reads `change` concerns stale; those shown are read again at once. */
export function applyDataChange(client: QueryClient, change: DataChange | null | undefined): void {
  invalidateReads(client, staleReadsAfter(change));
}
