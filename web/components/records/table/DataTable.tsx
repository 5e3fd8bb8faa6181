"use client";

import "./table.css";
import { useTable, type PaginationState, type SortingState, type Updater } from "@tanstack/react-table";
import { useCallback, useMemo, useRef, useState, type CSSProperties } from "react";
import type { DocumentConfig } from "@/lib/types";
import { DataTableHeader } from "../header/DataTableHeader";
import type { RowAlert } from "../rules/rowAlerts";
import { DataTableToolbar } from "../toolbar/DataTableToolbar";
import { SelectionActionBar } from "../toolbar/SelectionActionBar";
import { useSearchHighlight } from "../toolbar/useSearchHighlight";
import { useTableSearch } from "../toolbar/useTableSearch";
import { BulkDelete } from "./BulkDelete";
import { DataTableBody } from "./DataTableBody";
import { KeptRowOffer } from "./KeptRowOffer";
import { NoRowsNotice } from "./EmptyState";
import { recordTableFeatures, rowIdOf } from "./engine";
import { clampPageIndex } from "./pageArithmetic";
import { RecordHistoryDialog, useRowMenu } from "./rowHistory";
import type { DataTableProps, TableRecord } from "./types";
import { useColumnLayout } from "./useColumnLayout";
import { DeleteRightContext } from "./deleteRight";
import { useDeletePermission } from "./useDeletePermission";
import { useDrawnColumns } from "./useDrawnColumns";
import { usePageSelection, useRowSelection } from "./useRowSelection";
import { useRecordFocus } from "./useRecordFocus";
import { useRowAlertTooltip } from "./useRowAlertTooltip";
import { useRowEditing } from "./useRowEditing";
import { useTablePreferences } from "./useTablePreferences";
import { useTableScroller } from "./useTableScroller";

const NO_PENDING: ReadonlySet<string> = new Set();
const NO_CONFIGS: DocumentConfig[] = [];

function lookupAlert(alerts: DataTableProps["rowAlerts"], id: string): RowAlert | undefined {
  if (!alerts) return undefined;
  if (typeof alerts === "function") return alerts(id);
  if (alerts instanceof Map) return alerts.get(id);
  return (alerts as Readonly<Record<string, RowAlert>>)[id];
}

/**
 * The one table of the records pages: typed cells, the page's row form for
 * adding and editing, sorting, resizing and reordering of columns, search and
 * per-column filters, pagination fitted to the height, selection with batch
 * delete, row alerts, and focusing a record on request. The page owns the
 * records and the server commands; the table owns how they are shown.
 */
export function DataTable<T extends TableRecord>({
  columns,
  data,
  inlineAddRow: RowForm,
  getDocuments,
  tableId,
  onUpdate,
  entityType,
  allowedColumns,
  customActions,
  initialPreferences,
  initialDocumentConfigs,
  pageConfig,
  requiredFields,
  pendingIds,
  enableRowSelection = false,
  onBatchDelete,
  rowAlerts,
}: DataTableProps<T>) {
  const canDelete = useDeletePermission(entityType);
  const selection = enableRowSelection && canDelete;
  const documentConfigs = initialDocumentConfigs ?? NO_CONFIGS;
  const layout = useColumnLayout({ columns, allowedColumns, getDocuments, initialPreferences, selection });

  // ---- rows and search: a change of page, search, filter or sort lets the edited row save or ask first.
  const picked = useRowSelection(selection, data);
  const { editing, addRows, editCell, closeEdit, whenEditLeft, openAdd, closeAdd, addCreated } = useRowEditing<T>(
    picked.dataIds,
  );
  const adding = addRows.length > 0;
  const [sorting, setSorting] = useState<SortingState>(() => initialPreferences?.sorting ?? []);
  const [pagination, setPagination] = useState<PaginationState>({ pageIndex: 0, pageSize: 10 });
  const search = useTableSearch({ data, whenEditLeft, ...layout });
  const changeSorting = useCallback(
    (updater: Updater<SortingState>) => whenEditLeft(() => setSorting(updater)),
    [whenEditLeft],
  );

  const table = useTable({
    features: recordTableFeatures,
    columns: layout.engineColumns,
    data,
    getRowId: rowIdOf,
    state: {
      sorting,
      columnFilters: search.engineFilters,
      pagination,
      rowSelection: picked.rowSelection,
      columnSizing: layout.columnSizing,
      columnOrder: layout.columnOrder,
    },
    onSortingChange: changeSorting,
    onColumnFiltersChange: search.setEngineFilters,
    onPaginationChange: setPagination,
    onRowSelectionChange: picked.setRowSelection,
    onColumnSizingChange: layout.setColumnSizing,
    onColumnOrderChange: layout.normalizeOrder,
    autoResetPageIndex: false,
    enableMultiSort: true,
    columnResizeMode: "onChange",
  });

  const filteredCount = table.getFilteredRowModel().rows.length;
  const pageRows = table.getRowModel().rows;

  // The page index is brought back into range when filters shrink the rows, before anything is drawn of it.
  const clampedIndex = clampPageIndex(pagination.pageIndex, filteredCount, pagination.pageSize);
  if (clampedIndex !== pagination.pageIndex) setPagination((previous) => ({ ...previous, pageIndex: clampedIndex }));

  const selectAll = usePageSelection(
    picked.rowSelection,
    picked.setRowSelection,
    pageRows.map((row) => row.id),
  );
  const rowMenu = useRowMenu(customActions);
  const focus = useRecordFocus({ table, data, dataIds: picked.dataIds, pageSize: pagination.pageSize, setPagination });
  useTablePreferences(tableId, layout.columnOrder, layout.columnSizing, layout.columnTypes);
  const { setContainer, headerRef, rowRef } = useTableScroller(focus.container, setPagination);
  const body = useRef<HTMLTableSectionElement | null>(null);
  useSearchHighlight(body, search.search);
  const alertOf = useCallback((rowId: string) => lookupAlert(rowAlerts, rowId), [rowAlerts]);
  const tooltip = useRowAlertTooltip(alertOf);

  const drawn = useDrawnColumns({
    leafColumns: table.getAllLeafColumns(),
    headers: table.getHeaderGroups()[0]?.headers,
    ...layout,
  });
  const resizingColumn = table.state.columnResizing?.isResizingColumn;
  const pending = useMemo(
    () => (pendingIds instanceof Set ? pendingIds : pendingIds ? new Set(pendingIds) : NO_PENDING),
    [pendingIds],
  );
  const formContext = {
    columns: drawn.formColumns,
    columnTypes: layout.effectiveTypes,
    documentConfigs,
    pageConfig,
    requiredFields,
  };
  const showEmpty = !adding && (data.length === 0 || filteredCount === 0);
  const { selectedIds, rowSelection } = picked;

  return (
    <DeleteRightContext.Provider value={canDelete}>
      <div className="flex h-full min-h-0 flex-col gap-2" data-table-id={tableId}>
        <DataTableToolbar
          tableId={tableId}
          records={data}
          search={search.search}
          onSearchChange={search.changeSearch}
          filteredCount={filteredCount}
          onAdd={RowForm ? openAdd : undefined}
          pageIndex={pagination.pageIndex}
          pageCount={table.getPageCount()}
          selectedCount={selectedIds.length}
          setPageIndex={(index) => whenEditLeft(() => setPagination((previous) => ({ ...previous, pageIndex: index })))}
        />
        {selection && (
          <SelectionActionBar
            count={selectedIds.length}
            onClear={picked.clearSelection}
            onDelete={() => {
              if (selectedIds.length > 0 && onBatchDelete) picked.setBulkOpen(true);
            }}
          />
        )}
        <div
          ref={setContainer}
          data-table-scroll=""
          className="relative min-h-0 flex-1 overflow-auto rounded-md border"
          style={{ "--overlay-scrollbar": `${layout.overlayScrollbar}px` } as CSSProperties}
        >
          <table className="table-fixed border-collapse text-sm" style={{ width: table.getTotalSize() }}>
            <thead ref={headerRef} className="sticky top-0 z-10 bg-background">
              <DataTableHeader
                headers={drawn.headers}
                sortableIds={drawn.sortableIds}
                onDragEnd={layout.onDragEnd}
                labels={drawn.labels}
                types={layout.effectiveTypes}
                typeChangers={layout.typeChangers}
                filterValues={search.filterValues}
                sorting={sorting}
                sizing={layout.columnSizing}
                resizingColumn={resizingColumn}
                selectAll={selectAll.checked}
                onSelectAll={selectAll.togglePage}
              />
            </thead>
            <DataTableBody<T>
              bodyRef={body}
              tooltip={tooltip}
              rows={pageRows}
              columns={drawn.rowColumns}
              rowRef={rowRef}
              RowForm={RowForm}
              formContext={formContext}
              addRows={addRows}
              closeAdd={closeAdd}
              addCreated={addCreated}
              recordOf={(id) => data.find((record, index) => rowIdOf(record, index) === id)}
              editing={editing}
              closeEdit={closeEdit}
              editCell={editCell}
              isSelected={(rowId) => selection && rowSelection[rowId] === true}
              isPending={(rowId) => pending.has(rowId)}
              focusedId={focus.focusedId}
              alertOf={alertOf}
              entityType={entityType}
              onUpdate={onUpdate}
              historyDisabled={editing !== null || adding}
              onToggleSelected={picked.toggleRow}
              renderActions={rowMenu.renderActions}
            />
          </table>
          {showEmpty && (
            <NoRowsNotice noRecords={data.length === 0} search={search.search.trim()} onAdd={RowForm ? openAdd : undefined} />
          )}
        </div>
        {onBatchDelete && (
          <BulkDelete
            open={picked.bulkOpen}
            onOpenChange={picked.setBulkOpen}
            ids={selectedIds}
            onBatchDelete={onBatchDelete}
            onDeleted={picked.clearSelection}
          />
        )}
        <RecordHistoryDialog record={rowMenu.historyRecord} entityType={entityType} onClose={rowMenu.closeHistory} />
        {RowForm && (
          <KeptRowOffer
            entityType={entityType}
            hasRecord={(id) => picked.dataIds.has(id)}
            openAdd={openAdd}
            editRow={editCell}
          />
        )}
      </div>
    </DeleteRightContext.Provider>
  );
}
