// The table engine as the records table uses it: the features it turns on,
// and the engine's own column, header and column-definition types for them,
// with the column meta typed as the records' `ColumnMeta`.

import {
  columnFacetingFeature,
  columnFilteringFeature,
  columnOrderingFeature,
  columnResizingFeature,
  columnSizingFeature,
  createFacetedRowModel,
  createFacetedUniqueValues,
  createFilteredRowModel,
  createPaginatedRowModel,
  createSortedRowModel,
  rowPaginationFeature,
  rowSelectionFeature,
  rowSortingFeature,
  sortFn_alphanumeric,
  sortFn_basic,
  sortFn_datetime,
  tableFeatures,
  type Column,
  type ColumnDef,
  type Header,
} from "@tanstack/react-table";
import type { ColumnMeta } from "@/lib/types";
import type { TableRecord } from "./types";

export const recordTableFeatures = tableFeatures({
  columnFilteringFeature,
  filteredRowModel: createFilteredRowModel(),
  columnFacetingFeature,
  facetedRowModel: createFacetedRowModel(),
  facetedUniqueValues: createFacetedUniqueValues(),
  rowSortingFeature,
  sortedRowModel: createSortedRowModel(),
  sortFns: { alphanumeric: sortFn_alphanumeric, datetime: sortFn_datetime, basic: sortFn_basic },
  rowPaginationFeature,
  paginatedRowModel: createPaginatedRowModel(),
  rowSelectionFeature,
  columnOrderingFeature,
  columnSizingFeature,
  columnResizingFeature,
  // Type only: what `columnDef.meta` holds.
  columnMeta: {} as ColumnMeta,
});

export type RecordTableFeatures = typeof recordTableFeatures;
export type RecordColumnDef<T extends TableRecord = TableRecord> = ColumnDef<RecordTableFeatures, T, unknown>;
export type RecordTableColumn<T extends TableRecord = TableRecord> = Column<RecordTableFeatures, T, unknown>;
export type RecordTableHeader<T extends TableRecord = TableRecord> = Header<RecordTableFeatures, T, unknown>;

/** The hidden column whose filter is the table search. */
export const SEARCH_COLUMN = "__search";

/** A record's row id: its `id`, else its position. */
export function rowIdOf(record: TableRecord, index: number): string {
  return record.id === null || record.id === undefined ? String(index) : String(record.id);
}

/** Which row ids the records hold. */
export interface RowIds {
  has(id: string): boolean;
}

/**
 * The row ids of `data`, gathered at the first question rather than at once:
 * a year's records are drawn without anyone asking (nothing ticked, no record
 * to focus), and gathering 10,000 ids on each new list would hold the render
 * that builds the table.
 */
export function rowIdsOf(data: readonly TableRecord[]): RowIds {
  let ids: Set<string> | null = null;
  return {
    has(id) {
      ids ??= new Set(data.map((record, index) => rowIdOf(record, index)));
      return ids.has(id);
    },
  };
}
