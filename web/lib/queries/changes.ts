// What a `DATA_CHANGED` does to the cached reads. A year's bank records are
// merged with the change where it can be applied exactly (`yearRecords.ts`),
// and so are a year's statement lines and the statement files
// (`reconciliationReads.ts`); every other read a change concerns is made
// stale, by the command names listed here for its kind or settings key, or,
// for the reads of one record, by that record. A kind missing here changes no
// other cached read.

import type { QueryClient } from "@tanstack/react-query";
import {
  ACTIVITY_REFRESH,
  RECORD_KIND_TYPES,
  TALLY_SYNC_DONE,
  isChangeOf,
  isChangeOfRecord,
  type DataChange,
  type RecordKind,
  type WindowEventName,
} from "../events";
import { paramsOf } from "./keys";
import { applyStatementChange } from "./reconciliationReads";
import { applyYearRecordChange } from "./yearRecords";

/** The reads a change of each kind of record makes stale, by command name (the merged lists aside). */
export const READS_CHANGED_BY_KIND: Readonly<Record<RecordKind, readonly string[]>> = {
  bankPayment: ["get_reco_entry"],
  bankReceipt: ["get_reco_entry"],
  bankDailyDeposit: ["get_reco_entry"],
  bankStatement: [],
  reconciliationLink: [],
  tallyLedger: ["list_tally_ledgers"],
};

/** The reads a change that names a `key` (a settings group) makes stale, by that key. */
export const READS_CHANGED_BY_KEY: Readonly<Record<string, readonly string[]>> = {
  tally: ["list_tally_ledgers", "get_tally_settings"],
  // A records page's settings, as its settings dialog saves them.
  pageConfig: ["get_page_config"],
  documentConfigs: ["get_document_configs"],
  appSettings: ["get_app_setting"],
  // The user accounts and their permissions, as the users page lists them. The signed-in user's own read
  // (`get_current_user`) is left as read: a records page takes its columns from it when it loads, and a column
  // that came or went while it is shown would move the cells under the pointer.
  users: ["get_users"],
  // The values remembered for the ledger fields, as the master data page lists them.
  fieldMemory: ["get_all_field_memories"],
  reminders: ["get_reminder_configs"],
  // The scheduled backup's settings, saved (or stored by a run or a connection test) from any window.
  backup: ["get_backup_settings"],
};

/** The reads made stale by window events other than `DATA_CHANGED`, by event name. */
export const READS_CHANGED_BY_EVENT: Readonly<Partial<Record<WindowEventName, readonly string[]>>> = {
  // This window changed something the activity lists (an import, a match, an undo).
  [ACTIVITY_REFRESH]: ["get_recent_activities"],
  // A sync brings the accounting package's ledgers over anew, and ends with a status of its own.
  [TALLY_SYNC_DONE]: ["list_tally_ledgers", "get_tally_sync_status"],
};

/**
 * The reads of one record, by command, sent with its `entityType` and
 * `entityId`: made stale by a change of that record only, so a change of one
 * row reads nothing again for the others shown.
 */
export const READS_OF_ONE_RECORD: readonly string[] = ["get_audit_logs"];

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

/** Marks the reads of the one record `change` concerns stale. */
function invalidateRecordReads(client: QueryClient, change: DataChange): void {
  for (const command of READS_OF_ONE_RECORD) {
    void client.invalidateQueries({
      queryKey: [command],
      predicate: ({ queryKey }) => {
        const { entityType, entityId } = paramsOf(queryKey);
        return typeof entityType === "string" && typeof entityId === "string" && isChangeOfRecord(change, entityType, entityId);
      },
    });
  }
}

/** Brings the cached reads `change` concerns up to date: merged where exact, else stale (those shown are read again at once). */
export function applyDataChange(client: QueryClient, change: DataChange | null | undefined): void {
  if (!change) return;
  applyYearRecordChange(client, change);
  applyStatementChange(client, change);
  invalidateReads(client, staleReadsAfter(change));
  invalidateRecordReads(client, change);
}
