// Writing a settings form over what the server holds now: the fields changed
// on the page as typed, every other field as stored meanwhile (perhaps from
// another window), so a field left alone never puts back an older value.

/** Whether two values of a form hold the same (lists and records compared by content). */
export const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/** The fields of `typed` that differ from `before`, over everything `now` holds. */
export function changedOver<T extends object>(typed: T, before: T, now: T): T {
  const merged: Record<string, unknown> = { ...(now as Record<string, unknown>) };
  for (const [key, value] of Object.entries(typed)) {
    if (!same(value, (before as Record<string, unknown>)[key])) merged[key] = value;
  }
  return merged as T;
}
