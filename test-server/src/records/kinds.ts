// The kinds of bank record and how their fields are read from requests.
import { invalidParams, isPlainObject } from "../protocol.ts";
import type { BankRecord, Store } from "../store.ts";

/**
 * text: free text (numbers are kept as their text); serial: the serial number;
 * date: a calendar date, stored as midnight UTC; amount: a number in AED;
 * flag: "Yes" or "" (other texts kept as they come); documents: DocumentRef list.
 */
export type FieldType = "text" | "serial" | "date" | "amount" | "flag" | "documents";

export interface RecordKind {
  /** "BANK_PAYMENT": audit entries, document configurations, commands' entityType. */
  entityType: string;
  /** "bank-payments": permissions, page configuration, field memory. */
  tableId: string;
  /** "BankPayment": the `type` of `DATA_CHANGED`. */
  recordType: string;
  /** "Bank payment": used in messages. */
  label: string;
  /** Command stems: get_<plural>, create_<single>, update_<single>, delete_<single>, delete_<plural>_batch. */
  single: string;
  plural: string;
  fields: Record<string, FieldType>;
  /** Fields whose non-empty values are unique within a working year. */
  uniqueFields: string[];
  /** The interface makes the id of a new record (a UUID in the create request); otherwise the server does. */
  clientMadeId?: boolean;
}

export const BANK_PAYMENT: RecordKind = {
  entityType: "BANK_PAYMENT",
  tableId: "bank-payments",
  recordType: "BankPayment",
  label: "Bank payment",
  single: "bank_payment",
  plural: "bank_payments",
  fields: {
    slNo: "serial",
    paymentType: "text",
    pvNo: "text",
    pvDate: "date",
    chequeNo: "text",
    chequeDate: "date",
    ref: "text",
    favoredTo: "text",
    description: "text",
    amount: "amount",
    realizedDate: "date",
    status: "text",
    pdcEntry: "flag",
    bankEntry: "flag",
    bankReconciled: "flag",
    narration: "text",
    documents: "documents",
  },
  uniqueFields: ["pvNo", "chequeNo"],
};

export const BANK_RECEIPT: RecordKind = {
  entityType: "BANK_RECEIPT",
  tableId: "bank-receipts",
  recordType: "BankReceipt",
  label: "Bank receipt",
  single: "bank_receipt",
  plural: "bank_receipts",
  fields: {
    slNo: "serial",
    paymentType: "text",
    chequeNo: "text",
    bank: "text",
    chequeDate: "date",
    favouredTo: "text",
    ref: "text",
    party: "text",
    amount: "amount",
    depDate: "date",
    realizationDate: "date",
    billNo: "text",
    status: "text",
    bankEntry: "flag",
    bankReconciled: "flag",
    remarks: "text",
    narration: "text",
    documents: "documents",
  },
  uniqueFields: ["chequeNo"],
};

export const BANK_DEPOSIT: RecordKind = {
  entityType: "BANK_DEPOSIT",
  tableId: "bank-daily-deposits",
  recordType: "BankDailyDeposit",
  label: "Bank daily deposit",
  single: "bank_daily_deposit",
  plural: "bank_daily_deposits",
  fields: {
    slNo: "serial",
    date: "date",
    salesCashDate: "text",
    amount: "amount",
    description: "text",
    narration: "text",
    documents: "documents",
  },
  uniqueFields: [],
  clientMadeId: true,
};

/** Every kind the stand-in serves; a new records page adds its kind here. */
export const RECORD_KINDS: RecordKind[] = [BANK_PAYMENT, BANK_RECEIPT, BANK_DEPOSIT];

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** A client-made record id: a UUID, kept as written; anything else is refused. */
export function readClientId(value: unknown): string {
  if (typeof value !== "string" || !UUID.test(value)) throw invalidParams("id must be a UUID");
  return value;
}

/** The kind named by its entity type, record type or table id. */
export function kindNamed(name: unknown): RecordKind {
  const kind = RECORD_KINDS.find((k) => name === k.entityType || name === k.recordType || name === k.tableId);
  if (!kind) throw invalidParams(`Unknown record kind: ${String(name)}`);
  return kind;
}

/**
 * Reads a calendar date, "yyyy-MM-dd" or an ISO date-time, and gives it as
 * midnight UTC ("2025-03-07T00:00:00.000Z"); a date-time counts by its UTC day.
 * Null when the text is no real date (2025-02-30 included).
 */
export function calendarDate(value: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})(T.*)?$/.exec(value);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const written = new Date(Date.UTC(year, month - 1, day));
  if (written.getUTCFullYear() !== year || written.getUTCMonth() !== month - 1 || written.getUTCDate() !== day) return null;
  const instant = match[4] === undefined ? written : new Date(value);
  if (Number.isNaN(instant.getTime())) return null;
  return `${instant.toISOString().slice(0, 10)}T00:00:00.000Z`;
}

export interface DocumentRef {
  path: string;
  type: string;
}

/** A stored `documents` value as a list; plain texts read as documents of type "GENERIC". */
export function documentList(value: unknown): DocumentRef[] {
  const list = Array.isArray(value) ? value : [];
  return list.map((d) => (typeof d === "string" ? { path: d, type: "GENERIC" } : { ...(d as DocumentRef) }));
}

function readDocuments(key: string, value: unknown): Record<string, unknown>[] {
  if (!Array.isArray(value)) throw invalidParams(`${key} must be a list`);
  return value.map((item) => {
    if (typeof item === "string" && item !== "") return { path: item, type: "GENERIC" };
    if (isPlainObject(item) && typeof item.path === "string" && item.path !== "") {
      return { path: item.path, type: typeof item.type === "string" && item.type !== "" ? item.type : "GENERIC" };
    }
    throw invalidParams(`${key} must hold documents with a path`);
  });
}

function readField(key: string, type: FieldType, value: unknown): unknown {
  if (value === undefined || value === null) return type === "documents" ? [] : type === "flag" ? "" : null;
  switch (type) {
    case "text":
      if (typeof value === "number" && Number.isFinite(value)) return String(value);
      if (typeof value !== "string") throw invalidParams(`${key} must be a text`);
      return value;
    case "serial":
      if (typeof value === "number" && Number.isFinite(value)) return String(value);
      if (typeof value !== "string") throw invalidParams(`${key} must be a text or a number`);
      return value.trim() === "" ? null : value.trim();
    case "date": {
      if (value === "") return null;
      const date = typeof value === "string" ? calendarDate(value) : null;
      if (date === null) throw invalidParams(`${key} must be a date`);
      return date;
    }
    case "amount":
      if (typeof value !== "number" || !Number.isFinite(value)) throw invalidParams(`${key} must be a number`);
      return value;
    case "flag":
      if (value === true) return "Yes";
      if (value === false) return "";
      if (typeof value !== "string") throw invalidParams(`${key} must be "Yes" or ""`);
      return value;
    case "documents":
      return readDocuments(key, value);
  }
}

/**
 * Reads the fields of a create or update request. Keys of other kinds and the
 * server's own keys (id, createdBy, ...) are left out; `year` is read apart.
 */
export function readFields(kind: RecordKind, request: Record<string, unknown>): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const [key, type] of Object.entries(kind.fields)) {
    if (key in request) fields[key] = readField(key, type, request[key]);
  }
  return fields;
}

export function readYear(value: unknown): number {
  if (typeof value !== "number" || !Number.isInteger(value) || value < 1900 || value > 9999) {
    throw invalidParams("year must be a whole number such as 2025");
  }
  return value;
}

export const recordsOf = (store: Store, kind: RecordKind): BankRecord[] => store.recordsOf(kind.entityType);

export const findRecord = (store: Store, kind: RecordKind, id: string): BankRecord | undefined =>
  recordsOf(store, kind).find((r) => r.id === id);

/** Deep copy: what leaves the store is never the stored object itself. */
export const copy = <T>(value: T): T => structuredClone(value);

/** The next serial number of a kind: one above the highest of the year, or of all years when numbering does not restart. */
export function nextSerial(store: Store, kind: RecordKind, year: number): number {
  const restart = store.data.pageConfigs[kind.tableId]?.slNoConfig?.restartEveryYear !== false;
  let highest = 0;
  for (const record of recordsOf(store, kind)) {
    if (restart && record.year !== year) continue;
    const serial = Number.parseInt(String(record.slNo ?? ""), 10);
    if (Number.isFinite(serial) && serial > highest) highest = serial;
  }
  return highest + 1;
}

/** True when no other record of the year holds `value` in `field`. */
export function isValueFree(
  store: Store,
  kind: RecordKind,
  field: string,
  value: unknown,
  year: number,
  excludeId: string | null,
): boolean {
  if (value === null || value === undefined || String(value).trim() === "") return true;
  const wanted = String(value).trim();
  return !recordsOf(store, kind).some(
    (r) => r.id !== excludeId && r.year === year && String(r[field] ?? "").trim() === wanted,
  );
}
