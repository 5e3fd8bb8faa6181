// What the preview shows for each of its items: the path, the address, the
// kind, and whether the item may be edited and replaced on its record.

import { getFileKind, getFileName, isStoredPath, type FileKind } from "@/lib/documents/documentFileUtils";
import type { DocumentRef } from "@/lib/types";

/** A document of a record, or a plain stored path or address. */
/** `name`: the file's own name where the path does not carry it (a local object address). */
export type PreviewItem = string | (DocumentRef & { entityId?: string; name?: string });

/** Stored path → address, the replaced paths pointing at their new files. */
export type AddressMap = ReadonlyMap<string, string>;

export function itemPath(item: PreviewItem): string {
  return typeof item === "string" ? item : item.path;
}

/** The text cut at the first "?" and then at the first "#". */
function withoutQuery(text: string): string {
  return text.split("?", 1)[0].split("#", 1)[0];
}

/** An address's percent-encoding undone; the text itself when it is not valid encoding. */
function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/**
 * The address shown for an item: a stored path's entry in the map (none until
 * resolved); an address unchanged, unless its last path component is a key of
 * the map (a file replaced in this preview), then that entry.
 */
export function shownAddress(item: PreviewItem, addresses: AddressMap): string | undefined {
  const path = itemPath(item);
  if (isStoredPath(path)) return addresses.get(path);
  const last = decoded(getFileName(withoutQuery(path)));
  return addresses.get(last) ?? path;
}

export function itemKind(item: PreviewItem, address: string | undefined): FileKind {
  const mimeType = typeof item === "string" ? undefined : item.mimeType;
  return getFileKind(address || itemPath(item), mimeType);
}

/**
 * The name an item is shown and downloaded under: the name of `storedAs`, the
 * stored file a replacement in the preview put in the item's place, when
 * given; else the item's own name, else its path's last component.
 */
export function itemTitle(item: PreviewItem, storedAs?: string): string {
  if (storedAs !== undefined) return getFileName(storedAs);
  if (typeof item !== "string" && typeof item.name === "string" && item.name !== "") return item.name;
  return getFileName(itemPath(item));
}

/** The record an item belongs to: its own, else the dialog's. */
export function itemRecordId(item: PreviewItem, entityId: string | undefined): string | undefined {
  return (typeof item === "string" ? undefined : item.entityId) || entityId || undefined;
}

export function itemDocumentType(item: PreviewItem): string | undefined {
  return typeof item === "string" ? undefined : item.type || undefined;
}

export interface EditContext {
  entityType?: string;
  entityId?: string;
  disableEdit?: boolean;
}

/** Editing is offered for a picture with a path, on a known record, unless switched off. */
export function canEditItem(item: PreviewItem, kind: FileKind, context: EditContext): boolean {
  return (
    Boolean(context.entityType) &&
    Boolean(itemRecordId(item, context.entityId)) &&
    kind === "image" &&
    !context.disableEdit &&
    itemPath(item) !== ""
  );
}

/**
 * The stored path an item's path names: none for a local object or data
 * address; the text after "/attachments/" of an address of a stored file;
 * none for another web address; else the path itself. Query and fragment are
 * dropped first.
 */
export function storedPathOf(path: string): string | undefined {
  const lower = path.toLowerCase();
  if (lower.startsWith("blob:") || lower.startsWith("data:")) return undefined;
  const cut = withoutQuery(path);
  const marker = cut.indexOf("/attachments/");
  // Addresses carry the stored path percent-encoded.
  if (marker >= 0) return decoded(cut.slice(marker + "/attachments/".length)) || undefined;
  if (lower.startsWith("http://") || lower.startsWith("https://")) return undefined;
  return cut || undefined;
}

/** The index `step` away from `index`, wrapping at both ends. */
export function wrapIndex(index: number, step: number, count: number): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/** The stored paths among the items that have no address yet. */
export function unresolvedPaths(items: readonly PreviewItem[], addresses: AddressMap): string[] {
  return [...new Set(items.map(itemPath).filter((path) => isStoredPath(path) && !addresses.has(path)))];
}

/** The strip label of an item without a picture. */
export function kindLabel(kind: FileKind): string {
  return kind === "pdf" ? "PDF" : kind === "image" ? "IMG" : "DOC";
}
