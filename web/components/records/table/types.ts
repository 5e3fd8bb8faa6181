// What a records page gives the table: its column definitions, its row form
// and its callbacks. A page is a configuration of `DataTable`.

import type { ComponentType, ReactNode } from "react";
import type { BankEntityType, RecordsTableId } from "@/lib/domainConstants";
import type { ColumnMeta, DocumentConfig, PageConfig, RequiredFieldsMap } from "@/lib/types";
import type { RowAlert, RowAlertLookup } from "../rules/rowAlerts";

/** A record shown in a table: keyed by `id`, or by position when it has none. */
export interface TableRecord {
  id?: string | number | null;
  [key: string]: unknown;
}

/** The sort functions a column may name; Shift-click sorts by several columns. */
export type SortFnName = "alphanumeric" | "datetime" | "basic";

/** What a row filter reads of a row. */
export interface FilterableRow {
  getValue(columnId: string): unknown;
}

/** A per-column filter: whether the row passes the column's filter value. */
export type ColumnFilterFn = (row: FilterableRow, columnId: string, filterValue: unknown) => boolean;

export interface CellRenderContext<T extends TableRecord = TableRecord> {
  value: unknown;
  record: T;
  columnId: string;
}

export interface RecordColumn<T extends TableRecord = TableRecord> {
  /** The record key shown. */
  accessorKey?: string;
  /** The id of a computed column (one without `accessorKey`). */
  id?: string;
  header?: string;
  size?: number;
  minSize?: number;
  maxSize?: number;
  /** The column-values filter (`columnValuesFilterFn`). */
  filterFn?: ColumnFilterFn;
  sortFn?: SortFnName;
  /** The default type and format; `tallyFlag` and `tallyEntity` for a posting flag. */
  meta?: ColumnMeta;
  /** The page's own renderer of the value, used where the typed cell falls back to it. */
  cell?: (context: CellRenderContext<T>) => ReactNode;
  /**
   * The column's cells never save through a cell edit (a field the kind's
   * update request does not carry, which a patch would clear): its inline
   * controls show the value and take no change.
   */
  noCellEdit?: boolean;
}

/** The id of a column definition: its `accessorKey`, else its `id`. */
export function columnKey(column: RecordColumn<never> | RecordColumn): string {
  return column.accessorKey ?? column.id ?? "";
}

export interface TablePreferenceState {
  sorting?: { id: string; desc: boolean }[];
  columnSizing?: Record<string, number>;
  columnOrder?: string[];
  columnTypes?: Record<string, ColumnMeta>;
}

/** A visible column as the row form lays out its cells. */
export interface RowFormColumn {
  id: string;
  header: string;
  width: number;
  meta?: ColumnMeta;
}

/** What the table gives a page's row form, for adding (no `initialData`) and editing. */
export interface RowFormProps<T extends TableRecord = TableRecord> {
  /** The record edited; absent for the add row. */
  initialData?: T;
  /** The id of the clicked column, whose field takes the focus. */
  initialFocusField?: string;
  /** For the add row the number of rows on the page; for an edited row its index on the page. */
  rowIndex: number;
  /** The visible columns in display order. */
  columns: RowFormColumn[];
  /** The column types in force. */
  columnTypes: Record<string, ColumnMeta>;
  documentConfigs: DocumentConfig[];
  pageConfig?: PageConfig | null;
  requiredFields?: RequiredFieldsMap;
  /**
   * The add row's create went through: the table gives the form that record
   * from then on, as to the record's own row form, and draws the record
   * nowhere else while the form is open.
   */
  onCreated?: (record: T) => void;
  /** Closes the form after a save. */
  onSuccess: () => void;
  /** Closes the form without saving. */
  onCancel: () => void;
  /**
   * Names an edit to the leave guards (`@/lib/leaveGuard`): before the table
   * opens another row in place of this one it asks this edit's guard alone.
   */
  leaveScope?: unknown;
}

export interface DataTableProps<T extends TableRecord = TableRecord> {
  columns: RecordColumn<T>[];
  data: readonly T[];
  /** The page's row form; given, the table offers adding and editing by clicking a cell. */
  inlineAddRow?: ComponentType<RowFormProps<T>>;
  /** The document list of a record (default: its `documents`). */
  getDocuments?: (record: T) => unknown;
  tableId?: RecordsTableId;
  /** The page's update of one record from a cell. */
  onUpdate?: (id: string, patch: Record<string, unknown>) => unknown;
  entityType?: BankEntityType;
  /** Column ids the user may see; absent: all. */
  allowedColumns?: readonly string[] | null;
  /** Extra items of a row's action menu. */
  customActions?: (record: T) => ReactNode;
  initialPreferences?: TablePreferenceState;
  initialDocumentConfigs?: DocumentConfig[];
  pageConfig?: PageConfig | null;
  requiredFields?: RequiredFieldsMap;
  /** Ids of records with a server request under way. */
  pendingIds?: ReadonlySet<string> | readonly string[];
  enableRowSelection?: boolean;
  onBatchDelete?: (ids: string[]) => unknown;
  /** Accepted for the pages' convenience; the table does not read it. */
  userRole?: string | null;
  /** The alert of each row, by id: a map, an object, or a lookup asked only for the rows drawn. */
  rowAlerts?: ReadonlyMap<string, RowAlert> | Readonly<Record<string, RowAlert>> | RowAlertLookup;
}
