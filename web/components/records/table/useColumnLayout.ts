"use client";

// The columns of the records table: which are shown and in what order, their
// widths and types in force, how each reads its value, and the engine's
// column definitions built from them.

import type { DragEndEvent } from "@dnd-kit/core";
import { arrayMove } from "@dnd-kit/sortable";
import { functionalUpdate, type ColumnSizingState, type Updater } from "@tanstack/react-table";
import { useCallback, useMemo, useState } from "react";
import type { ColumnMeta } from "@/lib/types";
import { columnValuesFilterFn, flagValuesFilterFn } from "../header/columnValuesFilter";
import { DEFAULT_MIN_COLUMN_WIDTH } from "../header/DraggableColumnHeader";
import type { RowSearch } from "../toolbar/globalFilter";
import {
  ACTIONS_COLUMN,
  DOCS_COLUMN,
  SELECT_COLUMN,
  columnTypeInEffect,
  defaultColumnWidth,
  initialColumnOrder,
  initialColumnTypes,
  mergeColumnOrder,
  normalizeColumnOrder,
  shownDataColumns,
} from "./columnLayout";
import { SEARCH_COLUMN, type RecordColumnDef } from "./engine";
import { useOverlayScrollbarWidth } from "./overlayScrollbar";
import { columnKey, type DataTableProps, type RecordColumn, type TableRecord } from "./types";

/** What a token of the table search holds: the query and the row test it runs. */
export interface SearchToken {
  query: string;
  matches: RowSearch;
}

/** The hidden column that carries the search as its filter. */
export function searchColumnDef<T extends TableRecord>(): RecordColumnDef<T> {
  return {
    id: SEARCH_COLUMN,
    size: 0,
    minSize: 0,
    maxSize: 0,
    enableResizing: false,
    enableSorting: false,
    filterFn: (row, _id, token: SearchToken) => token.matches(row, token.query),
  };
}

/** Widths from the column definitions, else by id and type. */
function defaultSizing<T extends TableRecord>(
  columns: readonly RecordColumn<T>[],
  types: Record<string, ColumnMeta>,
): ColumnSizingState {
  const sizing: ColumnSizingState = {};
  for (const column of columns) {
    const id = columnKey(column);
    const width = column.size ?? defaultColumnWidth(id, types[id]?.type ?? column.meta?.type);
    sizing[id] = Math.min(
      Math.max(width, column.minSize ?? DEFAULT_MIN_COLUMN_WIDTH),
      column.maxSize ?? Number.POSITIVE_INFINITY,
    );
  }
  return sizing;
}

/** The documents column a page gets when it defines none. */
function docsColumn<T extends TableRecord>(): RecordColumn<T> {
  return { id: DOCS_COLUMN, header: "Docs", size: 200, minSize: 200, maxSize: 300, meta: { type: "docs" } };
}

export interface ColumnLayoutOptions<T extends TableRecord> extends Pick<
  DataTableProps<T>,
  "columns" | "allowedColumns" | "getDocuments" | "initialPreferences"
> {
  /** Whether the select column is offered. */
  selection: boolean;
}

export function useColumnLayout<T extends TableRecord>({
  columns,
  allowedColumns,
  getDocuments,
  initialPreferences,
  selection,
}: ColumnLayoutOptions<T>) {
  const dataColumns = useMemo(() => {
    const withDocs = columns.some((column) => columnKey(column) === DOCS_COLUMN) ? columns : [...columns, docsColumn<T>()];
    return shownDataColumns(withDocs, allowedColumns ?? null);
  }, [columns, allowedColumns]);

  const columnIds = useMemo(
    () => [...(selection ? [SELECT_COLUMN] : []), ...dataColumns.map(columnKey), ACTIONS_COLUMN],
    [selection, dataColumns],
  );

  const [columnTypes, setColumnTypes] = useState<Record<string, ColumnMeta>>(() =>
    initialColumnTypes(initialPreferences?.columnTypes, dataColumns),
  );
  const [columnSizing, setColumnSizing] = useState<ColumnSizingState>(() =>
    initialPreferences?.columnSizing && Object.keys(initialPreferences.columnSizing).length > 0
      ? { ...initialPreferences.columnSizing }
      : defaultSizing(dataColumns, columnTypes),
  );
  const [orderState, setOrderState] = useState<string[]>(() =>
    initialColumnOrder({
      preferred: initialPreferences?.columnOrder,
      columnIds: dataColumns.map(columnKey),
      allowedColumns: allowedColumns ?? null,
      selection,
    }),
  );
  // The order keeps up with the set of columns (selection offered later, columns allowed).
  // The merged order is taken into the state at once, so a drag or the engine starts from it.
  const columnOrder = useMemo(() => mergeColumnOrder(orderState, columnIds), [orderState, columnIds]);
  if (columnOrder !== orderState) setOrderState(columnOrder);

  const effectiveTypes = useMemo(() => {
    const types: Record<string, ColumnMeta> = {};
    for (const column of dataColumns)
      types[columnKey(column)] = columnTypeInEffect(columnKey(column), columnTypes, column.meta);
    types[SELECT_COLUMN] = { type: "checkbox" };
    return types;
  }, [dataColumns, columnTypes]);

  const readers = useMemo(() => {
    const read = new Map<string, (record: T) => unknown>();
    for (const column of dataColumns) {
      const id = columnKey(column);
      if (id === DOCS_COLUMN) read.set(id, (record) => (getDocuments ? getDocuments(record) : record.documents));
      else if (column.accessorKey) {
        const key = column.accessorKey;
        read.set(id, (record) => record[key]);
      } else read.set(id, () => undefined);
    }
    return read;
  }, [dataColumns, getDocuments]);

  const overlayScrollbar = useOverlayScrollbarWidth();
  const engineColumns = useMemo(() => {
    const defs: RecordColumnDef<T>[] = [];
    if (selection)
      defs.push({ id: SELECT_COLUMN, size: 40, minSize: 40, maxSize: 40, enableResizing: false, enableSorting: false });
    for (const column of dataColumns) {
      const id = columnKey(column);
      const docs = id === DOCS_COLUMN;
      // A column with nothing to read is a display column: no accessor.
      const read = column.accessorKey || docs ? readers.get(id) : undefined;
      defs.push({
        id,
        header: column.header ?? id,
        ...(read && { accessorFn: read }),
        size: column.size,
        minSize: column.minSize ?? DEFAULT_MIN_COLUMN_WIDTH,
        maxSize: column.maxSize,
        filterFn: column.filterFn ?? (effectiveTypes[id]?.type === "checkbox" ? flagValuesFilterFn : columnValuesFilterFn),
        sortFn: column.sortFn ?? "auto",
        enableSorting: !docs,
        meta: column.meta,
      });
    }
    // Wider by the strip an overlay scrollbar covers at the table's right edge, which the cells leave empty (table.css).
    defs.push({
      id: ACTIONS_COLUMN,
      size: 60 + overlayScrollbar,
      minSize: 40 + overlayScrollbar,
      maxSize: 80 + overlayScrollbar,
      enableResizing: false,
      enableSorting: false,
    });
    defs.push(searchColumnDef<T>());
    return defs;
  }, [selection, dataColumns, readers, effectiveTypes, overlayScrollbar]);

  const normalizeOrder = useCallback((updater: Updater<string[]>) => {
    setOrderState((previous) => normalizeColumnOrder(functionalUpdate(updater, [...previous])));
  }, []);

  const onDragEnd = useCallback(({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    setOrderState((previous) => {
      const from = previous.indexOf(String(active.id));
      const to = previous.indexOf(String(over.id));
      if (from < 0 || to < 0) return previous;
      return normalizeColumnOrder(arrayMove([...previous], from, to));
    });
  }, []);

  // One stable callback per column, so the header cells are drawn again only when their own state changes.
  const typeChangers = useMemo(() => {
    const changers = new Map<string, (meta: ColumnMeta) => void>();
    for (const column of dataColumns) {
      const id = columnKey(column);
      changers.set(id, (meta) => setColumnTypes((previous) => ({ ...previous, [id]: meta })));
    }
    return changers;
  }, [dataColumns]);

  return {
    overlayScrollbar,
    dataColumns,
    columnTypes,
    columnSizing,
    setColumnSizing,
    columnOrder,
    normalizeOrder,
    onDragEnd,
    typeChangers,
    effectiveTypes,
    readers,
    engineColumns,
  };
}
