// Where the toasts stand: the places around the window's edges they may
// take, in the order they are tried, and the rule that picks the next one
// from how many of the things to keep free the toasts covered at each place
// tried so far.

/** A place of the toast host, as the host names it. */
export type ToastPlace = "top-right" | "top-center" | "bottom-right" | "bottom-center" | "bottom-left" | "top-left";

/**
 * The bottom right first, away from the navigation bar and the pages' header
 * buttons, then along the bottom edge; the top edge, where the pages keep
 * their buttons and the menus open, last.
 */
export const TOAST_PLACES: readonly ToastPlace[] = [
  "bottom-right",
  "bottom-center",
  "bottom-left",
  "top-right",
  "top-center",
  "top-left",
];

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Whether two boxes share any area (touching edges do not count). */
export function boxesOverlap(a: Box, b: Box): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/** How many of the controls (or other boxes to keep free) at least one of the toasts covers. */
export function coveredControls(toasts: readonly Box[], controls: readonly Box[]): number {
  return controls.filter((control) => toasts.some((toast) => boxesOverlap(toast, control))).length;
}

/**
 * The place to take after the toasts were measured at `current`: stay where
 * they cover nothing; else the next place in order not measured yet; once
 * every place is measured, the one covering the fewest controls (the current
 * one when it is among them).
 * `covered[i]` is the count measured at place i, undefined when not tried.
 */
export function nextToastPlace(covered: readonly (number | undefined)[], current: number, places: number): number {
  if (covered[current] === 0) return current;
  for (let step = 1; step < places; step++) {
    const index = (current + step) % places;
    if (covered[index] === undefined) return index;
  }
  let best = current;
  for (let index = 0; index < places; index++) {
    const count = covered[index] ?? Number.POSITIVE_INFINITY;
    if (count < (covered[best] ?? Number.POSITIVE_INFINITY)) best = index;
  }
  return best;
}
