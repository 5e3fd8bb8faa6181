"use client";

// The columns as drawn: the engine's leaf columns in their order and widths,
// turned into what the rows, the row form and the header row read.

import { useMemo } from "react";
import type { ColumnMeta } from "@/lib/records";
import { PLAIN_HEADERS } from "../header/DataTableHeader";
import type { RowColumn } from "./DataTableRow";
import { SEARCH_COLUMN, type RecordTableColumn, type RecordTableHeader } from "./engine";
import { columnKey, type RecordColumn, type RowFormColumn, type TableRecord } from "./types";

export interface DrawnColumnsOptions<T extends TableRecord> {
  leafColumns: readonly RecordTableColumn<T>[];
  headers: readonly RecordTableHeader<T>[] | undefined;
  dataColumns: readonly RecordColumn<T>[];
  columnOrder: readonly string[];
  effectiveTypes: Readonly<Record<string, ColumnMeta>>;
  readers: ReadonlyMap<string, (record: T) => unknown>;
}

export function useDrawnColumns<T extends TableRecord>({
  leafColumns: allLeafColumns,
  headers: allHeaders,
  dataColumns,
  columnOrder,
  effectiveTypes,
  readers,
}: DrawnColumnsOptions<T>) {
  const definitions = useMemo(() => new Map(dataColumns.map((column) => [columnKey(column), column])), [dataColumns]);
  const labels = useMemo(() => new Map(dataColumns.map((column) => [columnKey(column), column.header ?? columnKey(column)])), [dataColumns]);
  const leafColumns = allLeafColumns.filter((column) => column.id !== SEARCH_COLUMN);
  const rowColumns: RowColumn<T>[] = useMemo(
    () =>
      leafColumns.map((column) => ({
        id: column.id,
        definition: definitions.get(column.id),
        width: column.getSize(),
        meta: effectiveTypes[column.id] ?? { type: "text" },
        read: readers.get(column.id) ?? (() => undefined),
      })),
    // The engine's columns follow the order and sizing state.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [leafColumns.map((column) => `${column.id}:${column.getSize()}`).join("|"), definitions, effectiveTypes, readers],
  );
  const formColumns: RowFormColumn[] = useMemo(
    () =>
      rowColumns.map((column) => ({
        id: column.id,
        header: column.definition?.header ?? "",
        width: column.width,
        meta: column.meta,
      })),
    [rowColumns],
  );
  const headers = useMemo(() => (allHeaders ?? []).filter((header) => header.column.id !== SEARCH_COLUMN), [allHeaders]);
  const sortableIds = useMemo(() => columnOrder.filter((id) => !PLAIN_HEADERS.has(id)), [columnOrder]);
  return { labels, rowColumns, formColumns, headers, sortableIds };
}
