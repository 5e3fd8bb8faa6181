// What the entry preview shows of a record or a statement line: which fields,
// in which order, under which labels, and how each value reads.

import { formatAed } from "@/lib/formatUtils";
import { entityLabel, formatRecoDate } from "@/lib/reconciliation/reconciliationRules";

export const ENTRY_FIELD_LABELS: Readonly<Record<string, string>> = {
  slNo: "SL No",
  paymentType: "Type",
  type: "Type",
  favoredTo: "Party",
  favouredTo: "Party",
  party: "Party",
  description: "Description",
  amount: "Amount",
  chequeNo: "Cheque No",
  chequeDate: "Cheque Date",
  ref: "Ref",
  bankRef: "Bank Ref",
  bank: "Bank",
  pvNo: "PV No",
  pvDate: "PV Date",
  depNo: "Deposit No",
  depDate: "Deposit Date",
  date: "Date",
  billNo: "Bill No",
  salesCashDate: "Sales Cash Date",
  realizationDate: "Realized Date",
  realizedDate: "Realized Date",
  narration: "Narration",
  remarks: "Remarks",
  valueDate: "Value Date",
  txnType: "Side",
  debit: "Debit",
  credit: "Credit",
  balance: "Balance",
};

/** The fields of a record shown first, in this order. */
export const ENTRY_FIELD_ORDER: readonly string[] = [
  "paymentType",
  "pvNo",
  "depNo",
  "slNo",
  "chequeNo",
  "chequeDate",
  "favoredTo",
  "favouredTo",
  "party",
  "amount",
  "date",
  "pvDate",
  "depDate",
  "realizationDate",
  "realizedDate",
  "bank",
  "description",
  "ref",
  "bankRef",
  "billNo",
  "salesCashDate",
  "narration",
  "remarks",
];

/** The fields of a statement line shown first, in this order. */
export const STATEMENT_FIELD_ORDER: readonly string[] = [
  "valueDate",
  "description",
  "chequeNo",
  "txnType",
  "debit",
  "credit",
  "balance",
];

/** Bookkeeping fields the preview never shows. */
export const HIDDEN_ENTRY_FIELDS: ReadonlySet<string> = new Set([
  "id",
  "year",
  "documents",
  "createdBy",
  "updatedBy",
  "createdAt",
  "updatedAt",
  "status",
  "bankReconciled",
  "bankEntry",
  "pdcEntry",
]);

/** The fields whose first non-blank text names the entry in the title. */
export const ENTRY_TITLE_FIELDS: readonly string[] = ["pvNo", "depNo", "slNo", "chequeNo", "description"];

const MONEY_FIELDS: ReadonlySet<string> = new Set(["amount", "debit", "credit", "balance"]);
const LEADING_DAY = /^\d{4}-\d{2}-\d{2}/;

export interface EntryFieldRow {
  key: string;
  label: string;
  value: string;
}

/** A field's label: the table's, else the name split before each capital ("txnCode" → "Txn Code"). */
export function entryFieldLabel(key: string): string {
  const known = ENTRY_FIELD_LABELS[key];
  if (known !== undefined) return known;
  const words = key.replace(/(?<=[a-z0-9])(?=[A-Z])/g, " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** The number a value reads as, when it is a finite number or a non-blank text of one. */
function finiteNumberOf(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "string" || value.trim() === "") return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

function textForm(value: unknown): string {
  if (value !== null && typeof value === "object") {
    try {
      return JSON.stringify(value);
    } catch {
      return String(value);
    }
  }
  return String(value);
}

/** A field's value as the preview shows it. */
export function formatEntryValue(key: string, value: unknown): string {
  if (MONEY_FIELDS.has(key)) {
    const amount = finiteNumberOf(value);
    return amount === null ? textForm(value) : formatAed(amount);
  }
  if (typeof value === "number") return Number.isInteger(value) ? String(value) : value.toFixed(2);
  if (typeof value === "string") {
    if (LEADING_DAY.test(value) && !Number.isNaN(Date.parse(value))) {
      return formatRecoDate(value) || value;
    }
    return value;
  }
  return textForm(value);
}

function isShown(key: string, value: unknown): boolean {
  if (HIDDEN_ENTRY_FIELDS.has(key)) return false;
  if (value === undefined || value === null) return false;
  return !(typeof value === "string" && value === "");
}

/** The rows of an object: the order's keys first, then its other keys in their own order, each once. */
export function entryFieldRows(source: object | null | undefined, order: readonly string[]): EntryFieldRow[] {
  if (!source) return [];
  const fields = source as Readonly<Record<string, unknown>>;
  const keys = [...order.filter((key) => Object.hasOwn(fields, key)), ...Object.keys(fields)];
  const rows: EntryFieldRow[] = [];
  const seen = new Set<string>();
  for (const key of keys) {
    if (seen.has(key)) continue;
    seen.add(key);
    const value = fields[key];
    if (!isShown(key, value)) continue;
    rows.push({ key, label: entryFieldLabel(key), value: formatEntryValue(key, value) });
  }
  return rows;
}

/** The dialog's title: the one given, else the record's first title text, else "Entry". */
export function entryTitle(record: object | null | undefined, title?: string): string {
  if (title !== undefined) return title;
  if (!record) return "Entry";
  const fields = record as Readonly<Record<string, unknown>>;
  for (const key of ENTRY_TITLE_FIELDS) {
    const value = fields[key];
    if (typeof value === "string" && value.trim() !== "") return value.trim();
  }
  return "Entry";
}

/** The heading of the record's section ("Payment entry"); "Entry" without an entity type. */
export function entrySectionTitle(entityType: string | null | undefined): string {
  return entityType ? `${entityLabel(entityType)} entry` : "Entry";
}
