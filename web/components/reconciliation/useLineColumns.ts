"use client";

// The statement lines table's columns for the table engine and the search,
// their order and widths (read from and saved to the table preferences),
// and the header drag that reorders them.

import type { DragEndEvent } from "@dnd-kit/core";
import { arrayMove } from "@dnd-kit/sortable";
import type { ColumnSizingState } from "@tanstack/react-table";
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { columnValuesFilterFn } from "@/components/records/header/columnValuesFilter";
import type { RecordColumnDef } from "@/components/records/table/engine";
import type { RecordColumn } from "@/components/records/table/types";
import { searchColumnDef } from "@/components/records/table/useColumnLayout";
import { logger, saveTablePreferences } from "@/lib/api";
import { tablePreferencesQuery } from "@/lib/queries";
import { formatRecoDate } from "@/lib/reconciliation/reconciliationRules";
import {
  LINE_COLUMNS,
  LINE_COLUMN_IDS,
  RECO_TABLE_ID,
  readLineLayout,
  type LineColumn,
  type LineRecord,
} from "@/lib/reconciliation/statementLines";
import type { ColumnMeta } from "@/lib/types";

/** The layout is saved this long after its last change. */
export const LINE_PREFERENCE_SAVE_DELAY_MS = 1000;

const DATE_COLUMNS = new Set(["date", "valueDate", "recoDate"]);
const NUMBER_COLUMNS = new Set(["debit", "credit", "balance"]);

/** What the column filter and the sorting see of a cell: dates as shown, missing amounts as 0, the status label. */
function engineValue(column: LineColumn): (record: LineRecord) => unknown {
  const id = column.id;
  if (id === "status") return (record) => record.statusLabel;
  if (DATE_COLUMNS.has(id)) return (record) => formatRecoDate(record[id]);
  if (NUMBER_COLUMNS.has(id)) return (record) => (record[id] as number | null) ?? 0;
  return (record) => record[id];
}

/** What the search reads of a cell: the stored value, typed by the column's kind. */
function searchValue(column: LineColumn): (record: LineRecord) => unknown {
  return column.id === "status" ? (record) => record.statusLabel : (record) => record[column.id];
}

const byTime = (id: "date" | "valueDate" | "recoDate") => (a: { original: LineRecord }, b: { original: LineRecord }) =>
  a.original.times[id] - b.original.times[id];

const ENGINE_COLUMNS: RecordColumnDef<LineRecord>[] = [
  ...LINE_COLUMNS.map((column): RecordColumnDef<LineRecord> => ({
    id: column.id,
    header: column.header,
    accessorFn: engineValue(column),
    size: column.width,
    minSize: 50,
    filterFn: columnValuesFilterFn,
    sortFn:
      column.id === "date" || column.id === "valueDate" || column.id === "recoDate"
        ? byTime(column.id)
        : NUMBER_COLUMNS.has(column.id)
          ? "basic"
          : "alphanumeric",
    meta: { type: column.kind },
  })),
  searchColumnDef<LineRecord>(),
];

/** The columns as the shared search reads them. */
export const SEARCH_COLUMNS: RecordColumn<LineRecord>[] = LINE_COLUMNS.map((column) => ({ id: column.id }));
export const SEARCH_READERS: ReadonlyMap<string, (record: LineRecord) => unknown> = new Map(
  LINE_COLUMNS.map((column) => [column.id, searchValue(column)]),
);
export const COLUMN_TYPES: Readonly<Record<string, ColumnMeta>> = Object.fromEntries(
  LINE_COLUMNS.map((column) => [column.id, { type: column.kind }]),
);
export const COLUMN_LABELS: ReadonlyMap<string, string> = new Map(LINE_COLUMNS.map((column) => [column.id, column.header]));

const INITIAL_SIZING: ColumnSizingState = Object.fromEntries(LINE_COLUMNS.map((column) => [column.id, column.width]));

/**
 * The saved layout read through the query cache when the table opens and
 * applied once, from the first read since then (a later read, after a
 * reconnection, leaves the columns as they are now); then saved a second
 * after every change (and once after loading).
 */
function useSavedLayout(
  columnOrder: string[],
  columnSizing: ColumnSizingState,
  apply: (order: string[] | null, sizing: ColumnSizingState) => void,
) {
  const read = useQuery(tablePreferencesQuery(RECO_TABLE_ID));
  const [loaded, setLoaded] = useState(false);
  if (!loaded && read.isFetchedAfterMount && !read.isFetching) {
    setLoaded(true);
    if (read.status === "success") {
      const layout = readLineLayout(read.data);
      apply(layout.columnOrder, layout.columnSizing);
    } else if (read.error) logger.error("[Reco] Prefs load failed:", read.error);
  }

  useEffect(() => {
    if (!loaded) return;
    const timer = setTimeout(() => {
      saveTablePreferences(RECO_TABLE_ID, { columnOrder, columnSizing }).catch((error: unknown) =>
        logger.error("[Reco] Prefs save failed:", error),
      );
    }, LINE_PREFERENCE_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [loaded, columnOrder, columnSizing]);
}

export function useLineColumns() {
  const [columnOrder, setColumnOrder] = useState<string[]>(() => [...LINE_COLUMN_IDS]);
  const [columnSizing, setColumnSizing] = useState<ColumnSizingState>(INITIAL_SIZING);

  const apply = useCallback((order: string[] | null, sizing: ColumnSizingState) => {
    if (order) setColumnOrder(order);
    if (Object.keys(sizing).length > 0) setColumnSizing((previous) => ({ ...previous, ...sizing }));
  }, []);
  useSavedLayout(columnOrder, columnSizing, apply);

  const onDragEnd = useCallback(({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    setColumnOrder((previous) => {
      const from = previous.indexOf(String(active.id));
      const to = previous.indexOf(String(over.id));
      return from < 0 || to < 0 ? previous : arrayMove([...previous], from, to);
    });
  }, []);

  return {
    engineColumns: ENGINE_COLUMNS,
    columnOrder,
    setColumnOrder,
    columnSizing,
    setColumnSizing,
    onDragEnd,
  };
}
