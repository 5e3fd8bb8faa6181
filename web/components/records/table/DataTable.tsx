"use client";

import "./table.css";
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, arrayMove, horizontalListSortingStrategy, sortableKeyboardCoordinates } from "@dnd-kit/sortable";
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
  functionalUpdate,
  rowPaginationFeature,
  rowSelectionFeature,
  rowSortingFeature,
  sortFn_alphanumeric,
  sortFn_basic,
  sortFn_datetime,
  tableFeatures,
  useTable,
  type ColumnFiltersState,
  type ColumnSizingState,
  type PaginationState,
  type RowSelectionState,
  type SortingState,
  type Updater,
} from "@tanstack/react-table";
import { PlusIcon } from "lucide-react";
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { DropdownMenuItem } from "@/components/ui/dropdown-menu";
import { Button } from "@/components/ui/button";
import { saveTablePreferences } from "@/lib/api";
import { VELK_FOCUS_RECORD, onWindowEvent } from "@/lib/events";
import type { ColumnMeta, DocumentConfig } from "@/lib/records";
import { columnValuesFilterFn, flagValuesFilterFn } from "../header/columnValuesFilter";
import { DEFAULT_MIN_COLUMN_WIDTH, DraggableColumnHeader } from "../header/DraggableColumnHeader";
import type { EngineHeader } from "../header/engineTypes";
import { makeRowSearch, searchQuery, searchableColumns, type RowSearch } from "../toolbar/globalFilter";
import { SelectionActionBar } from "../toolbar/SelectionActionBar";
import { TableSearchInput } from "../toolbar/TableSearchInput";
import { useSearchHighlight } from "../toolbar/useSearchHighlight";
import type { RowAlert } from "../rules/rowAlerts";
import { BulkDelete } from "./BulkDelete";
import {
  ACTIONS_COLUMN,
  DOCS_COLUMN,
  EXPAND_COLUMN,
  SELECT_COLUMN,
  columnTypeInEffect,
  defaultColumnWidth,
  initialColumnOrder,
  initialColumnTypes,
  mergeColumnOrder,
  normalizeColumnOrder,
  shownDataColumns,
} from "./columnLayout";
import { DataTableRow, type RowColumn } from "./DataTableRow";
import { EmptyState } from "./EmptyState";
import { clampPageIndex, pageOfPosition } from "./pageArithmetic";
import { clearPendingRecordFocus, getPendingRecordFocus } from "./recordFocus";
import { PageSettingsSlot, RecordHistorySlot } from "./slots";
import { TableCheckbox } from "./TableCheckbox";
import { TablePagination } from "./TablePagination";
import { columnKey, type DataTableProps, type RecordColumn, type RowFormColumn, type TableRecord } from "./types";
import { useAutoPageSize } from "./useAutoPageSize";
import { useDeletePermission } from "./useDeletePermission";
import { useRowAlertTooltip } from "./useRowAlertTooltip";
import { useRowEditing } from "./useRowEditing";

/** The table waits this long after the last layout change before saving the preferences. */
export const PREFERENCE_SAVE_DELAY_MS = 1000;
/** How long a focused record keeps its mark. */
export const FOCUS_MARK_MS = 4200;
/** A focused row not yet drawn is looked for this many times, this far apart. */
export const FOCUS_SCROLL_TRIES = 20;
export const FOCUS_SCROLL_INTERVAL_MS = 50;

const features = tableFeatures({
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
});

/** Columns whose header is plain: no drag, no menu, no filter. */
const PLAIN_HEADERS: ReadonlySet<string> = new Set([SELECT_COLUMN, EXPAND_COLUMN, ACTIONS_COLUMN]);

const NO_PENDING: ReadonlySet<string> = new Set();

/** The hidden column whose filter is the table search. */
const SEARCH_COLUMN = "__search";

interface SearchToken {
  query: string;
  matches: RowSearch;
}

const SEARCH_COLUMN_DEF = {
  id: SEARCH_COLUMN,
  size: 0,
  minSize: 0,
  maxSize: 0,
  enableResizing: false,
  enableSorting: false,
  filterFn: (row: { original: unknown; getValue(id: string): unknown }, _id: string, token: SearchToken) => token.matches(row, token.query),
};
const TEXT_TYPE: ColumnMeta = { type: "text" };
const noTypeChange = () => undefined;
const NO_CONFIGS: DocumentConfig[] = [];

function rowIdOf(record: TableRecord, index: number): string {
  return record.id === null || record.id === undefined ? String(index) : String(record.id);
}

function lookupAlert(alerts: DataTableProps["rowAlerts"], id: string): RowAlert | undefined {
  if (!alerts) return undefined;
  if (alerts instanceof Map) return alerts.get(id);
  return (alerts as Readonly<Record<string, RowAlert>>)[id];
}

function historyTitle(record: TableRecord): string {
  for (const key of ["party", "favoredTo", "partyName"]) {
    const value = record[key];
    if (typeof value === "string" && value !== "") return `History for ${value}`;
  }
  return "History for Transaction";
}

/** Widths from the column definitions, else by id and type. */
function defaultSizing<T extends TableRecord>(columns: readonly RecordColumn<T>[], types: Record<string, ColumnMeta>): ColumnSizingState {
  const sizing: ColumnSizingState = {};
  for (const column of columns) {
    const id = columnKey(column);
    const width = column.size ?? defaultColumnWidth(id, types[id]?.type ?? column.meta?.type);
    sizing[id] = Math.min(Math.max(width, column.minSize ?? DEFAULT_MIN_COLUMN_WIDTH), column.maxSize ?? Number.POSITIVE_INFINITY);
  }
  return sizing;
}

/** The documents column a page gets when it defines none. */
function docsColumn<T extends TableRecord>(): RecordColumn<T> {
  return { id: DOCS_COLUMN, header: "Docs", size: 200, minSize: 200, maxSize: 300, meta: { type: "docs" } };
}

interface HeaderRowProps {
  headers: EngineHeader[];
  sortableIds: string[];
  onDragEnd: (event: DragEndEvent) => void;
  labels: ReadonlyMap<string, string>;
  types: Readonly<Record<string, ColumnMeta>>;
  typeChangers: ReadonlyMap<string, (meta: ColumnMeta) => void>;
  filterValues: ReadonlyMap<string, unknown>;
  /** Read through the headers; given so the row is drawn again when they change. */
  sorting: SortingState;
  sizing: ColumnSizingState;
  resizingColumn: string | false | undefined;
  selectAll: boolean | "indeterminate";
  onSelectAll: (checked: boolean) => void;
}

/**
 * The header row: plain cells for select, expand and actions, draggable cells
 * for the rest. Drawn again only when the header state changes, not at every
 * keystroke of the search or turn of the page.
 */
const HeaderRow = memo(function HeaderRow({
  headers,
  sortableIds,
  onDragEnd,
  labels,
  types,
  typeChangers,
  filterValues,
  resizingColumn,
  selectAll,
  onSelectAll,
}: HeaderRowProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={sortableIds} strategy={horizontalListSortingStrategy}>
        <tr>
          {headers.map((header) => {
            const id = header.column.id;
            if (id === SELECT_COLUMN) {
              return (
                <th key={id} data-column-id={id} style={{ width: header.getSize() }} className="h-9 border-b bg-muted/60 px-2">
                  <TableCheckbox aria-label="Select all" checked={selectAll} onCheckedChange={onSelectAll} />
                </th>
              );
            }
            if (PLAIN_HEADERS.has(id)) {
              return (
                <th key={id} data-column-id={id} style={{ width: header.getSize() }} className="h-9 border-b bg-muted/60 px-2">
                  {id === ACTIONS_COLUMN ? "" : (labels.get(id) ?? "")}
                </th>
              );
            }
            return (
              <DraggableColumnHeader
                key={id}
                header={header}
                meta={types[id] ?? TEXT_TYPE}
                onMetaChange={typeChangers.get(id) ?? noTypeChange}
                width={header.getSize()}
                sorted={header.column.getIsSorted()}
                filterValue={filterValues.get(id)}
                resizing={resizingColumn === id}
              >
                {labels.get(id) ?? id}
              </DraggableColumnHeader>
            );
          })}
        </tr>
      </SortableContext>
    </DndContext>
  );
});

/** Rows whose search texts are built in one slice of idle time at most. */
const PREPARE_CHUNK = 500;

/**
 * Builds the records' search texts while the page is idle, so the first
 * keystroke of a search finds them ready. Returns the cancellation.
 */
function prepareSearchWhenIdle(data: readonly TableRecord[], rowSearch: RowSearch): () => void {
  let next = 0;
  let handle: number | ReturnType<typeof setTimeout> | null = null;
  const idle = typeof requestIdleCallback === "function";
  const step = (deadline?: IdleDeadline) => {
    handle = null;
    const end = Math.min(data.length, next + PREPARE_CHUNK);
    while (next < end) {
      const record = data[next++];
      rowSearch.prepare({ original: record, getValue: () => undefined });
      if (deadline && deadline.timeRemaining() <= 0) break;
    }
    if (next < data.length) schedule();
  };
  const schedule = () => {
    handle = idle ? requestIdleCallback(step) : setTimeout(step, 0);
  };
  schedule();
  return () => {
    if (handle === null) return;
    if (idle) cancelIdleCallback(handle as number);
    else clearTimeout(handle as ReturnType<typeof setTimeout>);
  };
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

  // ---- columns ---------------------------------------------------------------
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
  const [orderState, setOrderState] = useState<readonly string[]>(() =>
    initialColumnOrder({
      preferred: initialPreferences?.columnOrder,
      columnIds: dataColumns.map(columnKey),
      allowedColumns: allowedColumns ?? null,
      selection,
    }),
  );
  // The order keeps up with the set of columns (selection offered later, columns allowed).
  const columnOrder = useMemo(() => mergeColumnOrder(orderState, columnIds), [orderState, columnIds]);
  useEffect(() => {
    if (columnOrder !== orderState) setOrderState(columnOrder);
  }, [columnOrder, orderState]);

  const effectiveTypes = useMemo(() => {
    const types: Record<string, ColumnMeta> = {};
    for (const column of dataColumns) types[columnKey(column)] = columnTypeInEffect(columnKey(column), columnTypes, column.meta);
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

  const engineColumns = useMemo(() => {
    const defs: Record<string, unknown>[] = [];
    if (selection) defs.push({ id: SELECT_COLUMN, size: 40, minSize: 40, maxSize: 40, enableResizing: false, enableSorting: false });
    for (const column of dataColumns) {
      const id = columnKey(column);
      const docs = id === DOCS_COLUMN;
      defs.push({
        id,
        header: column.header ?? id,
        accessorFn: column.accessorKey || docs ? readers.get(id) : undefined,
        size: column.size,
        minSize: column.minSize ?? DEFAULT_MIN_COLUMN_WIDTH,
        maxSize: column.maxSize,
        filterFn: column.filterFn ?? (effectiveTypes[id]?.type === "checkbox" ? flagValuesFilterFn : columnValuesFilterFn),
        sortFn: column.sortFn ?? "auto",
        enableSorting: !docs,
        enableGlobalFilter: !docs,
        meta: column.meta,
      });
    }
    defs.push({ id: ACTIONS_COLUMN, size: 60, minSize: 40, maxSize: 80, enableResizing: false, enableSorting: false });
    defs.push(SEARCH_COLUMN_DEF);
    return defs;
  }, [selection, dataColumns, readers, effectiveTypes]);

  // ---- rows and search -------------------------------------------------------
  // A change of page, search, filter or sort lets the edited row save or ask first.
  const { editing, adding, editCell, closeEdit, whenEditLeft, openAdd, closeAdd } = useRowEditing();
  const [sorting, setSorting] = useState<SortingState>(() => initialPreferences?.sorting ?? []);
  const [columnFilters, setColumnFilters] = useState<ColumnFiltersState>([]);
  const [search, setSearch] = useState("");
  const [pagination, setPagination] = useState<PaginationState>({ pageIndex: 0, pageSize: 10 });
  const [rowSelection, setRowSelection] = useState<RowSelectionState>({});

  // Kept while its members stay, so a change of one record keeps the other records' search texts.
  const lastSearchable = useRef<Set<string>>(new Set());
  const searchable = useMemo(() => {
    const next = searchableColumns(data, dataColumns.map((column) => ({ id: columnKey(column), read: readers.get(columnKey(column))! as (record: unknown) => unknown })));
    const previous = lastSearchable.current;
    if (next.size === previous.size && [...next].every((id) => previous.has(id))) return previous;
    lastSearchable.current = next;
    return next;
  }, [data, dataColumns, readers]);
  // The search runs as one more filter, over the searched cells of a row in one pass.
  const rowSearch = useMemo(
    () =>
      makeRowSearch(
        effectiveTypes,
        dataColumns
          .map(columnKey)
          .filter((id) => searchable.has(id))
          .map((id) => ({ id, read: readers.get(id)! as (record: never) => unknown })),
      ),
    [effectiveTypes, dataColumns, searchable, readers],
  );
  useEffect(() => prepareSearchWhenIdle(data, rowSearch), [data, rowSearch]);
  const query = searchQuery(search);
  const engineFilters = useMemo<ColumnFiltersState>(
    () => (query === "" ? columnFilters : [...columnFilters, { id: SEARCH_COLUMN, value: { query, matches: rowSearch } satisfies SearchToken }]),
    [columnFilters, query, rowSearch],
  );
  const setEngineFilters = useCallback(
    (updater: Updater<ColumnFiltersState>) =>
      whenEditLeft(() =>
        setColumnFilters((previous) => functionalUpdate(updater, previous).filter((filter) => filter.id !== SEARCH_COLUMN)),
      ),
    [whenEditLeft],
  );
  const changeSorting = useCallback(
    (updater: Updater<SortingState>) => whenEditLeft(() => setSorting(updater)),
    [whenEditLeft],
  );
  const changeSearch = useCallback((next: string) => whenEditLeft(() => setSearch(next)), [whenEditLeft]);

  const normalizeOrder = useCallback((updater: Updater<string[]>) => {
    setOrderState((previous) => normalizeColumnOrder(functionalUpdate(updater, [...previous])));
  }, []);

  const table = useTable({
    features,
    columns: engineColumns as never,
    data: data as T[],
    getRowId: (record: T, index: number) => rowIdOf(record, index),
    state: { sorting, columnFilters: engineFilters, pagination, rowSelection, columnSizing, columnOrder: columnOrder as string[] },
    onSortingChange: changeSorting,
    onColumnFiltersChange: setEngineFilters,
    onPaginationChange: setPagination,
    onRowSelectionChange: setRowSelection,
    onColumnSizingChange: setColumnSizing,
    onColumnOrderChange: normalizeOrder,
    autoResetPageIndex: false,
    enableMultiSort: true,
    columnResizeMode: "onChange",
  } as never);

  const filteredRows = table.getFilteredRowModel().rows;
  const filteredCount = filteredRows.length;
  const pageRows = table.getRowModel().rows;
  const pageCount = table.getPageCount();

  // The page index is brought back into range when filters shrink the rows.
  useEffect(() => {
    const clamped = clampPageIndex(pagination.pageIndex, filteredCount, pagination.pageSize);
    if (clamped !== pagination.pageIndex) setPagination((previous) => ({ ...previous, pageIndex: clamped }));
  }, [filteredCount, pagination.pageIndex, pagination.pageSize]);

  // ---- selection -------------------------------------------------------------
  const dataIds = useMemo(() => new Set(data.map((record, index) => rowIdOf(record, index))), [data]);
  const selectedIds = useMemo(
    () => (selection ? Object.keys(rowSelection).filter((id) => rowSelection[id] && dataIds.has(id)) : []),
    [selection, rowSelection, dataIds],
  );
  const [bulkOpen, setBulkOpen] = useState(false);
  const clearSelection = useCallback(() => setRowSelection({}), []);
  const toggleRow = useCallback((rowId: string, selected: boolean) => {
    setRowSelection((previous) => {
      const next = { ...previous };
      if (selected) next[rowId] = true;
      else delete next[rowId];
      return next;
    });
  }, []);
  const pageIds = pageRows.map((row) => row.id);
  const pageSelected = pageIds.filter((id) => rowSelection[id]).length;
  const headerChecked = pageSelected > 0 && pageSelected === pageIds.length ? true : pageSelected > 0 ? "indeterminate" : false;
  const shownIds = useRef(pageIds);
  shownIds.current = pageIds;
  const togglePage = useCallback(
    (checked: boolean) =>
      setRowSelection((previous) => {
        const next = { ...previous };
        for (const id of shownIds.current) {
          if (checked) next[id] = true;
          else delete next[id];
        }
        return next;
      }),
    [],
  );

  // ---- editing -----------------------------------------------------------------
  const historyDisabled = editing !== null || adding;

  // ---- row menu and history ----------------------------------------------------
  const [historyRecord, setHistoryRecord] = useState<T | null>(null);
  const renderActions = useCallback(
    (record: T): ReactNode => (
      <>
        {RecordHistorySlot && <DropdownMenuItem onSelect={() => setHistoryRecord(record)}>View History</DropdownMenuItem>}
        {customActions?.(record)}
      </>
    ),
    [customActions],
  );

  // ---- record focus --------------------------------------------------------------
  const [focus, setFocus] = useState<{ id: string; serial: number } | null>(null);
  const focusSerial = useRef(0);
  const latest = useRef({ table, dataIds, pageSize: pagination.pageSize });
  useLayoutEffect(() => {
    latest.current = { table, dataIds, pageSize: pagination.pageSize };
  });
  const focusRecord = useCallback((id: string): boolean => {
    const { table: current, dataIds: ids, pageSize } = latest.current;
    if (!ids.has(id)) return false;
    const position = current.getPrePaginatedRowModel().rows.findIndex((row) => row.id === id);
    if (position >= 0) setPagination((previous) => ({ ...previous, pageIndex: pageOfPosition(position, pageSize) }));
    focusSerial.current += 1;
    setFocus({ id, serial: focusSerial.current });
    return true;
  }, []);

  useEffect(() => {
    const pending = getPendingRecordFocus();
    if (pending !== null && focusRecord(pending)) clearPendingRecordFocus();
  }, [data, focusRecord]);

  useEffect(
    () =>
      onWindowEvent(VELK_FOCUS_RECORD, (detail) => {
        const id = detail?.recordId;
        if (typeof id !== "string" || !focusRecord(id)) return;
        // Served: a later change of the records must not jump to it again.
        if (getPendingRecordFocus() === id) clearPendingRecordFocus();
      }),
    [focusRecord],
  );

  const container = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (!focus) return;
    let tries = 0;
    let retry: ReturnType<typeof setTimeout> | null = null;
    const scroll = () => {
      const row = [...(container.current?.querySelectorAll("tr[data-row-id]") ?? [])].find(
        (element) => element.getAttribute("data-row-id") === focus.id,
      );
      if (row) {
        row.scrollIntoView?.({ block: "center", behavior: "smooth" });
        return;
      }
      tries += 1;
      if (tries < FOCUS_SCROLL_TRIES) retry = setTimeout(scroll, FOCUS_SCROLL_INTERVAL_MS);
    };
    scroll();
    const unmark = setTimeout(() => setFocus((current) => (current?.serial === focus.serial ? null : current)), FOCUS_MARK_MS);
    return () => {
      if (retry) clearTimeout(retry);
      clearTimeout(unmark);
    };
  }, [focus]);

  // ---- preferences -------------------------------------------------------------
  useEffect(() => {
    if (!tableId) return;
    const timer = setTimeout(() => {
      saveTablePreferences(tableId, { columnOrder, columnSizing }, columnTypes).catch(() => undefined);
    }, PREFERENCE_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [tableId, columnOrder, columnSizing, columnTypes]);

  // ---- layout ------------------------------------------------------------------
  const { containerRef, headerRef, rowRef } = useAutoPageSize(setPagination);
  const setContainer = useCallback(
    (element: HTMLDivElement | null) => {
      container.current = element;
      containerRef(element);
    },
    [containerRef],
  );
  const body = useRef<HTMLTableSectionElement | null>(null);
  useSearchHighlight(body, search);

  // A vertical wheel scrolls a wide table sideways where it cannot scroll down or up.
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (event.shiftKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      if (element.scrollWidth <= element.clientWidth) return;
      const cannotScroll = element.scrollHeight <= element.clientHeight;
      const atTop = element.scrollTop <= 0 && event.deltaY < 0;
      const atBottom = element.scrollTop + element.clientHeight >= element.scrollHeight - 1 && event.deltaY > 0;
      if (!cannotScroll && !atTop && !atBottom) return;
      element.scrollLeft += event.deltaY;
      event.preventDefault();
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);

  const alertOf = useCallback((rowId: string) => lookupAlert(rowAlerts, rowId), [rowAlerts]);
  const tooltip = useRowAlertTooltip(alertOf);

  // ---- columns as drawn --------------------------------------------------------
  const definitions = useMemo(() => new Map(dataColumns.map((column) => [columnKey(column), column])), [dataColumns]);
  const labels = useMemo(() => new Map(dataColumns.map((column) => [columnKey(column), column.header ?? columnKey(column)])), [dataColumns]);
  const leafColumns = table.getAllLeafColumns().filter((column) => column.id !== SEARCH_COLUMN);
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
  const filterValues = useMemo(() => new Map(columnFilters.map((filter) => [filter.id, filter.value])), [columnFilters]);
  const resizingColumn = (table.state as { columnResizing?: { isResizingColumn?: string | false } }).columnResizing?.isResizingColumn;

  const pending = useMemo(() => (pendingIds instanceof Set ? pendingIds : pendingIds ? new Set(pendingIds) : NO_PENDING), [pendingIds]);
  const allHeaders = table.getHeaderGroups()[0]?.headers;
  const headers = useMemo(() => (allHeaders ?? []).filter((header) => header.column.id !== SEARCH_COLUMN), [allHeaders]);
  // What the row form gets for adding and for editing alike.
  const formContext = { columns: formColumns, columnTypes: effectiveTypes, documentConfigs, pageConfig, requiredFields };
  const sortableIds = useMemo(() => columnOrder.filter((id) => !PLAIN_HEADERS.has(id)), [columnOrder]);
  const trimmedSearch = search.trim();
  const showEmpty = !adding && (data.length === 0 || filteredCount === 0);

  return (
    <div className="flex h-full min-h-0 flex-col gap-2" data-table-id={tableId}>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex items-center gap-2">
          <TableSearchInput value={search} onChange={changeSearch} matching={filteredCount} total={data.length} />
          <PageSettingsSlot tableId={tableId} records={data} />
          {RowForm && (
            <Button size="sm" onClick={openAdd}>
              <PlusIcon />
              Add Record
            </Button>
          )}
        </div>
        <TablePagination
          pageIndex={pagination.pageIndex}
          pageCount={pageCount}
          selectedCount={selectedIds.length}
          filteredCount={filteredCount}
          setPageIndex={(index) => whenEditLeft(() => setPagination((previous) => ({ ...previous, pageIndex: index })))}
        />
      </div>
      {selection && (
        <SelectionActionBar
          count={selectedIds.length}
          onClear={clearSelection}
          onDelete={() => {
            if (selectedIds.length > 0 && onBatchDelete) setBulkOpen(true);
          }}
        />
      )}
      <div ref={setContainer} data-table-scroll="" className="relative min-h-0 flex-1 overflow-auto rounded-md border">
        <table className="table-fixed border-collapse text-sm" style={{ width: table.getTotalSize() }}>
          <thead ref={headerRef} className="sticky top-0 z-10 bg-background">
            <HeaderRow
              headers={headers as unknown as EngineHeader[]}
              sortableIds={sortableIds}
              onDragEnd={onDragEnd}
              labels={labels}
              types={effectiveTypes}
              typeChangers={typeChangers}
              filterValues={filterValues}
              sorting={sorting}
              sizing={columnSizing}
              resizingColumn={resizingColumn}
              selectAll={headerChecked}
              onSelectAll={togglePage}
            />
          </thead>
          <tbody
            ref={body}
            onPointerOver={tooltip.onPointerOver}
            onPointerMove={tooltip.onPointerMove}
            onPointerLeave={tooltip.onPointerLeave}
          >
            {adding && RowForm && (
              <RowForm {...formContext} rowIndex={pageRows.length} onSuccess={closeAdd} onCancel={closeAdd} />
            )}
            {pageRows.map((row, index) => {
              const record = row.original as T;
              if (RowForm && editing?.rowId === row.id) {
                return (
                  <RowForm
                    key={row.id}
                    {...formContext}
                    initialData={record}
                    initialFocusField={editing.field}
                    rowIndex={index}
                    onSuccess={() => closeEdit(editing.token)}
                    onCancel={() => closeEdit(editing.token)}
                    leaveScope={editing.token}
                  />
                );
              }
              return (
                <DataTableRow<T>
                  key={row.id}
                  record={record}
                  rowId={row.id}
                  rowRef={index === 0 ? rowRef : undefined}
                  columns={rowColumns}
                  selected={selection && rowSelection[row.id] === true}
                  pending={pending.has(row.id)}
                  focused={focus?.id === row.id}
                  alertSeverity={lookupAlert(rowAlerts, row.id)?.severity}
                  entityType={entityType}
                  documentConfigs={documentConfigs}
                  onUpdate={onUpdate}
                  historyDisabled={historyDisabled}
                  onToggleSelected={toggleRow}
                  onEditCell={RowForm ? editCell : undefined}
                  renderActions={renderActions}
                />
              );
            })}
          </tbody>
        </table>
        {showEmpty && (
          <div className="absolute inset-x-0 top-9 flex justify-center">
            {data.length === 0 ? (
              <EmptyState
                icon="database"
                title="No records found"
                description="It looks like you haven't added any records yet. Let's get started by creating your first one."
                action={RowForm ? { label: "Add First Record", onClick: openAdd } : undefined}
              />
            ) : (
              <EmptyState
                icon="search"
                title="No results found"
                description={
                  trimmedSearch !== ""
                    ? `No records match "${trimmedSearch}". Try a different search term.`
                    : "We couldn't find any records matching your current filters. Try adjusting your search criteria."
                }
              />
            )}
          </div>
        )}
      </div>
      {onBatchDelete && (
        <BulkDelete open={bulkOpen} onOpenChange={setBulkOpen} ids={selectedIds} onBatchDelete={onBatchDelete} onDeleted={clearSelection} />
      )}
      {RecordHistorySlot && historyRecord && (
        <RecordHistorySlot
          entityType={entityType}
          entityId={rowIdOf(historyRecord, 0)}
          open
          onOpenChange={(open) => {
            if (!open) setHistoryRecord(null);
          }}
          title={historyTitle(historyRecord)}
        />
      )}
    </div>
  );
}
