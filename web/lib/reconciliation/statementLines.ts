// The statement lines table's own rules: its columns, one flat record per
// line as the table shows it, the month filter, the status pills, the rows
// drawn between lines (month dividers and missing-day gaps), the saved
// column layout and the texts under and instead of the rows.

import type { ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";
import {
  LINE_STATUS_STYLES,
  dayRanges,
  entityCode,
  isoDay,
  lineStatus,
  longDayLabel,
  monthKey,
  monthLabel,
  nextDay,
  type LineStatus,
} from "./reconciliationRules";

export const RECO_TABLE_ID = "bank-reconciliation";

export type LineColumnKind = "date" | "text" | "number";

export interface LineColumn {
  id: LineColumnId;
  header: string;
  width: number;
  kind: LineColumnKind;
}

export type LineColumnId =
  | "date"
  | "valueDate"
  | "txnType"
  | "description"
  | "chequeNo"
  | "debit"
  | "credit"
  | "balance"
  | "recoDate"
  | "matchedType"
  | "status";

/** The columns in their initial order. */
export const LINE_COLUMNS: readonly LineColumn[] = [
  { id: "date", header: "DATE", width: 105, kind: "date" },
  { id: "valueDate", header: "VALUE DATE", width: 105, kind: "date" },
  { id: "txnType", header: "TYPE", width: 70, kind: "text" },
  { id: "description", header: "DESCRIPTION", width: 320, kind: "text" },
  { id: "chequeNo", header: "CHQ NO", width: 90, kind: "text" },
  { id: "debit", header: "DEBIT", width: 120, kind: "number" },
  { id: "credit", header: "CREDIT", width: 120, kind: "number" },
  { id: "balance", header: "BALANCE", width: 130, kind: "number" },
  { id: "recoDate", header: "RECO DATE", width: 105, kind: "date" },
  { id: "matchedType", header: "MATCHED", width: 80, kind: "text" },
  { id: "status", header: "STATUS", width: 100, kind: "text" },
];

export const LINE_COLUMN_IDS: readonly string[] = LINE_COLUMNS.map((column) => column.id);

/** The initial sort: value date, newest first. */
export const INITIAL_LINE_SORTING = [{ id: "valueDate", desc: true }];

/** One statement line as the table shows, sorts, filters and searches it. */
export interface LineRecord {
  [key: string]: unknown;
  id: string;
  row: StatementRow;
  date: string | null;
  valueDate: string | null;
  txnType: string;
  description: string;
  chequeNo: string;
  debit: number | null;
  credit: number | null;
  balance: number | null;
  /** The link's creation time: when the line was reconciled. */
  recoDate: string | null;
  matchedType: string;
  status: LineStatus;
  statusLabel: string;
  /** The value date's yyyy-MM-dd ("" when unreadable) and yyyy-MM. */
  valueDay: string;
  month: string;
  /** The dates as sorted: milliseconds, 0 when missing or unreadable. */
  times: Record<"date" | "valueDate" | "recoDate", number>;
}

function timeOf(value: unknown): number {
  if (typeof value !== "string" || value === "") return 0;
  const time = Date.parse(value);
  return Number.isNaN(time) ? 0 : time;
}

const amountOf = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : null);
const textOf = (value: unknown) => (value === null || value === undefined ? "" : String(value));

// A line's record is rebuilt only when its row or its status changes.
const recordCache = new WeakMap<StatementRow, LineRecord>();

export function lineRecord(row: StatementRow, preview: ReconciliationPreview | null): LineRecord {
  const status = lineStatus(row, preview);
  const cached = recordCache.get(row);
  if (cached && cached.status === status) return cached;
  const line = row.statement;
  const valueDay = isoDay(line.valueDate);
  const record: LineRecord = {
    id: line.id,
    row,
    date: line.date ?? null,
    valueDate: line.valueDate ?? null,
    txnType: textOf(line.txnType),
    description: textOf(line.description),
    chequeNo: textOf(line.chequeNo),
    debit: amountOf(line.debit),
    credit: amountOf(line.credit),
    balance: amountOf(line.balance),
    recoDate: row.link?.createdAt ?? null,
    matchedType: row.link ? entityCode(row.link.entityType) : "",
    status,
    statusLabel: LINE_STATUS_STYLES[status].label,
    valueDay,
    month: valueDay.slice(0, 7),
    times: { date: timeOf(line.date), valueDate: timeOf(line.valueDate), recoDate: timeOf(row.link?.createdAt) },
  };
  recordCache.set(row, record);
  return record;
}

export function lineRecords(rows: readonly StatementRow[], preview: ReconciliationPreview | null): LineRecord[] {
  return rows.map((row) => lineRecord(row, preview));
}

// ---- months

export const ALL_MONTHS = "all";

export interface MonthOption {
  key: string;
  label: string;
}

/** The months of the lines' value dates, ascending. */
export function monthOptions(rows: readonly StatementRow[]): MonthOption[] {
  const keys = new Set<string>();
  for (const row of rows) {
    const key = monthKey(row.statement.valueDate);
    if (key !== "") keys.add(key);
  }
  return [...keys].sort().map((key) => ({ key, label: monthLabel(key) }));
}

/** The chosen month, or all months when the chosen one is no longer among the lines'. */
export function monthInForce(chosen: string, options: readonly MonthOption[]): string {
  return chosen === ALL_MONTHS || options.some((option) => option.key === chosen) ? chosen : ALL_MONTHS;
}

export function linesOfMonth(records: readonly LineRecord[], month: string): readonly LineRecord[] {
  return month === ALL_MONTHS ? records : records.filter((record) => record.month === month);
}

// ---- status pills

export function statusCounts(records: readonly LineRecord[]): Record<LineStatus, number> {
  const counts: Record<LineStatus, number> = { done: 0, pending: 0, conflict: 0, charge: 0, cash: 0 };
  for (const record of records) counts[record.status]++;
  return counts;
}

/** The status filter's chosen labels (from the column's value filter). */
export function chosenStatusLabels(filterValue: unknown): string[] {
  const values = (filterValue as { values?: unknown } | null | undefined)?.values;
  return Array.isArray(values) ? values.map(String) : [];
}

/** A pill is highlighted while the status filter holds its label. */
export function pillActive(filterValue: unknown, status: LineStatus): boolean {
  const label = LINE_STATUS_STYLES[status].label.toLowerCase();
  return chosenStatusLabels(filterValue).some((value) => value.toLowerCase() === label);
}

/** The status filter after a click on a pill: cleared when it held exactly this label, else exactly this label. */
export function statusFilterAfterPill(
  filterValue: unknown,
  status: LineStatus,
): { values: string[]; search: string } | undefined {
  const label = LINE_STATUS_STYLES[status].label;
  const chosen = chosenStatusLabels(filterValue);
  if (chosen.length === 1 && chosen[0].toLowerCase() === label.toLowerCase()) return undefined;
  return { values: [label], search: "" };
}

// ---- rows between lines

export type DrawnItem =
  | { kind: "line"; record: LineRecord }
  | { kind: "divider"; key: string; label: string }
  | { kind: "gap"; key: string; text: string; tooltip: string };

/** The days strictly between two yyyy-MM-dd days that are missing, ascending. */
function missingBetween(a: string, b: string, missing: ReadonlySet<string>, sortedMissing: readonly string[]): string[] {
  const [low, high] = a < b ? [a, b] : [b, a];
  if (nextDay(low) >= high) return [];
  // Binary search for the first missing day after `low`.
  let start = 0;
  let end = sortedMissing.length;
  while (start < end) {
    const middle = (start + end) >> 1;
    if (sortedMissing[middle] <= low) start = middle + 1;
    else end = middle;
  }
  const days: string[] = [];
  for (let index = start; index < sortedMissing.length && sortedMissing[index] < high; index++)
    if (missing.has(sortedMissing[index])) days.push(sortedMissing[index]);
  return days;
}

export function gapText(days: readonly string[]): { text: string; tooltip: string } {
  const labels = dayRanges(days).map((range) => range.label);
  const count = days.length;
  return {
    text: `⋯ ${labels.join(" · ")} · ${count} ${count === 1 ? "day" : "days"} missing ⋯`,
    tooltip: `Missing: ${days.map(longDayLabel).join(", ")}`,
  };
}

/** What is drawn between lines: month dividers (with all months) and gap rows (while gap rows show). */
export interface BetweenLines {
  gapRows: boolean;
  dividers: boolean;
  missing: readonly string[];
}

/** The missing days once, as a set and sorted, for the lookups between every two lines. */
function missingLookup(missing: readonly string[]) {
  const set = new Set(missing);
  return { set, sorted: [...set].sort() };
}

/**
 * What comes before a line on its page, after `previous` (null for the
 * page's first line): a divider when the month changes, and the missing days
 * between the two lines' value days for a gap row.
 */
function rowsBefore(
  previous: LineRecord | null,
  record: LineRecord,
  dividers: boolean,
  missing: ReturnType<typeof missingLookup>,
): { divider: boolean; gapDays: string[] } {
  const divider = dividers && (previous === null || previous.month !== record.month);
  const gapDays =
    previous !== null && previous.valueDay !== "" && record.valueDay !== ""
      ? missingBetween(previous.valueDay, record.valueDay, missing.set, missing.sorted)
      : [];
  return { divider, gapDays };
}

/**
 * The page's lines in display order with the rows between them: with all
 * months a divider before the first line and wherever the month changes;
 * between two lines a gap row naming the missing days between their value
 * days. A divider comes before a gap at the same place. Without `gapRows`
 * the lines alone.
 */
export function drawnItems(lines: readonly LineRecord[], options: BetweenLines): DrawnItem[] {
  if (!options.gapRows) return lines.map((record) => ({ kind: "line", record }));
  const missing = missingLookup(options.missing);
  const items: DrawnItem[] = [];
  let previous: LineRecord | null = null;
  for (const record of lines) {
    const { divider, gapDays } = rowsBefore(previous, record, options.dividers, missing);
    if (divider) items.push({ kind: "divider", key: `divider-${record.id}`, label: `— ${monthLabel(record.month)} —` });
    if (gapDays.length > 0) items.push({ kind: "gap", key: `gap-${record.id}`, ...gapText(gapDays) });
    items.push({ kind: "line", record });
    previous = record;
  }
  return items;
}

/** The heights that decide how many lines a page holds. */
export interface PageSpace {
  /** The height the body rows may take: the scroll container's inner height less the header's. */
  available: number;
  lineHeight: number;
  /** The height of a month divider or a gap row. */
  spacerHeight: number;
}

/**
 * Where each page starts, as positions in `lines` (the filtered and sorted
 * lines): a page takes lines in order while they fit the space together
 * with the dividers and gap rows drawn among them, its own first divider
 * included, so that its last line is never cut off; every page holds at
 * least one line. No lines give no page.
 */
export function pageStarts(lines: readonly LineRecord[], options: BetweenLines, space: PageSpace): number[] {
  const starts: number[] = [];
  const missing = missingLookup(options.gapRows ? options.missing : []);
  const dividers = options.gapRows && options.dividers;
  const height = (previous: LineRecord | null, record: LineRecord) => {
    if (!options.gapRows) return space.lineHeight;
    const { divider, gapDays } = rowsBefore(previous, record, dividers, missing);
    return space.lineHeight + space.spacerHeight * (Number(divider) + Number(gapDays.length > 0));
  };
  let used = 0;
  lines.forEach((record, position) => {
    const onThisPage = starts.length > 0 ? used + height(lines[position - 1], record) : Infinity;
    if (onThisPage <= space.available) {
      used = onThisPage;
      return;
    }
    starts.push(position);
    used = height(null, record);
  });
  return starts;
}

/** The page holding the line at `position`: the last page starting at or before it (the last page beyond the end). */
export function pageHolding(starts: readonly number[], position: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= position) low = middle;
    else high = middle - 1;
  }
  return Math.max(0, low);
}

/** Gap rows show only while sorted first by value date, with no column filter and no search. */
export function gapRowsShown(sorting: readonly { id: string }[], columnFilterCount: number, search: string): boolean {
  return sorting[0]?.id === "valueDate" && columnFilterCount === 0 && search.trim() === "";
}

// ---- saved layout

export interface LineLayout {
  columnOrder: string[] | null;
  columnSizing: Record<string, number>;
}

/**
 * The saved layout as this table reads it: of the order only its own column
 * ids count, the rest appended in their initial order (none when no own id
 * remains); of the widths the numbers of its own columns.
 */
export function readLineLayout(reply: unknown): LineLayout {
  const settings = (reply as { settings?: unknown } | null | undefined)?.settings as
    { columnOrder?: unknown; columnSizing?: unknown } | null | undefined;
  const known = new Set(LINE_COLUMN_IDS);
  let columnOrder: string[] | null = null;
  if (Array.isArray(settings?.columnOrder)) {
    const own = [...new Set(settings.columnOrder.filter((id): id is string => typeof id === "string" && known.has(id)))];
    if (own.length > 0) columnOrder = [...own, ...LINE_COLUMN_IDS.filter((id) => !own.includes(id))];
  }
  const columnSizing: Record<string, number> = {};
  const sizing = settings?.columnSizing;
  if (typeof sizing === "object" && sizing !== null && !Array.isArray(sizing)) {
    for (const [id, width] of Object.entries(sizing))
      if (known.has(id) && typeof width === "number" && Number.isFinite(width)) columnSizing[id] = width;
  }
  return { columnOrder, columnSizing };
}

// ---- texts

export function emptyText(monthLines: number, search: string): string {
  if (monthLines === 0) return "No statement lines yet — import your first bank statement to begin.";
  const term = search.trim();
  return term !== "" ? `No lines match "${term}" — try a different search term.` : "No lines match the current filters.";
}

export function footerText(options: {
  search: string;
  matches: number;
  onPage: number;
  total: number;
  year: number;
  gapRows: boolean;
}): string {
  const { search, matches, onPage, total, year, gapRows } = options;
  if (search.trim() !== "") return `Showing ${matches} of ${total} lines · year ${year} · clear search to see date gaps.`;
  return (
    `Showing ${onPage} of ${total} lines · year ${year} · click a status pill: Done opens the matched entry, anything else opens manual matching.` +
    (gapRows ? " · gap rows mark days missing between imports only." : " · date gaps hidden while sorted/filtered.")
  );
}

/** "Missing dates" with the count when there are any. */
export function missingDatesLabel(count: number): string {
  return count > 0 ? `Missing dates (${count})` : "Missing dates";
}

export function filesLabel(imports: readonly StatementImport[]): string {
  return imports.length > 0 ? `Files (${imports.length})` : "Files";
}

/** The linked-entry keys "<entityType>:<entityId>" of all lines. */
export function linkedEntryKeys(rows: readonly StatementRow[]): Set<string> {
  const keys = new Set<string>();
  for (const row of rows) if (row.link) keys.add(`${row.link.entityType}:${row.link.entityId}`);
  return keys;
}
