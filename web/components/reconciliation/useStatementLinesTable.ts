"use client";

// The statement lines table's state and its engine: the month, sorting,
// column filters and search, the pages fitted to the height, the status
// pills and the lines of the current page with the rows between them.

import { useTable, type SortingState } from "@tanstack/react-table";
import { useCallback, useMemo, useRef, useState } from "react";
import { recordTableFeatures } from "@/components/records/table/engine";
import { bodyHeight, measuredHeight } from "@/components/records/table/pageArithmetic";
import { useTableMeasures, type TableMeasures } from "@/components/records/table/useAutoPageSize";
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
  pageHolding,
  pageStarts,
  statusCounts,
  statusFilterAfterPill,
  type LineRecord,
  type PageSpace,
} from "@/lib/reconciliation/statementLines";
import type { ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";
import type { LineCellLayout } from "./StatementLinesBody";
import { COLUMN_TYPES, SEARCH_COLUMNS, SEARCH_READERS, useLineColumns } from "./useLineColumns";

/** Until the table is measured, pages of 25 lines. */
const INITIAL_SPACE: PageSpace = { available: 25, lineHeight: 1, spacerHeight: 0 };

/** The height of a month divider or gap row (`h-7`), used until one is drawn. */
const SPACER_ROW_HEIGHT = 28;

/** The room for the body rows and the heights of its rows, as the table is laid out. */
function measuredSpace({ container, containerHeight, headerHeight, rowHeight }: TableMeasures): PageSpace {
  const spacer = container.querySelector<HTMLElement>("tbody tr[data-divider], tbody tr[data-gap]");
  return {
    available: bodyHeight(containerHeight, headerHeight),
    lineHeight: measuredHeight(rowHeight),
    spacerHeight: spacer && spacer.offsetHeight > 0 ? spacer.offsetHeight : SPACER_ROW_HEIGHT,
  };
}

const sameSpace = (a: PageSpace, b: PageSpace) =>
  a.available === b.available && a.lineHeight === b.lineHeight && a.spacerHeight === b.spacerHeight;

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
  // The page shown is the one holding this line (its position among the filtered and sorted lines),
  // so that a resize keeps the first line of the page in view.
  const [firstLine, setFirstLine] = useState(0);
  const [space, setSpace] = useState<PageSpace>(INITIAL_SPACE);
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
      columnSizing: columns.columnSizing,
      columnOrder: columns.columnOrder,
    },
    onSortingChange: setSorting,
    onColumnFiltersChange: search.setEngineFilters,
    onColumnSizingChange: columns.setColumnSizing,
    onColumnOrderChange: columns.setColumnOrder,
    autoResetPageIndex: false,
    enableMultiSort: true,
    columnResizeMode: "onChange",
  });

  const filteredCount = table.getFilteredRowModel().rows.length;
  const sortedRows = table.getPrePaginatedRowModel().rows;
  const gapRows = gapRowsShown(sorting, search.filterValues.size, search.search);
  const dividers = month === ALL_MONTHS;
  // Each page takes the lines that fit with the rows drawn between them.
  const starts = useMemo(
    () =>
      pageStarts(
        sortedRows.map((row) => row.original),
        { gapRows, dividers, missing },
        space,
      ),
    [sortedRows, gapRows, dividers, missing, space],
  );
  // Fewer lines than before the page shown: the last page.
  const lastStart = starts.at(-1) ?? 0;
  if (firstLine >= sortedRows.length && firstLine !== lastStart) setFirstLine(lastStart);
  const pageIndex = pageHolding(starts, firstLine);
  const setPageIndex = useCallback((index: number) => setFirstLine(starts[index] ?? 0), [starts]);
  const pageRows = sortedRows.slice(starts[pageIndex] ?? 0, starts[pageIndex + 1] ?? sortedRows.length);
  // A page holds a few dozen lines: its rows between lines are worked out at every drawing.
  const items = drawnItems(
    pageRows.map((row) => row.original),
    { gapRows, dividers, missing },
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

  const { containerRef, headerRef, rowRef } = useTableMeasures(
    useCallback((measures: TableMeasures) => {
      const next = measuredSpace(measures);
      setSpace((previous) => (sameSpace(previous, next) ? previous : next));
    }, []),
  );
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
    pageIndex,
    pageCount: starts.length,
    setPageIndex,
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
