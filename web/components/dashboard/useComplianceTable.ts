"use client";

// The engine of one documents compliance table: its columns (data columns
// with value filters and sorting, then a column per document type), the
// search over the cells as shown, and every passing row in order (no pages;
// the table draws only those in view).

import { useTable, type SortingState } from "@tanstack/react-table";
import { useRef, useState } from "react";
import { columnValuesFilterFn } from "@/components/records/header/columnValuesFilter";
import { recordTableFeatures, type RecordColumnDef } from "@/components/records/table/engine";
import type { RecordColumn, TableRecord } from "@/components/records/table/types";
import { searchColumnDef } from "@/components/records/table/useColumnLayout";
import { useSearchHighlight } from "@/components/records/toolbar/useSearchHighlight";
import { useTableSearch } from "@/components/records/toolbar/useTableSearch";
import {
  COMPLIANCE_COLUMNS,
  DOCUMENT_COLUMN_MIN_WIDTH,
  DOCUMENT_COLUMN_WIDTH,
  complianceColumnTypes,
  complianceDateTime,
  complianceFilterValue,
  documentColumnId,
  documentTypesOf,
  type ComplianceColumn,
} from "@/lib/dashboard/compliance";
import type { DashboardKind, DashboardRecord } from "@/lib/dashboard/dashboardData";

const runAtOnce = (change: () => void) => change();

const compareNumbers = (a: number, b: number) => (a === b ? 0 : a < b ? -1 : 1);

function dataColumnDef(column: ComplianceColumn): RecordColumnDef<TableRecord> {
  return {
    id: column.id,
    header: column.label,
    accessorFn: (record) => complianceFilterValue(column, record),
    size: column.width,
    minSize: 50,
    filterFn: columnValuesFilterFn,
    sortFn:
      column.kind === "date"
        ? (a, b) => compareNumbers(complianceDateTime(a.original, column.id), complianceDateTime(b.original, column.id))
        : column.kind === "number"
          ? "basic"
          : "alphanumeric",
    meta: { type: column.kind },
  };
}

function documentColumnDef(type: string): RecordColumnDef<TableRecord> {
  return {
    id: documentColumnId(type),
    header: type,
    size: DOCUMENT_COLUMN_WIDTH,
    minSize: DOCUMENT_COLUMN_MIN_WIDTH,
    enableSorting: false,
    enableColumnFilter: false,
    enableResizing: false,
    meta: { type: "docs" },
  };
}

/** The columns of each kind, built once. */
const ENGINE_COLUMNS: Readonly<Record<DashboardKind, RecordColumnDef<TableRecord>[]>> = {
  payments: engineColumns("payments"),
  receipts: engineColumns("receipts"),
  deposits: engineColumns("deposits"),
};

function engineColumns(kind: DashboardKind): RecordColumnDef<TableRecord>[] {
  return [
    ...COMPLIANCE_COLUMNS[kind].map(dataColumnDef),
    ...documentTypesOf(kind).map(documentColumnDef),
    searchColumnDef<TableRecord>(),
  ];
}

/** What the search reads: each data column's stored value, typed by the column's kind. */
function searchParts(kind: DashboardKind) {
  const columns = COMPLIANCE_COLUMNS[kind];
  return {
    dataColumns: columns.map((column): RecordColumn<TableRecord> => ({ id: column.id })),
    readers: new Map(columns.map((column) => [column.id, (record: TableRecord) => record[column.id]])),
    types: complianceColumnTypes(kind),
  };
}

const SEARCH_PARTS: Readonly<Record<DashboardKind, ReturnType<typeof searchParts>>> = {
  payments: searchParts("payments"),
  receipts: searchParts("receipts"),
  deposits: searchParts("deposits"),
};

const idOf = (record: TableRecord, index: number) =>
  record.id === null || record.id === undefined ? `#${index}` : String(record.id);

export function useComplianceTable(kind: DashboardKind, records: readonly DashboardRecord[]) {
  const data = records as readonly TableRecord[];
  const [sorting, setSorting] = useState<SortingState>([]);
  const parts = SEARCH_PARTS[kind];
  const search = useTableSearch<TableRecord>({
    data,
    dataColumns: parts.dataColumns,
    readers: parts.readers,
    effectiveTypes: parts.types,
    whenEditLeft: runAtOnce,
  });

  const table = useTable({
    features: recordTableFeatures,
    columns: ENGINE_COLUMNS[kind],
    data: data as TableRecord[],
    getRowId: idOf,
    state: { sorting, columnFilters: search.engineFilters },
    onSortingChange: setSorting,
    onColumnFiltersChange: search.setEngineFilters,
    enableMultiSort: true,
  });

  // Every passing row: the table has no pages.
  const rows = table.getPrePaginatedRowModel().rows;
  const bodyRef = useRef<HTMLTableSectionElement | null>(null);
  useSearchHighlight(bodyRef, search.search);

  // The search's own column has no width and no header.
  const headers = (table.getHeaderGroups()[0]?.headers ?? []).filter((header) => header.column.getSize() > 0);
  const narrowed = search.search.trim() !== "" || search.filterValues.size > 0;

  return { table, rows, headers, sorting, search, narrowed, bodyRef };
}
