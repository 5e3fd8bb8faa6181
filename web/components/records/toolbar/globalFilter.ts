// The table-wide search: a row passes when the search text occurs in the
// search text of one of its cells, built by the cell's column type from the
// value as the table shows it and as it is stored.

import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { flagSearchText } from "@/lib/flags";
import type { ColumnMeta } from "@/lib/types";
import { calendarDayText, formatRecordDate, formatRecordDay, recordDay } from "../rules/recordDates";
import { isEmptyValue, readNumber, searchColumnNumber } from "../table/cellValues";

const SEARCH_DATE_FORMATS = [DEFAULT_DATE_FORMAT, "dd/MM/yyyy", "yyyy/MM/dd"];

function datePiecesOf(value: unknown, format: string | undefined): string[] {
  const day = recordDay(value);
  if (day === null) return [];
  // The stored text (an ISO text on the wire), then the day in every form the table may show it.
  const pieces = [value instanceof Date ? value.toISOString() : String(value), day];
  for (const pattern of [format, ...SEARCH_DATE_FORMATS]) {
    if (!pattern) continue;
    const shown = value instanceof Date ? formatRecordDate(value, pattern) : formatRecordDay(day, pattern);
    if (shown !== "") pieces.push(shown);
  }
  return pieces;
}

/**
 * Calendar dates repeat across records (a year has 365 days): their pieces are
 * worked out once. Other date-times read in the local time zone and are not kept.
 */
const datePieceMemo = new Map<string, string[]>();
const DATE_MEMO_LIMIT = 50_000;

function datePieces(value: unknown, format: string | undefined): string[] {
  if (typeof value !== "string" || calendarDayText(value.trim()) === null) return datePiecesOf(value, format);
  const key = `${format ?? ""}\u0000${value}`;
  let pieces = datePieceMemo.get(key);
  if (!pieces) {
    if (datePieceMemo.size >= DATE_MEMO_LIMIT) datePieceMemo.clear();
    pieces = datePiecesOf(value, format);
    datePieceMemo.set(key, pieces);
  }
  return pieces;
}

function valuePieces(value: unknown, meta: ColumnMeta | undefined): string[] {
  if (isEmptyValue(value)) return [];
  if (Array.isArray(value)) return value.flatMap((item) => valuePieces(item, meta));
  switch (meta?.type) {
    case "date":
      return datePieces(value, meta.format);
    case "number": {
      const number = readNumber(value);
      if (number === null) return typeof value === "object" ? [] : [String(value)];
      return [String(value), searchColumnNumber(number, meta.format)];
    }
    case "checkbox": {
      const flag = flagSearchText(value);
      return flag === null ? [] : [flag];
    }
    default:
      return typeof value === "object" ? [] : [String(value)];
  }
}

/**
 * The separate pieces of a cell's search text, in lower case, without
 * duplicates or empty pieces; a match never spans two of them.
 */
export function cellSearchPieces(value: unknown, meta: ColumnMeta | undefined): string[] {
  const pieces = new Set<string>();
  for (const piece of valuePieces(value, meta)) {
    const lower = piece.toLowerCase();
    if (lower !== "") pieces.add(lower);
  }
  return [...pieces];
}

/** Joins a cell's pieces; a search text never holds it, so no match spans two pieces. */
const PIECE_SEPARATOR = "\u0000";

interface SearchRow {
  original: unknown;
  getValue(columnId: string): unknown;
}

/** The search text trimmed and in lower case. */
function searchQuery(value: unknown): string {
  const text = typeof value === "string" ? value : (value as { text?: unknown } | null)?.text;
  return typeof text === "string" ? text.trim().toLowerCase() : "";
}

export interface GlobalFilterFn {
  (row: SearchRow, columnId: string, query: string): boolean;
  /** Trims the search text (or a `SearchValue`'s text) and puts it in lower case, once per search. */
  resolveFilterValue: (value: unknown) => string;
}

/** A record's search texts by column, and all of them joined once every column has its text. */
interface RecordTexts {
  byColumn: Record<string, string>;
  all?: string;
}

/** Per record and column, the cell's search text: its pieces joined by a character no search text holds. */
function searchTextCache(columnTypes: Readonly<Record<string, ColumnMeta | undefined>>) {
  const cache = new WeakMap<object, RecordTexts>();
  const entryOf = (row: SearchRow): RecordTexts => {
    const owner = typeof row.original === "object" && row.original !== null ? row.original : null;
    let entry = owner ? cache.get(owner) : undefined;
    if (!entry) {
      entry = { byColumn: Object.create(null) as Record<string, string> };
      if (owner) cache.set(owner, entry);
    }
    return entry;
  };
  const textOf = (row: SearchRow, entry: RecordTexts, columnId: string): string => {
    let text = entry.byColumn[columnId];
    if (text === undefined) {
      text = cellSearchPieces(row.getValue(columnId), columnTypes[columnId]).join(PIECE_SEPARATOR);
      entry.byColumn[columnId] = text;
    }
    return text;
  };
  return { entryOf, textOf, cellText: (row: SearchRow, columnId: string) => textOf(row, entryOf(row), columnId) };
}

/**
 * The engine's global filter over the column types in effect. Search texts
 * are built once per record and column and reused while the types stay.
 */
export function makeGlobalFilterFn(columnTypes: Readonly<Record<string, ColumnMeta | undefined>>): GlobalFilterFn {
  const { cellText } = searchTextCache(columnTypes);
  const filter = (row: SearchRow, columnId: string, query: string) => {
    if (query === "") return true;
    if (query.includes(PIECE_SEPARATOR)) return false;
    return cellText(row, columnId).includes(query);
  };
  return Object.assign(filter, { resolveFilterValue: (value: unknown) => searchQuery(value) });
}

/** Whether any of a row's searched cells matches a search text (trimmed, in lower case). */
export interface RowSearch {
  (row: SearchRow, query: string): boolean;
  /** Builds the row's search texts ahead of the first search. */
  prepare(row: SearchRow): void;
}

/** A column as the row search reads it: its id and how its value is read from a record. */
export interface SearchColumn {
  id: string;
  read: (record: never) => unknown;
}

/**
 * The same search over a whole row at once: the row passes when one of the
 * columns' cells matches, tried in the order given and stopping at the first.
 * The records table filters with it in one pass per row.
 */
export function makeRowSearch(
  columnTypes: Readonly<Record<string, ColumnMeta | undefined>>,
  columns: readonly SearchColumn[],
): RowSearch {
  const { entryOf, textOf } = searchTextCache(columnTypes);
  const readers = new Map(columns.map((column) => [column.id, column.read as (record: unknown) => unknown]));
  // Values are read from the record itself, not through the engine's row.
  const direct = (row: SearchRow): SearchRow => ({ original: row.original, getValue: (id) => readers.get(id)?.(row.original) });
  const joinAll = (row: SearchRow, entry: RecordTexts) =>
    (entry.all = columns.map((column) => textOf(row, entry, column.id)).join(PIECE_SEPARATOR));
  const search = (engineRow: SearchRow, query: string) => {
    if (query === "") return true;
    if (query.includes(PIECE_SEPARATOR)) return false;
    const entry = entryOf(engineRow);
    if (entry.all !== undefined) return entry.all.includes(query);
    // Not prepared yet: cell by cell, stopping at the first match.
    const row = direct(engineRow);
    for (const column of columns) if (textOf(row, entry, column.id).includes(query)) return true;
    joinAll(row, entry);
    return false;
  };
  return Object.assign(search, {
    prepare: (engineRow: SearchRow) => {
      const entry = entryOf(engineRow);
      if (entry.all === undefined) joinAll(direct(engineRow), entry);
    },
  });
}

/** The search text of a search value, trimmed and in lower case. */
export { searchQuery };

/**
 * The columns that take part in the search: those whose first non-empty
 * value, over all records, is a text or a number.
 */
export function searchableColumns<R>(
  records: readonly R[],
  columns: readonly { id: string; read: (record: R) => unknown }[],
): Set<string> {
  const searchable = new Set<string>();
  for (const column of columns) {
    for (const record of records) {
      const value = column.read(record);
      if (isEmptyValue(value)) continue;
      if (typeof value === "string" || typeof value === "number") searchable.add(column.id);
      break;
    }
  }
  return searchable;
}
