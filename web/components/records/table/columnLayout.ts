// Which columns a records table shows, in which order, at which width and
// with which type. A table always reads: expand, select, the data columns,
// docs, actions.

import type { ColumnMeta } from "@/lib/types";
import { columnKey, type RecordColumn, type TableRecord } from "./types";

export const SELECT_COLUMN = "select";
export const EXPAND_COLUMN = "expand";
export const DOCS_COLUMN = "docs";
export const ACTIONS_COLUMN = "actions";

/** The columns that are not data: no filter, and a fixed place in the order. */
export const SPECIAL_COLUMNS: ReadonlySet<string> = new Set([SELECT_COLUMN, EXPAND_COLUMN, DOCS_COLUMN, ACTIONS_COLUMN]);

/** Puts expand and select first and docs and actions last, keeping the data columns' order. */
export function normalizeColumnOrder(order: readonly string[]): string[] {
  const data = order.filter((id) => !SPECIAL_COLUMNS.has(id));
  const has = (id: string) => order.includes(id);
  return [
    ...(has(EXPAND_COLUMN) ? [EXPAND_COLUMN] : []),
    ...(has(SELECT_COLUMN) ? [SELECT_COLUMN] : []),
    ...data,
    ...(has(DOCS_COLUMN) ? [DOCS_COLUMN] : []),
    ...(has(ACTIONS_COLUMN) ? [ACTIONS_COLUMN] : []),
  ];
}

export interface InitialOrderInput {
  /** The order of the starting preferences, if any. */
  preferred?: readonly string[] | null;
  /** The ids of the page's column definitions, in order. */
  columnIds: readonly string[];
  allowedColumns?: readonly string[] | null;
  selection: boolean;
}

/** The order a table starts with. */
export function initialColumnOrder({ preferred, columnIds, allowedColumns, selection }: InitialOrderInput): string[] {
  if (preferred && preferred.length > 0) return normalizeColumnOrder(preferred);
  let ids = [...columnIds];
  if (allowedColumns) ids = ids.filter((id) => id === SELECT_COLUMN || id === DOCS_COLUMN || allowedColumns.includes(id));
  if (!ids.includes(DOCS_COLUMN)) ids.push(DOCS_COLUMN);
  if (selection && !ids.includes(SELECT_COLUMN)) ids.unshift(SELECT_COLUMN);
  if (!ids.includes(ACTIONS_COLUMN)) ids.push(ACTIONS_COLUMN);
  return normalizeColumnOrder(ids);
}

/**
 * The order after the set of columns changed: the entries that still exist,
 * then the new ids, normalised. An unchanged result is the previous array.
 */
export function mergeColumnOrder<Order extends readonly string[]>(
  previous: Order,
  columnIds: readonly string[],
): Order | string[] {
  const present = new Set(columnIds);
  const kept = previous.filter((id) => present.has(id));
  const added = columnIds.filter((id) => !kept.includes(id));
  const next = normalizeColumnOrder([...kept, ...added]);
  return next.length === previous.length && next.every((id, index) => id === previous[index]) ? previous : next;
}

/** The pixel width of a column when the preferences give none. */
export function defaultColumnWidth(id: string, type: ColumnMeta["type"] | undefined): number {
  const key = id.toLowerCase();
  if (key === "slno" || key === "sl.no") return 60;
  if (type === "date" || key.includes("date")) return 130;
  if (type === "number" || key.includes("amount")) return 120;
  if (key === SELECT_COLUMN) return 40;
  if (key === DOCS_COLUMN) return 200;
  return 150;
}

/** The types a table starts with: the preferences', else each column's own. */
export function initialColumnTypes<T extends TableRecord>(
  preferred: Record<string, ColumnMeta> | null | undefined,
  columns: readonly RecordColumn<T>[],
): Record<string, ColumnMeta> {
  if (preferred && Object.keys(preferred).length > 0) return { ...preferred };
  const types: Record<string, ColumnMeta> = {};
  for (const column of columns) {
    const id = columnKey(column);
    if (id === SELECT_COLUMN) types[id] = { type: "checkbox" };
    else if (id === DOCS_COLUMN) types[id] = { type: "docs" };
    else if (column.meta) types[id] = { type: column.meta.type, ...(column.meta.format ? { format: column.meta.format } : {}) };
    else types[id] = { type: "text" };
  }
  return types;
}

/** The type in effect: the column types' entry, else the definition's meta, else text. */
export function columnTypeInEffect(
  id: string,
  columnTypes: Record<string, ColumnMeta>,
  meta: ColumnMeta | undefined,
): ColumnMeta {
  return columnTypes[id] ?? (meta ? { type: meta.type, ...(meta.format ? { format: meta.format } : {}) } : { type: "text" });
}

/**
 * The page's definitions that are shown, docs last: all of them without
 * `allowedColumns`, else those that are select, docs or allowed.
 */
export function shownDataColumns<T extends TableRecord>(
  columns: readonly RecordColumn<T>[],
  allowedColumns: readonly string[] | null | undefined,
): RecordColumn<T>[] {
  const kept = allowedColumns
    ? columns.filter((column) => {
        const key = columnKey(column);
        return key === SELECT_COLUMN || key === DOCS_COLUMN || allowedColumns.includes(key);
      })
    : [...columns];
  const docs = kept.filter((column) => columnKey(column) === DOCS_COLUMN);
  return [...kept.filter((column) => columnKey(column) !== DOCS_COLUMN), ...docs];
}

/** Objects with their keys in order, so that equal values read alike whatever order their keys were set in. */
function withSortedKeys(_key: string, value: unknown): unknown {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return value;
  return Object.fromEntries(Object.entries(value).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

/**
 * What the user chose of a table's layout, as text equal for equal choices:
 * the column order without the select column, which comes and goes with the
 * delete right (none while the connection is down) and always stands first,
 * the widths and the types, whatever order their keys were set in.
 */
export function chosenLayout(
  columnOrder: readonly string[],
  columnSizing: Readonly<Record<string, number>>,
  columnTypes: Readonly<Record<string, ColumnMeta>>,
): string {
  const order = columnOrder.filter((id) => id !== SELECT_COLUMN);
  return JSON.stringify({ order, widths: columnSizing, types: columnTypes }, withSortedKeys);
}
