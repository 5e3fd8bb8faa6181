// The rules of the receipt check, apart from its dialog: payment-type filter
// and sort of the matched receipts, the choice and its totals, the rows sent
// on confirm, the toast of the outcome, and how dates and changed values read.

import { format as formatDate } from "date-fns";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import type {
  TallyMatchApplyRow,
  TallyMatchField,
  TallyMatchItem,
  TallyMatchReceipt,
  TallyMatchResult,
  TallyMatchTier,
} from "@/lib/types";
import { readRecordDate } from "@/components/records/rules/recordDates";

export type MatchTab = "matched" | "notFound" | "skipped";
export type MatchSort = "slNo" | "dateAsc" | "dateDesc" | "amountDesc" | "amountAsc" | "paymentType";

/** The filter that shows every payment type. */
export const ALL_PAYMENT_TYPES = "all";

export const SORT_OPTIONS: readonly { value: MatchSort; label: string }[] = [
  { value: "slNo", label: "Sort: Receipt no." },
  { value: "dateAsc", label: "Sort: Date (oldest)" },
  { value: "dateDesc", label: "Sort: Date (newest)" },
  { value: "amountDesc", label: "Sort: Amount (high)" },
  { value: "amountAsc", label: "Sort: Amount (low)" },
  { value: "paymentType", label: "Sort: Payment type" },
];

export const TIER_LABELS: Record<TallyMatchTier, string> = {
  CHEQUE: "Cheque",
  REFERENCE: "Reference",
  AMOUNT_DATE: "Amount + date",
};

export const FIELD_LABELS: Record<TallyMatchField, string> = {
  party: "Party",
  chequeNo: "Cheque no.",
  chequeDate: "Cheque date",
  ref: "Reference",
  billNo: "Bill no.",
  paymentType: "Payment type",
  bankEntry: "Bank entry",
};

const text = (value: unknown) => (typeof value === "string" ? value : typeof value === "number" ? String(value) : "");

/** A text or number of the check as shown: trimmed; anything else is the empty text. */
export const shownText = (value: unknown) => text(value).trim();

/** How a receipt is named: its serial number, else its id. */
export const receiptName = (receipt: TallyMatchReceipt) => shownText(receipt.slNo) || receipt.id;

/** The stored payment type of a matched receipt, as its record holds it. */
const storedPaymentType = (item: TallyMatchItem) => text(item.receipt.receipt?.paymentType);

/** The payment-type key of a matched receipt: trimmed and upper-cased, "CHEQUE" when empty. */
export function paymentTypeKey(item: TallyMatchItem): string {
  return storedPaymentType(item).trim().toUpperCase() || "CHEQUE";
}

/** How a payment type reads: first letter upper-case, the rest lower-case; "Cheque" when empty. */
export function paymentTypeLabel(type: unknown): string {
  const trimmed = text(type).trim();
  if (trimmed === "") return "Cheque";
  return trimmed.charAt(0).toUpperCase() + trimmed.slice(1).toLowerCase();
}

/** The filter's entries after "All payment types": one per key, in order of first appearance. */
export function paymentTypeOptions(matched: readonly TallyMatchItem[]): { key: string; label: string }[] {
  const seen = new Map<string, string>();
  for (const item of matched) {
    const key = paymentTypeKey(item);
    if (!seen.has(key)) seen.set(key, paymentTypeLabel(storedPaymentType(item)));
  }
  return [...seen].map(([key, label]) => ({ key, label }));
}

/** The receipt number: the value of an all-digit `slNo`, else after every number. */
export function receiptNumber(receipt: TallyMatchReceipt): number {
  const slNo = text(receipt.slNo).trim();
  return /^\d+$/.test(slNo) ? Number(slNo) : Number.POSITIVE_INFINITY;
}

function byNumber(a: TallyMatchItem, b: TallyMatchItem): number {
  const left = receiptNumber(a.receipt);
  const right = receiptNumber(b.receipt);
  if (left === right) return 0;
  return left < right ? -1 : 1;
}

/** The realization date in milliseconds; a missing one counts as the start of 1970. */
function realizedAt(item: TallyMatchItem): number {
  return readRecordDate(item.receipt.realizationDate)?.getTime() ?? 0;
}

const amountOf = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

const ORDERS: Record<MatchSort, (a: TallyMatchItem, b: TallyMatchItem) => number> = {
  slNo: byNumber,
  dateAsc: (a, b) => realizedAt(a) - realizedAt(b) || byNumber(a, b),
  dateDesc: (a, b) => realizedAt(b) - realizedAt(a) || byNumber(a, b),
  amountDesc: (a, b) => amountOf(b.receipt.amount) - amountOf(a.receipt.amount) || byNumber(a, b),
  amountAsc: (a, b) => amountOf(a.receipt.amount) - amountOf(b.receipt.amount) || byNumber(a, b),
  paymentType: (a, b) => storedPaymentType(a).localeCompare(storedPaymentType(b)) || byNumber(a, b),
};

/** The matched receipts the filter shows, in the chosen order. */
export function visibleMatches(matched: readonly TallyMatchItem[], filter: string, sort: MatchSort): TallyMatchItem[] {
  const shown = filter === ALL_PAYMENT_TYPES ? [...matched] : matched.filter((item) => paymentTypeKey(item) === filter);
  return shown.sort(ORDERS[sort]);
}

/** Adds or removes one receipt id. */
export function toggleChoice(chosen: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(chosen);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/** Every visible row chosen (and at least one visible). */
export function allVisibleChosen(chosen: ReadonlySet<string>, visible: readonly TallyMatchItem[]): boolean {
  return visible.length > 0 && visible.every((item) => chosen.has(item.receipt.id));
}

/** "Select all" over the visible rows: removes them when all were chosen, else adds them; hidden rows keep their state. */
export function toggleVisible(chosen: ReadonlySet<string>, visible: readonly TallyMatchItem[]): Set<string> {
  const next = new Set(chosen);
  const clear = allVisibleChosen(chosen, visible);
  for (const item of visible) {
    if (clear) next.delete(item.receipt.id);
    else next.add(item.receipt.id);
  }
  return next;
}

export interface MatchTotals {
  matchedTotal: number;
  chosenCount: number;
  chosenTotal: number;
}

/** The matched total, and the count and total of every chosen match, visible or not. */
export function matchTotals(matched: readonly TallyMatchItem[], chosen: ReadonlySet<string>): MatchTotals {
  let matchedTotal = 0;
  let chosenCount = 0;
  let chosenTotal = 0;
  for (const item of matched) {
    const amount = amountOf(item.receipt.amount);
    matchedTotal += amount;
    if (chosen.has(item.receipt.id)) {
      chosenCount += 1;
      chosenTotal += amount;
    }
  }
  return { matchedTotal, chosenCount, chosenTotal };
}

/** One apply row per chosen match, in the order of the preview's list. */
export function buildApplyRows(matched: readonly TallyMatchItem[], chosen: ReadonlySet<string>): TallyMatchApplyRow[] {
  return matched
    .filter((item) => chosen.has(item.receipt.id))
    .map(({ receipt, voucher, proposedFields }) => ({
      entityId: receipt.id,
      voucherType: text(voucher.voucherType),
      voucherNumber: text(voucher.voucherNumber),
      voucherDate: text(voucher.voucherDate),
      tallyMasterId: text(voucher.tallyMasterId),
      voucherAmount: typeof voucher.amount === "number" ? voucher.amount : null,
      previewChequeNo: text(receipt.chequeNo),
      previewUpdatedAt: text(receipt.updatedAt),
      proposedFields: proposedFields ?? {},
    }));
}

export type OutcomeTone = "success" | "warning" | "error";

export interface ApplyOutcome {
  tone: OutcomeTone;
  title: string;
  description?: string;
}

/** The toast of a confirm's results. */
export function applyOutcome(result: TallyMatchResult): ApplyOutcome {
  const results = result.results ?? [];
  const count = (status: string) => results.filter((entry) => entry.status === status).length;
  const [applied, skipped, failed] = [count("APPLIED"), count("SKIPPED"), count("FAILED")];
  const reason = results.find((entry) => entry.status !== "APPLIED" && text(entry.reason) !== "")?.reason ?? undefined;
  const tone: OutcomeTone =
    failed > 0 && applied === 0 ? "error" : failed > 0 || skipped > 0 || applied === 0 ? "warning" : "success";
  const title = `Applied ${applied} · skipped ${skipped} · failed ${failed}`;
  return reason ? { tone, title, description: reason } : { tone, title };
}

// ---- display ------------------------------------------------------------------

const EIGHT_DIGITS = /^(\d{4})(\d{2})(\d{2})$/;
const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})(?:T|$)/;

/** A calendar day written as digits, without any time-zone conversion; null when the day does not exist. */
function calendarDay(year: string, month: string, day: string): Date | null {
  const date = new Date(Number(year), Number(month) - 1, Number(day));
  const real = date.getFullYear() === Number(year) && date.getMonth() === Number(month) - 1 && date.getDate() === Number(day);
  return real ? date : null;
}

/** A date of the check as shown ("dd/MM/yy"); the empty text when there is none or it is no date. */
export function formatMatchDate(value: unknown): string {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? "" : formatDate(value, DEFAULT_DATE_FORMAT);
  if (typeof value !== "string") return "";
  const trimmed = value.trim();
  if (trimmed === "") return "";
  const written = EIGHT_DIGITS.exec(trimmed) ?? ISO_DAY.exec(trimmed);
  if (written) {
    const date = calendarDay(written[1], written[2], written[3]);
    return date ? formatDate(date, DEFAULT_DATE_FORMAT) : "";
  }
  const parsed = new Date(trimmed);
  return Number.isNaN(parsed.getTime()) ? "" : formatDate(parsed, DEFAULT_DATE_FORMAT);
}

/** A value of the "Old → new" cell. */
export function formatChangeValue(field: string, value: unknown): string {
  if (value === undefined || value === null) return "—";
  if (typeof value === "string" && value.trim() === "") return "—";
  if (field === "chequeDate") return formatMatchDate(value) || "—";
  if (field === "paymentType" && value === "CHEQUE") return "Cheque";
  if (typeof value === "string") return value;
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

/** "1 field unchanged" / "3 fields unchanged"; null when every field changed. */
export function unchangedText(count: number): string | null {
  if (count === 0) return null;
  return `${count} ${count === 1 ? "field" : "fields"} unchanged`;
}

/** "1 warning" / "2 warnings". */
export const warningCountLabel = (count: number) => `${count} ${count === 1 ? "warning" : "warnings"}`;

/** The label of a field of the changes; unknown fields by their own name. */
export const fieldLabel = (field: string) => FIELD_LABELS[field as TallyMatchField] ?? field;
