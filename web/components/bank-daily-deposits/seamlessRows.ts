// Rows that reach the table without redrawing what did not change: a row
// whose compared fields are the same as shown keeps its shown object, and the
// shown list is replaced only when a row is new, changed or gone.

export interface SeamlessRow {
  id?: unknown;
  [key: string]: unknown;
}

const keyOf = (row: SeamlessRow) => String(row.id);

/**
 * The list the table shows after the page's rows became `next`: shown row
 * objects wherever none of `compareFields` differ (each compared as JSON
 * text), else the new rows, in the new order. When no row was taken from
 * `next` and no shown row is missing from it, the shown list itself comes
 * back, also in its old order.
 */
export function seamlessRows<T extends SeamlessRow>(
  shown: readonly T[],
  next: readonly T[],
  compareFields: readonly string[],
): readonly T[] {
  const byId = new Map(shown.map((row) => [keyOf(row), row]));
  let taken = false;
  const built = next.map((row) => {
    const old = byId.get(keyOf(row));
    if (old && compareFields.every((field) => JSON.stringify(old[field]) === JSON.stringify(row[field]))) return old;
    taken = true;
    return row;
  });
  if (taken) return built;
  const nextIds = new Set(next.map(keyOf));
  return shown.some((row) => !nextIds.has(keyOf(row))) ? built : shown;
}
