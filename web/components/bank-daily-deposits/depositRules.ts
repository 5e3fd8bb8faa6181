// The daily deposit as the deposits page holds it and as its row form edits
// it: rows normalised on arrival, the form's values, the narration the form
// fills in as it is typed, the checks of a save (the sales-cash dates among
// them) and the request a save sends.

import { calendarDateToWire, DEFAULT_DATE_FORMAT, isValidIsoDate } from "@/lib/dateFormatUtils";
import type { BankDailyDeposit, DocumentList } from "@/lib/types";
import type { FieldErrors } from "@/components/records/form/formLogic";
import { buildDepositNarration, followBuiltNarration } from "@/components/records/rules/narrationBuilders";
import { amountLimitIssue } from "@/components/records/rules/amountText";
import { dateIssue, workingYearIssue } from "@/components/records/rules/recordValidation";
import { firstIssues, formAmount, formDateOf, textOf, withIsoDates } from "@/components/records/rules/recordFields";
import { salesCashDateList } from "./salesCashDates";

export const DEPOSIT_ENTITY_TYPE = "BANK_DEPOSIT";
export const DEPOSITS_TABLE_ID = "bank-daily-deposits";
export const DEPOSIT_RECORD_TYPE = "BankDailyDeposit";

/** The setting holding how many days a sales-cash date may precede its deposit. */
export const MAX_SALES_CASH_DAYS_KEY = "maxSalesCashDateDays";
export const DEFAULT_MAX_SALES_CASH_DAYS = 5;

/** The payment type a deposit's form carries when the row has none. */
export const DEFAULT_DEPOSIT_PAYMENT_TYPE = "CASH";

export const DATE_REQUIRED = "Date is required";
export const SALES_CASH_DATE_REQUIRED = "Sales Cash Date is required";
export const AMOUNT_TOO_SMALL = "Amount must be greater than 0";

/** The smallest amount a deposit may carry. */
const MIN_AMOUNT = 0.01;

const MS_PER_DAY = 24 * 60 * 60 * 1000;

// ---- rows -----------------------------------------------------------------------

/** A deposit as the page holds it (a table record keyed by its id). */
export type DepositRow = BankDailyDeposit & { [key: string]: unknown };

/**
 * A received deposit as the table shows it: the amount a number (0 when
 * missing or unreadable); the date and the time stamps ISO texts; the
 * sales-cash dates the received text, null when empty. A deposit without a
 * readable date keeps none: the table shows the cell empty rather than a
 * date the record does not hold.
 */
export function normalizeDeposit(raw: Record<string, unknown>): DepositRow {
  const row = withIsoDates(raw, ["date"]);
  const amount = typeof raw.amount === "number" ? raw.amount : Number(raw.amount ?? Number.NaN);
  row.amount = Number.isFinite(amount) ? amount : 0;
  const sales = textOf(raw.salesCashDate);
  row.salesCashDate = sales.trim() === "" ? null : sales;
  return row as DepositRow;
}

// ---- form values ------------------------------------------------------------------

export interface DepositFormValues {
  /** The record's id: drawn when a new row's form opens, sent with its create. */
  id: string;
  /** The serial number: the row's, or the next one once it arrives. */
  slNo: string | number;
  /** Calendar date as "yyyy-MM-dd", or the text typed so far. */
  date: string;
  /** "yyyy-MM-dd" dates joined by ",", or the text typed so far. */
  salesCashDate: string;
  /** A number, or the text being typed. */
  amount: number | string;
  description: string;
  narration: string;
  /** The narration shown is the one the form built from the values (it follows them). */
  narrationBuilt: boolean;
  documents: DocumentList;
  /** Carried for the document rules and the narration; never sent. */
  paymentType: string;
  bank: string;
  type: string;
  [key: string]: unknown;
}

/** Form fields that are not part of a deposit record. */
export const FORM_ONLY_FIELDS = ["paymentType", "bank", "type"] as const;

/** The "yyyy-MM-dd" calendar day in UTC of an instant. */
export function utcDay(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/** The form of a new deposit (no row: a fresh id, today's date) or of an existing one. */
export function depositFormValues(
  row: Partial<DepositRow> | null | undefined,
  draw: { newId: () => string; now: Date },
): DepositFormValues {
  if (!row) {
    return {
      id: draw.newId(),
      slNo: "",
      date: utcDay(draw.now),
      salesCashDate: "",
      amount: 0,
      description: "",
      narration: "",
      narrationBuilt: false,
      documents: [],
      paymentType: DEFAULT_DEPOSIT_PAYMENT_TYPE,
      bank: "",
      type: "",
    };
  }
  const amount = typeof row.amount === "number" && Number.isFinite(row.amount) ? row.amount : 0;
  return {
    id: textOf(row.id),
    slNo: row.slNo === null || row.slNo === undefined ? "" : row.slNo,
    date: formDateOf(row.date),
    salesCashDate: textOf(row.salesCashDate),
    amount,
    description: textOf(row.description),
    narration: textOf(row.narration),
    narrationBuilt: false,
    documents: Array.isArray(row.documents) ? row.documents : [],
    paymentType: textOf(row.paymentType) || DEFAULT_DEPOSIT_PAYMENT_TYPE,
    bank: textOf(row.bank),
    type: textOf(row.type),
  };
}

/**
 * Typing into the amount: a text of two or more characters that starts with
 * "0" but not with "0." loses its leading zeros (0 when nothing remains).
 */
export function cleanDepositAmountInput(text: string): string {
  if (text.length < 2 || !text.startsWith("0") || text.startsWith("0.")) return text;
  const stripped = text.replace(/^0+/, "");
  if (stripped === "") return "0";
  return stripped.startsWith(".") ? `0${stripped}` : stripped;
}

/** Whether a form's amount is zero (or empty): Escape then cancels instead of resetting it. */
export function isZeroAmount(value: unknown): boolean {
  return formAmount(value) === 0;
}

// ---- narration --------------------------------------------------------------------

/** The narration built from the form's values (the placeholder until the amount and the date are there). */
export function builtDepositNarration(values: DepositFormValues): string {
  return buildDepositNarration({
    date: isValidIsoDate(values.date) ? values.date : null,
    salesCashDate: values.salesCashDate,
    amount: formAmount(values.amount),
    description: values.description,
    type: values.type,
  });
}

/** The values after a change with the narration kept live (see `followBuiltNarration`). */
export function withLiveNarration(values: DepositFormValues): DepositFormValues {
  return followBuiltNarration(values, builtDepositNarration(values));
}

// ---- request ----------------------------------------------------------------------

/**
 * What a create sends (and an update's patch is taken from): the id, the
 * working year, the serial number, the date as midnight UTC, the sales-cash
 * dates (null when empty), the amount as a number, the description, the
 * narration and the documents. The form-only fields are not part of it.
 */
export function buildDepositRequest(values: DepositFormValues, year: number, narration: string): Record<string, unknown> {
  const request: Record<string, unknown> = {
    id: values.id,
    year,
    slNo: values.slNo,
    salesCashDate: values.salesCashDate.trim() === "" ? null : values.salesCashDate,
    amount: formAmount(values.amount) ?? 0,
    description: values.description,
    narration,
    documents: values.documents,
  };
  // An empty date is refused before a save; it is never sent as another day.
  if (isValidIsoDate(values.date)) request.date = calendarDateToWire(values.date);
  return request;
}

// ---- validation -------------------------------------------------------------------

/** Writes a "yyyy-MM-dd" day in the user's own date format. */
export type LocaleDayFormatter = (day: string) => string;

export const localeDay: LocaleDayFormatter = (day) => {
  const [year, month, date] = day.split("-").map(Number);
  return new Date(year, month - 1, date).toLocaleDateString();
};

export interface DepositValidationContext {
  year: number;
  /** The display format of each date column in force (the sales-cash column's when it is typed as a date). */
  dateFormats?: Readonly<Record<string, string>>;
  /** How many days a sales-cash date may precede the deposit date. */
  maxSalesCashDays: number;
  formatDay?: LocaleDayFormatter;
}

/** Whole days from one calendar day to another ("yyyy-MM-dd" both). */
export function daysBetween(from: string, to: string): number {
  return Math.trunc((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / MS_PER_DAY);
}

/**
 * The first sales-cash date, in list order, that lies after the deposit date
 * or more than `limit` days before it, worded for the user; null when each
 * lies in the allowed span. Parts that are no date are the date check's.
 */
export function salesCashSpanIssue(
  depositDate: string,
  salesCashDates: string,
  limit: number,
  formatDay: LocaleDayFormatter = localeDay,
): string | null {
  if (!isValidIsoDate(depositDate)) return null;
  for (const sales of salesCashDateList(salesCashDates)) {
    if (!isValidIsoDate(sales)) continue;
    const days = daysBetween(sales, depositDate);
    if (days < 0) {
      return `Sales cash date ${formatDay(sales)} cannot be after the deposit date ${formatDay(depositDate)}`;
    }
    if (days > limit) {
      return `Sales cash date ${formatDay(sales)} is ${days} days before deposit date (max allowed: ${limit} days)`;
    }
  }
  return null;
}

/** The first issue of each field: the date, the sales-cash dates and their span, the amount. */
export function validateDepositForm(values: DepositFormValues, context: DepositValidationContext): FieldErrors {
  const { errors, add } = firstIssues();
  const dateFormat = context.dateFormats?.date ?? DEFAULT_DATE_FORMAT;
  const salesFormat = context.dateFormats?.salesCashDate ?? DEFAULT_DATE_FORMAT;

  if (values.date.trim() === "") add("date", DATE_REQUIRED);
  add("date", dateIssue(values.date, dateFormat));
  add("date", workingYearIssue(values.date, context.year));

  if (values.salesCashDate.trim() === "") add("salesCashDate", SALES_CASH_DATE_REQUIRED);
  for (const part of salesCashDateList(values.salesCashDate)) add("salesCashDate", dateIssue(part, salesFormat));
  if (!("date" in errors) && !("salesCashDate" in errors)) {
    add("salesCashDate", salesCashSpanIssue(values.date, values.salesCashDate, context.maxSalesCashDays, context.formatDay));
  }

  const amount = formAmount(values.amount);
  if (amount === null || amount < MIN_AMOUNT) add("amount", AMOUNT_TOO_SMALL);
  add("amount", amountLimitIssue(amount));
  return errors;
}

/** Fields without the "Field is empty" mark: read-only cells and the form-only values. */
const NO_EMPTY_MARK: ReadonlySet<string> = new Set(["slNo", "narration", "narrationBuilt", "documents", ...FORM_ONLY_FIELDS]);

/** Whether a field of an edited deposit shows "Field is empty": every empty field, and an amount of 0. */
export function isDepositFieldEmpty(field: string, values: DepositFormValues): boolean {
  if (NO_EMPTY_MARK.has(field) || !(field in values)) return false;
  const value = values[field];
  if (field === "amount") return typeof value === "string" ? value.trim() === "" || formAmount(value) === 0 : value === 0;
  return typeof value === "string" ? value.trim() === "" : value === null || value === undefined;
}

// ---- settings ---------------------------------------------------------------------

/** The limit a "maxSalesCashDateDays" text sets: the whole number it starts with when above 0, else 5. */
export function readMaxSalesCashDays(value: unknown): number {
  const match = /^\s*([+-]?\d+)/.exec(textOf(value));
  const days = match ? Number(match[1]) : 0;
  return Number.isSafeInteger(days) && days > 0 ? days : DEFAULT_MAX_SALES_CASH_DAYS;
}
