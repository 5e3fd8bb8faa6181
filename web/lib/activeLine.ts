// Where the keyboard moves the active line of a list of lines: the arrows,
// Page Up and Page Down, Home and End.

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
