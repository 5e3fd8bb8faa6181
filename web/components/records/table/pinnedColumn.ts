// The row menu's column is pinned to the right edge of a table scrolled
// sideways (see table.css). The browser brings a focused control into view
// against the whole scroll area, so a control can end up under the pinned
// column; the row form moves the table on until it is whole.

/** Scrolls the table sideways so that `element` is not hidden under its row's pinned column. */
export function revealBesidePinnedColumn(element: HTMLElement): void {
  const scroller = element.closest<HTMLElement>("[data-table-scroll]");
  const pinned = element.closest("tr")?.querySelector<HTMLElement>(':scope > [data-column-id="actions"]');
  if (!scroller || !pinned || pinned.contains(element)) return;
  const hidden = element.getBoundingClientRect().right - pinned.getBoundingClientRect().left;
  if (hidden > 0) scroller.scrollLeft += Math.ceil(hidden);
}
