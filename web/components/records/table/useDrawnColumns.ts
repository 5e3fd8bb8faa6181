"use client";

// The columns as drawn: the engine's leaf columns in their order and widths,
// turned into what the rows, the row form and the header row read.

import { useMemo } from "react";
import type { ColumnMeta } from "@/lib/types";
import { PLAIN_HEADERS } from "../header/DataTableHeader";
import type { RowColumn } from "./DataTableRow";
import { SEARCH_COLUMN, type RecordTableColumn, type RecordTableHeader } from "./engine";
import { columnKey, type RecordColumn, type RowFormColumn, type TableRecord } from "./types";

/** A drawn column's id and width. */
type DrawnLayout = [id: string, width: number];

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
  const labels = useMemo(
    () => new Map(dataColumns.map((column) => [columnKey(column), column.header ?? columnKey(column)])),
    [dataColumns],
  );
  // The engine hands out new column objects on every render: the drawn columns follow their order and widths alone.
  const layoutKey = JSON.stringify(
    allLeafColumns.filter((column) => column.id !== SEARCH_COLUMN).map((column): DrawnLayout => [column.id, column.getSize()]),
  );
  const rowColumns: RowColumn<T>[] = useMemo(
    () =>
      (JSON.parse(layoutKey) as DrawnLayout[]).map(([id, width]) => ({
        id,
        definition: definitions.get(id),
        width,
        meta: effectiveTypes[id] ?? { type: "text" },
        read: readers.get(id) ?? (() => undefined),
      })),
    [layoutKey, definitions, effectiveTypes, readers],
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
