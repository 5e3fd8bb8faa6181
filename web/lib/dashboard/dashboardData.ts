// The dashboard's year of records: the three lists, how a change announced
// by the server (or by another part of this interface) is merged into them,
// and the figures shown on the overview.

import type { DataChange } from "@/lib/events";
import { isChangeOf, type RecordKind } from "@/lib/events";

export type DashboardKind = "payments" | "receipts" | "deposits";

export const DASHBOARD_KINDS: readonly DashboardKind[] = ["payments", "receipts", "deposits"];

/** A record as the dashboard holds it: the wire record, with whatever a change laid over it. */
export type DashboardRecord = Readonly<Record<string, unknown>> & { id?: unknown };

/** The working year's records of each kind (`BankPayment`, `BankReceipt`, `BankDailyDeposit` as loaded). */
export interface DashboardLists {
  payments: readonly DashboardRecord[];
  receipts: readonly DashboardRecord[];
  deposits: readonly DashboardRecord[];
}

export const EMPTY_LISTS: DashboardLists = { payments: [], receipts: [], deposits: [] };

const EVENT_KINDS: Readonly<Record<DashboardKind, RecordKind>> = {
  payments: "bankPayment",
  receipts: "bankReceipt",
  deposits: "bankDailyDeposit",
};

/** The entity type of each list. */
export const KIND_ENTITY_TYPES = {
  payments: "BANK_PAYMENT",
  receipts: "BANK_RECEIPT",
  deposits: "BANK_DEPOSIT",
} as const satisfies Record<DashboardKind, string>;

/** The list a change's `type` names, if any. */
export function changedKind(change: DataChange | null | undefined): DashboardKind | undefined {
  return DASHBOARD_KINDS.find((kind) => isChangeOf(change, EVENT_KINDS[kind]));
}

/**
 * The dates that place a created record in a year, the first readable one
 * deciding. Receipts carry neither a PV date nor a date: their deposit date
 * decides, as it is the date the receipts page keeps inside the working year.
 */
export const YEAR_DATE_FIELDS: Readonly<Record<DashboardKind, readonly string[]>> = {
  payments: ["pvDate", "date"],
  receipts: ["pvDate", "date", "depDate"],
  deposits: ["pvDate", "date"],
};

const ISO_DAY = /^(\d{4})-\d{2}-\d{2}/;
/** An ISO date-time with its zone: "Z" or an offset after the time. */
const ISO_ZONED = /^\d{4}-\d{2}-\d{2}T[\d:.]+(?:Z|[+-]\d{2}:?\d{2})$/i;

/**
 * The calendar year of a stored date text: an ISO date-time with a zone (as
 * dates travel, midnight UTC) is read as its UTC date, an ISO date without
 * one as written, so the computer's time zone never moves a date into
 * another year. Any other readable form is read as the platform reads it, in
 * local time, whose year is then the one written. Null when the text does
 * not read as a date.
 */
export function calendarYearOf(value: unknown): number | null {
  if (typeof value !== "string" || value.trim() === "") return null;
  const text = value.trim();
  const time = Date.parse(text);
  if (Number.isNaN(time)) return null;
  if (ISO_ZONED.test(text)) return new Date(time).getUTCFullYear();
  const day = ISO_DAY.exec(text);
  if (day) return Number(day[1]);
  return new Date(time).getFullYear();
}

/** The year a created record belongs to, from the first of its year dates that reads as a date. */
export function createdRecordYear(kind: DashboardKind, data: Readonly<Record<string, unknown>>): number | null {
  for (const field of YEAR_DATE_FIELDS[kind]) {
    const year = calendarYearOf(data[field]);
    if (year !== null) return year;
  }
  return null;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const idText = (id: unknown): string | undefined => (id === null || id === undefined ? undefined : String(id));

/** The record with `{path, type}` added to its documents, unless that path is there. */
function withDocument(record: DashboardRecord, path: string, type: string): DashboardRecord {
  const documents = Array.isArray(record.documents) ? (record.documents as unknown[]) : [];
  const has = documents.some((document) =>
    typeof document === "string" ? document === path : isObject(document) && document.path === path,
  );
  if (has) return record;
  return { ...record, documents: [...documents, { path, type }] };
}

/** The list with the record of `id` replaced by `change(record)`; the same list when nothing changed. */
function replaceRecord<T extends DashboardRecord>(
  records: readonly T[],
  id: string,
  change: (record: T) => DashboardRecord,
): readonly T[] {
  const index = records.findIndex((record) => idText(record.id) === id);
  if (index < 0) return records;
  const next = change(records[index]);
  if (next === records[index]) return records;
  const copy = [...records];
  copy[index] = next as T;
  return copy;
}

/**
 * One list after a change of its kind, by the first rule that applies:
 * a created record of the working year is added (once); an update (or any
 * change carrying a record and an id) lays its fields over the record of
 * that id; an uploaded attachment joins its record's documents; a delete or
 * batch delete removes records. Ids are compared as text. The same list
 * comes back when nothing changed.
 */
export function mergeListChange<T extends DashboardRecord>(
  records: readonly T[],
  change: DataChange,
  kind: DashboardKind,
  year: number,
): readonly T[] {
  const data = change.data;
  if (change.action === "create" && data !== undefined && data !== null) {
    if (!isObject(data) || createdRecordYear(kind, data) !== year) return records;
    const id = idText(data.id);
    if (records.some((record) => idText(record.id) === id)) return records;
    return [...records, { ...data } as T];
  }
  if (change.action === "update" || (data !== undefined && data !== null && change.id !== undefined)) {
    if (!isObject(data)) return records;
    const id = idText(change.id) ?? idText(data.id);
    if (id === undefined) return records;
    return replaceRecord(records, id, (record) => ({ ...record, ...data }));
  }
  if (change.action === "attachment_uploaded" && change.record_id !== undefined) {
    const path = change.file_path;
    const type = change.sub_type;
    if (!path || !type) return records;
    return replaceRecord(records, String(change.record_id), (record) => withDocument(record, path, type));
  }
  if (change.action === "delete" && change.id !== undefined) {
    const id = String(change.id);
    const kept = records.filter((record) => idText(record.id) !== id);
    return kept.length === records.length ? records : kept;
  }
  if (change.action === "batch_delete" && Array.isArray(change.ids)) {
    const gone = new Set(change.ids.map(String));
    const kept = records.filter((record) => !gone.has(idText(record.id) ?? ""));
    return kept.length === records.length ? records : kept;
  }
  return records;
}

/** The lists after a change; the same object when it is not about them or changed nothing. */
export function mergeDashboardChange(
  lists: DashboardLists,
  change: DataChange | null | undefined,
  year: number,
): DashboardLists {
  if (!change) return lists;
  const kind = changedKind(change);
  if (!kind) return lists;
  const merged = mergeListChange(lists[kind], change, kind, year);
  return merged === lists[kind] ? lists : { ...lists, [kind]: merged };
}

// ---- figures

/** A record's amount as a number: a number, or a text of one; anything else (missing) counts as 0. */
export function amountOf(record: DashboardRecord): number {
  const value = record.amount;
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && value.trim() !== "") {
    const number = Number(value);
    return Number.isFinite(number) ? number : 0;
  }
  return 0;
}

/** Only a record still waiting is pending: status "PENDING" or none at all. */
export function isPending(record: DashboardRecord): boolean {
  const status = record.status;
  if (status === null || status === undefined) return true;
  if (typeof status !== "string") return false;
  const text = status.trim().toUpperCase();
  return text === "" || text === "PENDING";
}

export interface DashboardFigures {
  totalPayments: number;
  totalReceipts: number;
  pending: number;
}

/** The overview's figures; deposits do not enter them. */
export function dashboardFigures(lists: Pick<DashboardLists, "payments" | "receipts">): DashboardFigures {
  let totalPayments = 0;
  let totalReceipts = 0;
  let pending = 0;
  for (const record of lists.payments) {
    totalPayments += amountOf(record);
    if (isPending(record)) pending++;
  }
  for (const record of lists.receipts) {
    totalReceipts += amountOf(record);
    if (isPending(record)) pending++;
  }
  return { totalPayments, totalReceipts, pending };
}
