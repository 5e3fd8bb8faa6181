// Rules of a list that draws only the lines in view (plus a few either side):
// which lines those are, where to scroll to show a line, and where the
// keyboard moves the active line. Every line has the same height.

/** The lines to draw: from `start` up to, not including, `end`. */
export interface WindowRange {
  start: number;
  end: number;
}

/** The lines in view at a scroll position, with `overscan` more on either side. */
export function windowRange(
  count: number,
  lineHeight: number,
  viewportHeight: number,
  scrollTop: number,
  overscan: number,
): WindowRange {
  if (count <= 0 || lineHeight <= 0) return { start: 0, end: 0 };
  const top = Math.max(0, scrollTop);
  const first = Math.floor(top / lineHeight);
  const last = Math.ceil((top + Math.max(0, viewportHeight)) / lineHeight);
  return { start: Math.min(count, Math.max(0, first - overscan)), end: Math.min(count, last + overscan) };
}

/** The scroll position that brings a line fully into view with the least movement. */
export function scrollTopShowing(index: number, lineHeight: number, viewportHeight: number, scrollTop: number): number {
  const top = index * lineHeight;
  const bottom = top + lineHeight;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewportHeight) return Math.max(0, bottom - viewportHeight);
  return scrollTop;
}

/**
 * The active line after a key: the arrows move by one, Page Up and Page Down
 * by a page, Home and End to either end. -1 means Arrow Up left the first
 * line (the list hands the focus back to what stands above it); null means
 * the key does not move.
 */
export function movedActiveLine(key: string, active: number, count: number, pageSize: number): number | null {
  if (count <= 0) return null;
  const last = count - 1;
  const from = Math.min(Math.max(active, -1), last);
  switch (key) {
    case "ArrowDown":
      return Math.min(last, from + 1);
    case "ArrowUp":
      return from <= 0 ? -1 : from - 1;
    case "PageDown":
      return Math.min(last, Math.max(0, from) + Math.max(1, pageSize));
    case "PageUp":
      return Math.max(0, from - Math.max(1, pageSize));
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return null;
  }
}
