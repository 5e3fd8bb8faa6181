"use client";

// The statement lines table's state and its engine: the month, sorting,
// column filters and search, the page fitted to the height, the status
// pills and the lines of the current page with the rows between them.

import { useTable, type PaginationState, type SortingState } from "@tanstack/react-table";
import { useCallback, useMemo, useRef, useState } from "react";
import { recordTableFeatures } from "@/components/records/table/engine";
import { clampPageIndex } from "@/components/records/table/pageArithmetic";
import { useAutoPageSize } from "@/components/records/table/useAutoPageSize";
import { useSearchHighlight } from "@/components/records/toolbar/useSearchHighlight";
import { useTableSearch } from "@/components/records/toolbar/useTableSearch";
import { missingDays, statementPeriods, type LineStatus } from "@/lib/reconciliation/reconciliationRules";
import {
  ALL_MONTHS,
  INITIAL_LINE_SORTING,
  LINE_COLUMN_IDS,
  drawnItems,
  gapRowsShown,
  lineRecords,
  linesOfMonth,
  monthInForce,
  monthOptions,
  statusCounts,
  statusFilterAfterPill,
  type LineRecord,
} from "@/lib/reconciliation/statementLines";
import type { ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";
import type { LineCellLayout } from "./StatementLinesBody";
import { COLUMN_TYPES, SEARCH_COLUMNS, SEARCH_READERS, useLineColumns } from "./useLineColumns";

/** The page size before the table is measured. */
const INITIAL_PAGE_SIZE = 25;

const runAtOnce = (change: () => void) => change();

const LINE_IDS: ReadonlySet<string> = new Set(LINE_COLUMN_IDS);

export function useStatementLinesTable(
  rows: readonly StatementRow[],
  imports: readonly StatementImport[],
  preview: ReconciliationPreview | null,
) {
  const [chosenMonth, setMonth] = useState(ALL_MONTHS);
  const months = useMemo(() => monthOptions(rows), [rows]);
  const month = monthInForce(chosenMonth, months);
  if (month !== chosenMonth) setMonth(month);

  const records = useMemo(() => lineRecords(rows, preview), [rows, preview]);
  const monthLines = useMemo(() => linesOfMonth(records, month), [records, month]);

  const missing = useMemo(
    () =>
      missingDays(
        statementPeriods(
          imports,
          rows.map((row) => row.statement),
        ),
      ),
    [imports, rows],
  );
  const missingCount = month === ALL_MONTHS ? missing.length : missing.filter((day) => day.startsWith(`${month}-`)).length;

  const columns = useLineColumns();
  const [sorting, setSorting] = useState<SortingState>(INITIAL_LINE_SORTING);
  const [pagination, setPagination] = useState<PaginationState>({ pageIndex: 0, pageSize: INITIAL_PAGE_SIZE });
  const search = useTableSearch<LineRecord>({
    data: monthLines,
    dataColumns: SEARCH_COLUMNS,
    readers: SEARCH_READERS,
    effectiveTypes: COLUMN_TYPES,
    whenEditLeft: runAtOnce,
  });

  const table = useTable({
    features: recordTableFeatures,
    columns: columns.engineColumns,
    data: monthLines as LineRecord[],
    getRowId: (record: LineRecord) => record.id,
    state: {
      sorting,
      columnFilters: search.engineFilters,
      pagination,
      columnSizing: columns.columnSizing,
      columnOrder: columns.columnOrder,
    },
    onSortingChange: setSorting,
    onColumnFiltersChange: search.setEngineFilters,
    onPaginationChange: setPagination,
    onColumnSizingChange: columns.setColumnSizing,
    onColumnOrderChange: columns.setColumnOrder,
    autoResetPageIndex: false,
    enableMultiSort: true,
    columnResizeMode: "onChange",
  });

  const filteredCount = table.getFilteredRowModel().rows.length;
  const clampedIndex = clampPageIndex(pagination.pageIndex, filteredCount, pagination.pageSize);
  if (clampedIndex !== pagination.pageIndex) setPagination((previous) => ({ ...previous, pageIndex: clampedIndex }));
  const pageRows = table.getRowModel().rows;

  const gapRows = gapRowsShown(sorting, search.filterValues.size, search.search);
  // A page holds a few dozen lines: its rows between lines are worked out at every drawing.
  const items = drawnItems(
    pageRows.map((row) => row.original),
    { gapRows, dividers: month === ALL_MONTHS, missing },
  );

  const layoutKey = JSON.stringify(
    table
      .getAllLeafColumns()
      .filter((column) => LINE_IDS.has(column.id))
      .map((column): LineCellLayout => [column.id, column.getSize()]),
  );
  const cells = useMemo(() => JSON.parse(layoutKey) as LineCellLayout[], [layoutKey]);

  const statusColumn = table.getColumn("status");
  const statusFilter = search.filterValues.get("status");
  const togglePill = useCallback(
    (status: LineStatus) => statusColumn?.setFilterValue(statusFilterAfterPill(statusFilter, status)),
    [statusColumn, statusFilter],
  );
  const counts = useMemo(() => statusCounts(monthLines), [monthLines]);

  const { containerRef, headerRef, rowRef } = useAutoPageSize(setPagination);
  const bodyRef = useRef<HTMLTableSectionElement | null>(null);
  useSearchHighlight(bodyRef, search.search);

  return {
    table,
    columns,
    sorting,
    search,
    month,
    months,
    setMonth,
    monthLines,
    missingCount,
    filteredCount,
    pageRows,
    pagination,
    setPagination,
    gapRows,
    items,
    cells,
    counts,
    statusFilter,
    togglePill,
    containerRef,
    headerRef,
    rowRef,
    bodyRef,
  };
}
