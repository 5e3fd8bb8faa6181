// The part of the records table's scroll area the user sees: inside the
// area's edges (left of them lies the side bar), below the sticky header and
// left of the row menu's column, which stays pinned to the right edge of a
// table scrolled sideways (see table.css). The engines bring a focused field
// into view against the whole scroll area, so it can end up under the header
// or the pinned column, and WebKitGTK brings only a text field's caret into
// view: a right-aligned number's caret at its right end, which leaves the
// field itself hidden left of the area. The row form moves the table on until
// the field it focuses is whole in that part.

/**
 * How far to scroll along one axis so that the span from `start` to `end`
 * lies between `min` and `max`: nothing when it does; to the nearer edge
 * when it shows in part; to the middle when it does not show at all; to its
 * start when it is longer than the room.
 */
export function scrollToShow(start: number, end: number, min: number, max: number): number {
  if (end - start > max - min) return start - min;
  if (start >= min && end <= max) return 0;
  if (end <= min || start >= max) return (start + end) / 2 - (min + max) / 2;
  return start < min ? start - min : end - max;
}

/** The seen part of the scroll area around `element`, in viewport pixels. */
function seenArea(scroller: HTMLElement, element: HTMLElement) {
  const frame = scroller.getBoundingClientRect();
  const left = frame.left + scroller.clientLeft;
  const top = frame.top + scroller.clientTop;
  let right = left + scroller.clientWidth;
  let bottom = top + scroller.clientHeight;
  const pinned = element.closest("tr")?.querySelector<HTMLElement>(':scope > [data-column-id="actions"]');
  if (pinned && !pinned.contains(element)) right = Math.min(right, pinned.getBoundingClientRect().left);
  const header = scroller.querySelector("thead");
  const headerBottom = header && !header.contains(element) ? header.getBoundingClientRect().bottom : top;
  return { left, right, top: Math.max(top, headerBottom), bottom };
}

/** Scrolls the table around `element` so that it is whole in the part of the scroll area the user sees. */
export function revealInTableView(element: HTMLElement): void {
  const scroller = element.closest<HTMLElement>("[data-table-scroll]");
  if (!scroller) return;
  const area = seenArea(scroller, element);
  const box = element.getBoundingClientRect();
  const across = scrollToShow(box.left, box.right, area.left, area.right);
  const down = scrollToShow(box.top, box.bottom, area.top, area.bottom);
  // Whole pixels, away from the field's side, so a fraction left over never leaves an edge of it hidden.
  if (across !== 0) scroller.scrollLeft += across > 0 ? Math.ceil(across) : Math.floor(across);
  if (down !== 0) scroller.scrollTop += down > 0 ? Math.ceil(down) : Math.floor(down);
}
