// The table-wide search: a row passes when the search text occurs in the
// search text of one of its cells, built by the cell's column type from the
// value as the table shows it and as it is stored.

import { DEFAULT_DATE_FORMAT, ISO_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { flagSearchText } from "@/lib/flags";
import type { ColumnMeta } from "@/lib/records";
import { formatRecordDate, readRecordDate } from "../rules/recordDates";
import { isEmptyValue, readNumber, searchColumnNumber } from "../table/cellValues";

const SEARCH_DATE_FORMATS = [DEFAULT_DATE_FORMAT, "dd/MM/yyyy", "yyyy/MM/dd"];

function datePieces(value: unknown, format: string | undefined): string[] {
  const date = readRecordDate(value);
  if (!date) return [];
  // The stored text (an ISO text on the wire), then the day in every form the table may show it.
  const pieces = [value instanceof Date ? value.toISOString() : String(value)];
  for (const pattern of [ISO_DATE_FORMAT, format, ...SEARCH_DATE_FORMATS]) {
    if (!pattern) continue;
    const shown = formatRecordDate(date, pattern);
    if (shown !== "") pieces.push(shown);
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

interface SearchRow {
  original: unknown;
  getValue(columnId: string): unknown;
}

/** A search value: the search text, or an object holding it as `text`. */
export type SearchValue = string | { text: string } | null | undefined;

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

/**
 * The engine's global filter over the column types in effect. Search texts
 * are built once per record and column and reused while the types stay.
 */
export function makeGlobalFilterFn(columnTypes: Readonly<Record<string, ColumnMeta | undefined>>): GlobalFilterFn {
  const cache = new WeakMap<object, Map<string, string[]>>();
  const piecesOf = (row: SearchRow, columnId: string): string[] => {
    const owner = typeof row.original === "object" && row.original !== null ? row.original : null;
    let byColumn = owner ? cache.get(owner) : undefined;
    let pieces = byColumn?.get(columnId);
    if (pieces) return pieces;
    pieces = cellSearchPieces(row.getValue(columnId), columnTypes[columnId]);
    if (owner) {
      if (!byColumn) cache.set(owner, (byColumn = new Map()));
      byColumn.set(columnId, pieces);
    }
    return pieces;
  };
  const filter = (row: SearchRow, columnId: string, query: string) => {
    if (query === "") return true;
    return piecesOf(row, columnId).some((piece) => piece.includes(query));
  };
  return Object.assign(filter, {
    resolveFilterValue: (value: unknown) => searchQuery(value),
  });
}

/**
 * The columns that take part in the search: those whose first non-empty
 * value, over all records, is a text or a number.
 */
export function searchableColumns(
  records: readonly unknown[],
  columns: readonly { id: string; read: (record: unknown) => unknown }[],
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
