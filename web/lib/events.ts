// The events that travel through the web view's window: the server's pushes
// (raised by the socket client under their own names) and the local events by
// which the interface's parts tell each other about changes. `DATA_CHANGED`
// carries a `DataChange`; `mergeRecordChange` applies one to a page's rows.

import { CLIENT_ID } from "./clientId";
import { recordTypeOfEntityType } from "./domainConstants";
import type { BackupLogEntry, BackupStatus, StatementImport, UpdateAnnouncement } from "./types";

// Pushed by the server (and some raised locally as well).
export const DATA_CHANGED = "DATA_CHANGED";
export const NOTIFICATION = "NOTIFICATION";
export const PAYMENT_ACTION_NEEDED = "PAYMENT_ACTION_NEEDED";
export const REMINDER_TRIGGERED = "REMINDER_TRIGGERED";
export const ACTION_ITEMS_CHANGED = "ACTION_ITEMS_CHANGED";
export const TALLY_SYNC_DONE = "TALLY_SYNC_DONE";
export const BACKUP_PROGRESS = "BACKUP_PROGRESS";
export const BACKUP_LOG = "BACKUP_LOG";
export const APP_UPDATE_AVAILABLE = "APP_UPDATE_AVAILABLE";

// Local only.
export const WS_RECONNECTED = "WS_RECONNECTED";
export const ACTIVITY_REFRESH = "ACTIVITY_REFRESH";
export const VELK_FOCUS_RECORD = "VELK_FOCUS_RECORD";
export const VELK_SHORTCUT = "VELK_SHORTCUT";
export const VELK_SHORTCUTS_DIALOG = "VELK_SHORTCUTS_DIALOG";

// Emitted by the native side (reached through the bridge, not the window).
export const UPDATE_DOWNLOAD_PROGRESS = "UPDATE_DOWNLOAD_PROGRESS";

export type DataChangeAction =
  "create" | "update" | "delete" | "batch_delete" | "attachment_uploaded" | "import" | "importDeleted";

/** The detail of `DATA_CHANGED`; which members are present depends on the kind and action. */
export interface DataChange {
  type?: string;
  /** Absent in a local notice that something of that kind changed. */
  action?: DataChangeAction | string;
  id?: string;
  ids?: string[];
  data?: unknown;
  /** The page load whose command caused the change; absent in local dispatches. */
  client_id?: string;
  record_id?: string;
  sub_type?: string;
  file_path?: string;
  session_id?: string;
  key?: string;
  statementId?: string;
  importBatchId?: string;
  deletedIds?: string[];
  statementImport?: StatementImport;
}

export interface PaymentActionAlert {
  table: string;
  alertType: string;
  recordId: string;
  message: string;
}

/** The detail each window event carries. */
export interface WindowEventDetails {
  [DATA_CHANGED]: DataChange;
  [NOTIFICATION]: { title: string; body: string; dedupKey?: string };
  [PAYMENT_ACTION_NEEDED]: { alerts: PaymentActionAlert[] };
  [REMINDER_TRIGGERED]: { name: string; message: string; tableId: string };
  [ACTION_ITEMS_CHANGED]: unknown;
  [TALLY_SYNC_DONE]: unknown;
  [BACKUP_PROGRESS]: Partial<BackupStatus>;
  [BACKUP_LOG]: BackupLogEntry;
  [APP_UPDATE_AVAILABLE]: UpdateAnnouncement;
  [WS_RECONNECTED]: { userResumed: boolean };
  [ACTIVITY_REFRESH]: undefined;
  [VELK_FOCUS_RECORD]: { recordId: string };
  [VELK_SHORTCUT]: { action: string };
  [VELK_SHORTCUTS_DIALOG]: undefined;
}

export type WindowEventName = keyof WindowEventDetails;

/** Raises a window event; handlers run before this returns. */
export function emitWindowEvent<K extends WindowEventName>(name: K, detail?: WindowEventDetails[K]): void {
  if (typeof window === "undefined") return;
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Calls `handler` with the detail of every `name` event until the returned function is called. */
export function onWindowEvent<K extends WindowEventName>(
  name: K,
  handler: (detail: WindowEventDetails[K]) => void,
): () => void {
  if (typeof window === "undefined") return () => undefined;
  const listener = (event: Event) => handler((event as CustomEvent<WindowEventDetails[K]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

/** The forms of `DataChange.type` accepted for each kind of record. */
export const RECORD_KIND_TYPES = {
  bankPayment: ["BankPayment", "BANK_PAYMENT"],
  bankReceipt: ["BankReceipt", "BANK_RECEIPT"],
  bankDailyDeposit: ["BankDailyDeposit", "BANK_DEPOSIT", "BANK_DAILY_DEPOSIT"],
  bankStatement: ["BankStatement"],
  reconciliationLink: ["ReconciliationLink"],
  tallyLedger: ["TallyLedger"],
} as const satisfies Record<string, readonly string[]>;

export type RecordKind = keyof typeof RECORD_KIND_TYPES;

/** The kind of records one of whose accepted names (a record type or an entity type) is `name`. */
export function recordKindNamed(name: string): RecordKind | undefined {
  return (Object.keys(RECORD_KIND_TYPES) as RecordKind[]).find((kind) =>
    (RECORD_KIND_TYPES[kind] as readonly string[]).includes(name),
  );
}

/** True when the change is about records of `kind`, in any accepted form of its name. */
export function isChangeOf(change: DataChange | null | undefined, kind: RecordKind): boolean {
  const type = change?.type;
  return typeof type === "string" && (RECORD_KIND_TYPES[kind] as readonly string[]).includes(type);
}

/** Whether a live change is about this record: its record type matches and its id (or its data's id) is the record's. */
export function isChangeOfRecord(change: DataChange | null | undefined, entityType: string, entityId: string): boolean {
  if (!change) return false;
  const recordType = recordTypeOfEntityType(entityType);
  if (recordType === undefined || change.type !== recordType) return false;
  const data = change.data;
  const dataId = data !== null && typeof data === "object" ? (data as { id?: unknown }).id : undefined;
  const id = change.id ?? dataId;
  return id !== undefined && id !== null && String(id) === entityId;
}

/** True when this page load's own command caused the change. */
export function isOwnChange(change: DataChange | null | undefined): boolean {
  return typeof change === "object" && change !== null && change.client_id === CLIENT_ID;
}

/** Whether the change takes the record `id` of `kind` away: its "delete", or a "batch_delete" naming it. */
export function deletesRecord(change: DataChange | null | undefined, kind: RecordKind, id: string): boolean {
  if (!change || !isChangeOf(change, kind)) return false;
  if (change.action === "delete") return change.id !== undefined && change.id !== null && String(change.id) === id;
  if (change.action === "batch_delete") return Array.isArray(change.ids) && change.ids.some((one) => String(one) === id);
  return false;
}

interface MergeableRow {
  id?: unknown;
  documents?: unknown;
}

function recordOf<T>(data: unknown): T | null {
  return typeof data === "object" && data !== null && !Array.isArray(data) ? (data as T) : null;
}

/**
 * Applies a change of `kind` to a page's rows: "create" adds the record unless
 * a row with its id is there, "update" replaces the row with that id (and adds
 * nothing when there is none), "delete" and "batch_delete" remove rows;
 * anything else changes nothing. With `keepDocuments`, an update whose record
 * carries no documents keeps the row's own. Applying one change twice leaves
 * the rows as applying it once; the same array comes back when nothing changed.
 */
export function mergeRecordChange<T extends MergeableRow>(
  rows: readonly T[],
  change: DataChange | null | undefined,
  kind: RecordKind,
  options: { keepDocuments?: boolean } = {},
): readonly T[] {
  if (!change || !isChangeOf(change, kind)) return rows;
  switch (change.action) {
    case "create": {
      const record = recordOf<T>(change.data);
      if (!record || rows.some((row) => row.id === record.id)) return rows;
      return [...rows, record];
    }
    case "update": {
      const record = recordOf<T>(change.data);
      if (!record) return rows;
      const index = rows.findIndex((row) => row.id === record.id);
      if (index < 0) return rows;
      const current = rows[index];
      const next =
        options.keepDocuments && record.documents == null && current.documents !== undefined
          ? { ...record, documents: current.documents }
          : record;
      const merged = [...rows];
      merged[index] = next;
      return merged;
    }
    case "delete": {
      if (change.id === undefined || !rows.some((row) => row.id === change.id)) return rows;
      return rows.filter((row) => row.id !== change.id);
    }
    case "batch_delete": {
      const ids = new Set<unknown>(Array.isArray(change.ids) ? change.ids : []);
      if (!rows.some((row) => ids.has(row.id))) return rows;
      return rows.filter((row) => !ids.has(row.id));
    }
    default:
      return rows;
  }
}
