// How a records page keeps its rows: the year's records as loaded, changes
// pushed by the server or raised by the page itself, cell edits applied at
// once and taken back when the server refuses them, deleted rows put back.

import { isChangeOf, mergeRecordChange, type DataChange, type RecordKind } from "@/lib/events";

export interface PageRow {
  id?: unknown;
  year?: unknown;
  documents?: unknown;
}

export interface ChangeRules<T extends PageRow> {
  kind: RecordKind;
  /** The working year the page shows. */
  year: number;
  /** Brings a received record into the form the page holds. */
  normalize: (record: Record<string, unknown>) => T;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Applies one `DATA_CHANGED` to the rows: a create is appended unless its row
 * is there or it belongs to another working year; an update replaces its row
 * (keeping the row's documents when the change carries none); deletes remove
 * rows. Records are normalised copies, never the event's own objects. The same
 * array comes back when nothing changed, so applying a change twice is the
 * same as applying it once.
 */
export function mergePageChange<T extends PageRow>(
  rows: readonly T[],
  change: DataChange | null | undefined,
  rules: ChangeRules<T>,
): readonly T[] {
  if (!change || !isChangeOf(change, rules.kind)) return rows;
  const data = isRecord(change.data) ? change.data : undefined;
  if (change.action === "create" && data && typeof data.year === "number" && data.year !== rules.year) return rows;
  const normalized = data ? rules.normalize(structuredClone(data)) : change.data;
  const merged = mergeRecordChange(rows, { ...change, data: normalized }, rules.kind, { keepDocuments: true });
  if (merged !== rows && change.action === "update") {
    // The same record again (the server's copy of the page's own save): keep the rows, so the table is not redrawn.
    const index = merged.findIndex((row) => row.id === (normalized as PageRow).id);
    if (index >= 0 && JSON.stringify(merged[index]) === JSON.stringify(rows[index])) return rows;
  }
  return merged;
}

/** The rows with `patch` merged into the row of `id`; the same array when there is none. */
export function patchRow<T extends PageRow>(rows: readonly T[], id: string, patch: Record<string, unknown>): readonly T[] {
  const index = rows.findIndex((row) => String(row.id) === id);
  if (index < 0) return rows;
  const next = [...rows];
  next[index] = { ...rows[index], ...patch };
  return next;
}

/**
 * Records changed elsewhere merged over the shown rows of their ids, each
 * normalised first when `normalize` is given and deep-copied either way;
 * items without an id, not objects, or of rows not shown change nothing. The
 * same array comes back when nothing changed.
 */
export function mergeOutsideRecords<T extends PageRow>(
  rows: readonly T[],
  records: readonly unknown[],
  normalize: ((record: Record<string, unknown>) => T) | null,
): readonly T[] {
  let next = rows;
  for (const record of records) {
    if (!isRecord(record) || record.id === null || record.id === undefined) continue;
    const copy = structuredClone(record);
    next = patchRow(next, String(record.id), normalize ? (normalize(copy) as Record<string, unknown>) : copy);
  }
  return next;
}

/** The rows with the row of `id` replaced by `row` (a cell edit taken back); unchanged when it is gone. */
export function restoreRow<T extends PageRow>(rows: readonly T[], row: T): readonly T[] {
  const index = rows.findIndex((current) => current.id === row.id);
  if (index < 0) return rows;
  const next = [...rows];
  next[index] = row;
  return next;
}

/** The rows without those of `ids`. */
export function removeRows<T extends PageRow>(rows: readonly T[], ids: readonly string[]): readonly T[] {
  const gone = new Set(ids);
  return rows.filter((row) => !gone.has(String(row.id)));
}

/** Deleted rows put back at the end after a failed delete, each at most once. */
export function appendRows<T extends PageRow>(rows: readonly T[], restored: readonly T[]): readonly T[] {
  const present = new Set(rows.map((row) => row.id));
  const missing = restored.filter((row) => !present.has(row.id));
  return missing.length === 0 ? rows : [...rows, ...missing];
}
