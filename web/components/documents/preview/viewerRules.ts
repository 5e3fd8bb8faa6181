// Rules of the PDF viewer: zoom limits, the page column's width, where each
// page sits, and which pages are near enough to the view to be drawn or far
// enough to be released.

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 6;
export const ZOOM_STEP = 1.25;
/** Gap between stacked pages, in pixels. */
export const PAGE_GAP = 12;

export const clampZoom = (zoom: number) => (Number.isFinite(zoom) ? Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom)) : MIN_ZOOM);

export type ZoomAction = "in" | "out" | "reset";

export function zoomBy(zoom: number, action: ZoomAction): number {
  if (action === "reset") return MIN_ZOOM;
  return clampZoom(action === "in" ? zoom * ZOOM_STEP : zoom / ZOOM_STEP);
}

/** Ctrl or Cmd with the wheel: 1 − 0.01 × the wheel's vertical delta. */
export const zoomByWheel = (zoom: number, deltaY: number) => clampZoom(zoom * (1 - 0.01 * deltaY));

/** The viewer's inner width less 32 pixels, at least 320. */
export const baseWidth = (innerWidth: number) => Math.max(320, innerWidth - 32);

/** The display's pixel ratio, at most 2 (1 when unknown). */
export const pixelRatio = (ratio: number | undefined) => Math.min(2, ratio && ratio > 0 ? ratio : 1);

/** The scale a page of `pageWidth` is rendered at. */
export const renderScale = (base: number, pageWidth: number, ratio: number) => (base / pageWidth) * ratio;

/** Top of each page in the column, for pages of the given heights. */
export function pageTops(heights: readonly number[], gap: number = PAGE_GAP): number[] {
  const tops: number[] = [];
  let top = 0;
  for (const height of heights) {
    tops.push(top);
    top += height + gap;
  }
  return tops;
}

/** Total height of the column. */
export function columnHeight(heights: readonly number[], gap: number = PAGE_GAP): number {
  if (heights.length === 0) return 0;
  return heights.reduce((sum, height) => sum + height, 0) + gap * (heights.length - 1);
}

/** First index whose bottom is below `y` (binary search over sorted tops). */
function firstEndingAfter(tops: readonly number[], heights: readonly number[], y: number): number {
  let low = 0;
  let high = tops.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (tops[middle] + heights[middle] < y) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * The pages (0-based, first and last inclusive) that lie within `margin`
 * pixels of the view from `top` of `height`; null when none does.
 */
export function pagesNear(
  tops: readonly number[],
  heights: readonly number[],
  top: number,
  height: number,
  margin: number,
): { first: number; last: number } | null {
  const from = top - margin;
  const to = top + height + margin;
  const first = firstEndingAfter(tops, heights, from);
  let last = first - 1;
  while (last + 1 < tops.length && tops[last + 1] <= to) last++;
  return last >= first ? { first, last } : null;
}

export const isWithin = (index: number, range: { first: number; last: number } | null) =>
  range !== null && index >= range.first && index <= range.last;
