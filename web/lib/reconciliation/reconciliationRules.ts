// The rules of bank reconciliation shared by the reconciliation page, the
// matching dialogs, auto add and the entry preview: the status of a statement
// line, which entries a line may match and how well, and the periods the
// imported statements cover with the days missing between them.
//
// Money is compared in whole cents (16.10 − 6.10 is 10.00). Statement dates
// are calendar days (midnight UTC) and are shown as that day in every time
// zone; day differences are taken between midnights UTC.

import { format as formatDate } from "date-fns";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import type { BankStatement, ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";
import { statementAmount as lineAmount } from "@/lib/types/statement";

// ---- line status

export type LineStatus = "done" | "pending" | "conflict" | "charge" | "cash";

export interface LineStatusStyle {
  label: string;
  /** Classes of the status badge and of a highlighted pill. */
  className: string;
  /** The ring of a highlighted pill. */
  ringClassName: string;
}

export const LINE_STATUSES: readonly LineStatus[] = ["done", "pending", "conflict", "charge", "cash"];

export const LINE_STATUS_STYLES: Readonly<Record<LineStatus, LineStatusStyle>> = {
  done: {
    label: "Done",
    className: "border-green-600/40 bg-green-600/15 text-green-700 dark:text-green-400",
    ringClassName: "ring-green-600",
  },
  pending: {
    label: "Pending",
    className: "border-amber-500/40 bg-amber-500/15 text-amber-700 dark:text-amber-400",
    ringClassName: "ring-amber-500",
  },
  conflict: {
    label: "Conflict",
    className: "border-red-600/40 bg-red-600/15 text-red-700 dark:text-red-400",
    ringClassName: "ring-red-600",
  },
  charge: {
    label: "Charge",
    className: "border-muted-foreground/30 bg-muted text-muted-foreground",
    ringClassName: "ring-muted-foreground",
  },
  cash: {
    label: "Cash deposit",
    className: "border-sky-500/40 bg-sky-500/15 text-sky-700 dark:text-sky-400",
    ringClassName: "ring-sky-500",
  },
};

export const CASH_DEPOSIT_CATEGORY = "CASH_DEPOSIT";

interface PreviewIndex {
  conflicts: ReadonlySet<string>;
  ignorable: ReadonlyMap<string, LineStatus>;
}

// A preview is read for every line of a year: its lists are indexed once per preview.
const previewIndexes = new WeakMap<ReconciliationPreview, PreviewIndex>();

function previewIndex(preview: ReconciliationPreview): PreviewIndex {
  let index = previewIndexes.get(preview);
  if (!index) {
    const ignorable = new Map<string, LineStatus>();
    for (const line of preview.ignorable ?? [])
      if (!ignorable.has(line.statementId))
        ignorable.set(line.statementId, line.ignoreCategory === CASH_DEPOSIT_CATEGORY ? "cash" : "charge");
    index = { conflicts: new Set((preview.conflicts ?? []).map((match) => match.statementId)), ignorable };
    previewIndexes.set(preview, index);
  }
  return index;
}

/**
 * A linked line is done; without a preview every other line is pending; a
 * conflict of the preview is a conflict; an ignorable line a cash deposit or
 * a charge; anything else (an automatic proposal too) pending.
 */
export function lineStatus(row: StatementRow, preview: ReconciliationPreview | null | undefined): LineStatus {
  if (row.link) return "done";
  if (!preview) return "pending";
  const index = previewIndex(preview);
  const id = row.statement.id;
  if (index.conflicts.has(id)) return "conflict";
  return index.ignorable.get(id) ?? "pending";
}

// ---- sides and entries

const isDebit = (side: string | null | undefined) => typeof side === "string" && side.toLowerCase() === "debit";

/** The amount of a line: its debit for a debit line, else its credit. */
export function statementAmount(row: StatementRow): number | null {
  const amount = lineAmount(row.statement);
  return typeof amount === "number" && Number.isFinite(amount) ? amount : null;
}

export type ReconEntityType = "BANK_PAYMENT" | "BANK_RECEIPT" | "BANK_DEPOSIT";

/** A debit line matches payments; any other line receipts and deposits. */
export function candidateEntityTypes(side: string | null | undefined): ReconEntityType[] {
  return isDebit(side) ? ["BANK_PAYMENT"] : ["BANK_RECEIPT", "BANK_DEPOSIT"];
}

/** A cheque number trimmed and without leading zeros ("0" for zeros only; "" for none). */
export function normalizeChequeNo(chequeNo: string | null | undefined): string {
  if (chequeNo === null || chequeNo === undefined) return "";
  const text = String(chequeNo).trim();
  if (text === "") return "";
  const stripped = text.replace(/^0+/, "");
  return stripped === "" ? "0" : stripped;
}

/** Both cheque numbers present and equal once normalised. */
export function chequesMatch(a: string | null | undefined, b: string | null | undefined): boolean {
  const left = normalizeChequeNo(a);
  return left !== "" && left === normalizeChequeNo(b);
}

const ENTITY_CODES: Readonly<Record<string, string>> = { BANK_PAYMENT: "BP", BANK_RECEIPT: "BR", BANK_DEPOSIT: "BD" };
const ENTITY_LABELS: Readonly<Record<string, string>> = {
  BANK_PAYMENT: "Payment",
  BANK_RECEIPT: "Receipt",
  BANK_DEPOSIT: "Deposit",
};

export function entityCode(entityType: string): string {
  return ENTITY_CODES[entityType] ?? entityType;
}

export function entityLabel(entityType: string): string {
  return ENTITY_LABELS[entityType] ?? entityType;
}

// ---- money

/** An amount in whole cents, halves away from zero (1.005 gives 101). */
export function toCents(amount: number): number {
  const cents = Number((Math.abs(amount) * 100).toPrecision(12));
  return Math.sign(amount) * Math.round(cents);
}

const MINUS = "\u2212";

/** "exact" below half a cent, else the signed difference with two decimals and " AED". */
export function formatAmountDiff(diff: number): string {
  const cents = toCents(diff);
  if (cents === 0 || !Number.isFinite(cents)) return "exact";
  const magnitude = Math.abs(cents);
  const text = `${Math.floor(magnitude / 100)}.${String(magnitude % 100).padStart(2, "0")}`;
  return `${cents > 0 ? "+" : MINUS}${text} AED`;
}

// ---- dates

const MS_PER_DAY = 86_400_000;
const ISO_MIDNIGHT = /^(\d{4}-\d{2}-\d{2})T00:00:00(?:\.0+)?Z$/;

function instantOf(value: unknown): number | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.getTime();
  if (typeof value !== "string" || value.trim() === "") return null;
  const time = Date.parse(value.trim());
  return Number.isNaN(time) ? null : time;
}

const CALENDAR_DAY = /^(\d{4})-(\d{2})-(\d{2})(?:T00:00:00(?:\.0+)?Z)?$/;

/**
 * A date as dd/MM/yy. A calendar day (yyyy-MM-dd, or midnight UTC as dates
 * travel) shows as that day in every time zone; any other instant in local
 * time. "" when missing or unreadable.
 */
export function formatRecoDate(value: unknown): string {
  if (typeof value === "string") {
    const day = CALENDAR_DAY.exec(value.trim());
    if (day) {
      if (dayTime(`${day[1]}-${day[2]}-${day[3]}`) === null) return "";
      return `${day[3]}/${day[2]}/${day[1].slice(2)}`;
    }
  }
  const time = instantOf(value);
  return time === null ? "" : formatDate(time, DEFAULT_DATE_FORMAT);
}

/** The yyyy-MM-dd of a date's UTC day; "" when it does not read as a date. */
export function isoDay(value: unknown): string {
  if (typeof value === "string") {
    const midnight = ISO_MIDNIGHT.exec(value);
    if (midnight) return midnight[1];
  }
  const time = instantOf(value);
  return time === null ? "" : new Date(time).toISOString().slice(0, 10);
}

/** The yyyy-MM of a date's UTC day; "" when unreadable. */
export function monthKey(value: unknown): string {
  return isoDay(value).slice(0, 7);
}

const monthLabelFormat = new Intl.DateTimeFormat("en-GB", { month: "short", year: "numeric", timeZone: "UTC" });
const longDayFormat = new Intl.DateTimeFormat("en-GB", {
  day: "2-digit",
  month: "short",
  year: "numeric",
  timeZone: "UTC",
});

/** "Jan 2025" for "2025-01"; the key itself when it is not a year and a month. */
export function monthLabel(key: string): string {
  const match = /^(\d{4})-(\d{2})$/.exec(key);
  if (!match) return key;
  const month = Number(match[2]);
  if (month < 1 || month > 12) return key;
  return monthLabelFormat.format(Date.UTC(Number(match[1]), month - 1, 1));
}

/** A yyyy-MM-dd day as "05 Jan 2025" (UTC). */
export function longDayLabel(day: string): string {
  const time = dayTime(day);
  return time === null ? day : longDayFormat.format(time);
}

/** Midnight UTC of a yyyy-MM-dd day, in milliseconds. */
function dayTime(day: string): number | null {
  const time = Date.parse(`${day}T00:00:00.000Z`);
  // The engine reads 30 February as 2 March: a day that does not exist is refused.
  return Number.isNaN(time) || dayOfTime(time) !== day ? null : time;
}

const dayOfTime = (time: number) => new Date(time).toISOString().slice(0, 10);

/** Whole days from one yyyy-MM-dd day to another (midnights UTC, to the nearest day). */
export function daysBetween(from: string, to: string): number | null {
  const a = dayTime(from);
  const b = dayTime(to);
  return a === null || b === null ? null : Math.round((b - a) / MS_PER_DAY);
}

/** The day after a yyyy-MM-dd day. */
export function nextDay(day: string): string {
  const time = dayTime(day);
  return time === null ? "" : dayOfTime(time + MS_PER_DAY);
}

// ---- matching

export interface MatchInput {
  stmtAmount: number | null | undefined;
  entryAmount: number | null | undefined;
  stmtDate: unknown;
  entryDate: unknown;
  entryLinked: boolean;
  entryReconciled: boolean;
}

export interface MatchCheck {
  blocked: string | null;
  warnings: string[];
}

export const MATCH_BLOCKED_LINKED = "This entry is already reconciled to another statement line.";
export const MATCH_BLOCKED_RECONCILED = "This entry is already marked reconciled.";
export const MATCH_BLOCKED_NO_AMOUNT = "This entry has no amount — cannot reconcile.";

/** Above this difference (in cents) an amount warning says it is over ±10 AED. */
const AMOUNT_NOTE_CENTS = 1000;
/** Dates further apart than this many days warn. */
const DATE_WARN_DAYS = 7;

const hasAmount = (amount: number | null | undefined): amount is number =>
  typeof amount === "number" && Number.isFinite(amount);

/** Days between two dates, to the nearest whole day; null when either does not read as a date. */
function dayDistance(a: unknown, b: unknown): number | null {
  const left = instantOf(a);
  const right = instantOf(b);
  if (left === null || right === null) return null;
  return Math.round(Math.abs(left - right) / MS_PER_DAY);
}

/** Whether an entry may be matched to a statement line, and what to warn about. */
export function checkMatch(input: MatchInput): MatchCheck {
  if (input.entryLinked) return { blocked: MATCH_BLOCKED_LINKED, warnings: [] };
  if (input.entryReconciled) return { blocked: MATCH_BLOCKED_RECONCILED, warnings: [] };
  if (!hasAmount(input.entryAmount)) return { blocked: MATCH_BLOCKED_NO_AMOUNT, warnings: [] };
  const warnings: string[] = [];
  if (hasAmount(input.stmtAmount)) {
    const cents = toCents(input.stmtAmount) - toCents(input.entryAmount);
    if (cents !== 0) {
      const diff = formatAmountDiff(cents / 100);
      warnings.push(
        Math.abs(cents) > AMOUNT_NOTE_CENTS ? `Amount differs by ${diff} (over ±10 AED).` : `Amount differs by ${diff}.`,
      );
    }
  }
  const days = dayDistance(input.stmtDate, input.entryDate);
  if (days !== null && days > DATE_WARN_DAYS) warnings.push(`Dates are ${days} days apart (over 7 days).`);
  return { blocked: null, warnings };
}

// ---- covered periods and missing days

export interface CoveredPeriod {
  batchId: string;
  /** yyyy-MM-dd. */
  from: string;
  to: string;
}

export type PeriodLine = Pick<BankStatement, "valueDate" | "importBatchId" | "sourceFile"> &
  Partial<Pick<BankStatement, "date">>;

/** One period per group of lines (by import, else by file), from its earliest to its latest value day. */
export function inferredPeriods(lines: readonly PeriodLine[]): CoveredPeriod[] {
  const groups = new Map<string, CoveredPeriod>();
  for (const line of lines) {
    const day = isoDay(line.valueDate);
    if (day === "") continue;
    const key = line.importBatchId ? line.importBatchId : `file:${line.sourceFile ?? "?"}`;
    const group = groups.get(key);
    if (!group) groups.set(key, { batchId: key, from: day, to: day });
    else {
      if (day < group.from) group.from = day;
      if (day > group.to) group.to = day;
    }
  }
  return [...groups.values()].sort(byFrom);
}

const byFrom = (a: CoveredPeriod, b: CoveredPeriod) => (a.from < b.from ? -1 : a.from > b.from ? 1 : 0);

/** The days of each import's lines (their dates and value dates), by import batch. */
function lineDaysByBatch(lines: readonly PeriodLine[]): Map<string, string[]> {
  const days = new Map<string, string[]>();
  for (const line of lines) {
    if (!line.importBatchId) continue;
    const list = days.get(line.importBatchId) ?? [];
    for (const day of [isoDay(line.date), isoDay(line.valueDate)]) if (day !== "") list.push(day);
    days.set(line.importBatchId, list);
  }
  return days;
}

/**
 * The imports' recorded periods (sorted), then the lines' inferred ones; the
 * inferred alone without imports. A bank sometimes types a period wrongly
 * ("01-Jan-1000 to 02-Jan-1000" over lines of December 2026): a recorded
 * period counts only when one of its own lines lies in it. Every period then
 * reaches some line, so the gaps between them lie between the first and the
 * last line, never far from every line.
 */
export function statementPeriods(imports: readonly StatementImport[], lines: readonly PeriodLine[]): CoveredPeriod[] {
  const inferred = inferredPeriods(lines);
  if (imports.length === 0) return inferred;
  const daysOf = lineDaysByBatch(lines);
  const recorded: CoveredPeriod[] = [];
  for (const entry of imports) {
    if (!entry.periodFrom || !entry.periodTo) continue;
    const from = isoDay(entry.periodFrom);
    const to = isoDay(entry.periodTo);
    if (from === "" || to === "") continue;
    if ((daysOf.get(entry.id) ?? []).some((day) => day >= from && day <= to)) recorded.push({ batchId: entry.id, from, to });
  }
  return [...recorded.sort(byFrom), ...inferred];
}

/** The days in the gaps between periods; never before the first or after the last. */
export function missingDays(periods: readonly CoveredPeriod[]): string[] {
  const usable = periods.filter((period) => period.from && period.to).sort(byFrom);
  const missing: string[] = [];
  let latestEnd: string | null = null;
  for (const period of usable) {
    if (latestEnd !== null) {
      const gap = daysBetween(latestEnd, period.from);
      if (gap !== null && gap > 1) {
        for (let day = nextDay(latestEnd); day !== "" && day < period.from; day = nextDay(day)) missing.push(day);
      }
    }
    if (latestEnd === null || period.to > latestEnd) latestEnd = period.to;
  }
  return missing;
}

export interface DayRange {
  label: string;
  count: number;
}

/** Runs of consecutive days: "11/01/25" for one day, "11/01/25 → 14/01/25 (4 days)" for more. */
export function dayRanges(days: readonly string[]): DayRange[] {
  const sorted = [...new Set(days)].sort();
  const ranges: DayRange[] = [];
  let start = 0;
  for (let index = 1; index <= sorted.length; index++) {
    if (index < sorted.length && daysBetween(sorted[index - 1], sorted[index]) === 1) continue;
    const first = sorted[start];
    const last = sorted[index - 1];
    const count = index - start;
    ranges.push({
      label: count === 1 ? formatRecoDate(first) : `${formatRecoDate(first)} → ${formatRecoDate(last)} (${count} days)`,
      count,
    });
    start = index;
  }
  return ranges;
}

export interface MonthGroup {
  key: string;
  label: string;
  missing: string[];
  ranges: DayRange[];
}

/** The missing days by month; every given month key gets a group too. Sorted by key. */
export function groupMissingByMonth(missing: readonly string[], monthKeys: Iterable<string>): MonthGroup[] {
  const byMonth = new Map<string, Set<string>>();
  for (const key of monthKeys) if (key && !byMonth.has(key)) byMonth.set(key, new Set());
  for (const day of missing) {
    const key = day.slice(0, 7);
    let days = byMonth.get(key);
    if (!days) byMonth.set(key, (days = new Set()));
    days.add(day);
  }
  return [...byMonth.keys()].sort().map((key) => {
    const days = [...byMonth.get(key)!].sort();
    return { key, label: monthLabel(key), missing: days, ranges: dayRanges(days) };
  });
}
