// The preview of a record's documents follows the record as it changes
// elsewhere: a document taken off the record leaves the preview, and a
// record deleted takes the preview with it.

import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import { deletesRecord, isChangeOf, recordKindNamed, type DataChange } from "@/lib/events";
import { itemPath, storedPathOf, type PreviewItem } from "./previewItems";

/** What a change means for the preview of a record's documents: the record is gone, or holds these documents now. */
export type PreviewedRecordChange = { gone: true } | { documents: readonly unknown[] };

/** The change's meaning for the preview of `entityId` of `entityType`; null when it concerns neither. */
export function previewedRecordChange(
  change: DataChange | null | undefined,
  entityType: string,
  entityId: string,
): PreviewedRecordChange | null {
  const kind = recordKindNamed(entityType);
  if (!change || kind === undefined) return null;
  if (deletesRecord(change, kind, entityId)) return { gone: true };
  if (change.action !== "update" || !isChangeOf(change, kind)) return null;
  const record = change.data;
  if (typeof record !== "object" || record === null) return null;
  const { id, documents } = record as { id?: unknown; documents?: unknown };
  return String(id) === entityId && Array.isArray(documents) ? { documents } : null;
}

function documentPaths(documents: readonly unknown[]): Set<string> {
  const paths = normalizeDocuments(documents).map((document) => (document as { path?: unknown } | null)?.path);
  return new Set(paths.filter((path) => typeof path === "string"));
}

/**
 * The positions of the items still on the record, in order. An item stays
 * while one of its paths (its own, or those a replacement made in the preview
 * gives it: `pathsOf`) is among the record's documents; an item that names no
 * stored file stays.
 */
export function itemsOnRecord(
  items: readonly PreviewItem[],
  documents: readonly unknown[],
  pathsOf: (storedPath: string) => readonly string[],
): number[] {
  const onRecord = documentPaths(documents);
  const kept: number[] = [];
  items.forEach((item, index) => {
    const stored = storedPathOf(itemPath(item));
    if (stored === undefined || pathsOf(stored).some((path) => onRecord.has(path))) kept.push(index);
  });
  return kept;
}

/**
 * The item shown among the kept ones when `wanted` was: itself while kept,
 * else the next kept after it, else the last kept; -1 when none is kept.
 */
export function shownItem(kept: readonly number[], wanted: number): number {
  if (kept.length === 0) return -1;
  return kept.find((index) => index >= wanted) ?? kept[kept.length - 1];
}
