// Page size and page index of the records tables.

/** Height used for a header or row that is not there (or not laid out). */
export const FALLBACK_ROW_HEIGHT = 48;

/** A measured height, or `FALLBACK_ROW_HEIGHT` for an element that is not there (or not laid out). */
export const measuredHeight = (height: number | null | undefined) =>
  height !== null && height !== undefined && height > 0 ? height : FALLBACK_ROW_HEIGHT;

/** The height the body rows may take in the container below its header, a few pixels kept spare. */
export function bodyHeight(containerHeight: number, headerHeight?: number | null): number {
  return containerHeight - measuredHeight(headerHeight) - 4;
}

/** Rows that fit the container below its header; at least 1. */
export function rowsPerPage(containerHeight: number, headerHeight?: number | null, rowHeight?: number | null): number {
  const rows = Math.floor(bodyHeight(containerHeight, headerHeight) / measuredHeight(rowHeight));
  return Math.max(1, Number.isFinite(rows) ? rows : 1);
}

/** The page index after a page-size change that keeps the first visible record on the page. */
export function pageIndexAfterResize(pageIndex: number, oldSize: number, newSize: number): number {
  return Math.floor((pageIndex * oldSize) / newSize);
}

export function pageCount(rowCount: number, pageSize: number): number {
  return Math.ceil(rowCount / pageSize);
}

/**
 * The page index brought back into range of the filtered rows: beyond the
 * last page it moves to the last one; with no row passing it is 0.
 */
export function clampPageIndex(pageIndex: number, filteredRows: number, pageSize: number): number {
  if (filteredRows === 0) return 0;
  if (pageIndex <= 0) return pageIndex;
  return Math.min(pageIndex, Math.max(0, pageCount(filteredRows, pageSize) - 1));
}

/** The pagination bar's "Page 2 of 5"; a table without rows still shows its one, empty, page: "Page 1 of 1". */
export function pagePosition(pageIndex: number, pageCount: number): string {
  return `Page ${pageIndex + 1} of ${Math.max(1, pageCount)}`;
}

/** The page holding the row at `position` (0-based) of the filtered and sorted rows. */
export function pageOfPosition(position: number, pageSize: number): number {
  return Math.floor(position / pageSize);
}
