// What a change did to a record's documents: the ones it removed and the ones
// it added, compared by stored path.

export interface DiffDocument {
  path: string;
  /** The document type, empty when the entry had none. */
  type: string;
}

/**
 * A documents value as the diff reads it: anything that is not a list is
 * empty; only objects with a non-empty text `path` count (plain-text entries
 * are not shown).
 */
export function readDiffDocuments(value: unknown): DiffDocument[] {
  if (!Array.isArray(value)) return [];
  const read: DiffDocument[] = [];
  for (const entry of value) {
    if (typeof entry !== "object" || entry === null) continue;
    const { path, type } = entry as { path?: unknown; type?: unknown };
    if (typeof path !== "string" || path === "") continue;
    read.push({ path, type: typeof type === "string" ? type : "" });
  }
  return read;
}

/** The old documents missing from the new value and the new ones missing from the old, each in list order. */
export function diffDocuments(oldValue: unknown, newValue: unknown): { removed: DiffDocument[]; added: DiffDocument[] } {
  const before = readDiffDocuments(oldValue);
  const after = readDiffDocuments(newValue);
  const beforePaths = new Set(before.map((d) => d.path));
  const afterPaths = new Set(after.map((d) => d.path));
  return {
    removed: before.filter((d) => !afterPaths.has(d.path)),
    added: after.filter((d) => !beforePaths.has(d.path)),
  };
}
