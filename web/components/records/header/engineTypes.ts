// What the header cells and the filter popover read of the table engine's
// columns and headers: the engine's own column and header types, narrowed to
// the members these parts use, so a part takes a column of any record type.

import type { RecordTableColumn, RecordTableHeader } from "../table/engine";

export type EngineColumn = Pick<
  RecordTableColumn,
  | "id"
  | "getCanSort"
  | "getIsSorted"
  | "getToggleSortingHandler"
  | "toggleSorting"
  | "clearSorting"
  | "getCanResize"
  | "getIsResizing"
  | "getFacetedUniqueValues"
  | "getFilterValue"
  | "setFilterValue"
> & { columnDef: Pick<RecordTableColumn["columnDef"], "minSize" | "maxSize"> };

export type EngineHeader = Pick<RecordTableHeader, "id" | "getSize" | "getResizeHandler"> & { column: EngineColumn };
