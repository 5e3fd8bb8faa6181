// What the header cells and the filter popover read of the data-table
// engine's columns and headers: kept structural, so these parts need no
// knowledge of the engine's feature types.

import type { ColumnMeta } from "@/lib/records";

export type SortDirection = "asc" | "desc";

export interface EngineColumn {
  id: string;
  columnDef: { minSize?: number; maxSize?: number; meta?: ColumnMeta | unknown; header?: unknown };
  getCanSort(): boolean;
  getIsSorted(): false | SortDirection;
  getToggleSortingHandler(): undefined | ((event: unknown) => void);
  toggleSorting(desc?: boolean, isMulti?: boolean): void;
  clearSorting(): void;
  getCanResize(): boolean;
  getIsResizing(): boolean;
  getFacetedUniqueValues(): Map<unknown, number>;
  getFilterValue(): unknown;
  setFilterValue(value: unknown): void;
}

export interface EngineHeader {
  id: string;
  column: EngineColumn;
  getSize(): number;
  getResizeHandler(): (event: unknown) => void;
}
