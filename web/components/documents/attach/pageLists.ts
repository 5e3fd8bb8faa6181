// The pages of the desktop panel's tiles and every change made to them. Pure:
// the caller makes the keys and the local addresses and releases the old ones.

import type { AttachmentPage, PageLists } from "./types";

/** The key of a page that was already stored on the record. */
export function storedPageKey(path: string): string {
  return `existing:${path}`;
}

function withList(lists: PageLists, type: string, pages: readonly AttachmentPage[]): PageLists {
  const next = new Map(lists);
  if (pages.length === 0) next.delete(type);
  else next.set(type, pages);
  return next;
}

/** New local files become pages at the end of the type's list. */
export function appendPages(lists: PageLists, type: string, pages: readonly AttachmentPage[]): PageLists {
  if (pages.length === 0) return lists;
  return withList(lists, type, [...(lists.get(type) ?? []), ...pages]);
}

export interface Replacement {
  file: File;
  blobUrl?: string;
  mimeType?: string;
}

/**
 * A new file takes a page's place: the page keeps its key, type and position,
 * holds the new file, loses its stored path and mark, and remembers which
 * stored path it replaces.
 */
export function replacePage(lists: PageLists, type: string, key: string, replacement: Replacement): PageLists {
  const pages = lists.get(type);
  const index = pages?.findIndex((page) => page.key === key) ?? -1;
  if (!pages || index < 0) return lists;
  const old = pages[index];
  const replacesPath = old.file ? old.replacesPath : (old.replacesPath ?? old.path);
  const page: AttachmentPage = {
    key: old.key,
    type: old.type,
    status: "PENDING",
    file: replacement.file,
    blobUrl: replacement.blobUrl,
    mimeType: replacement.mimeType,
    ...(replacesPath ? { replacesPath } : {}),
  };
  const next = [...pages];
  next[index] = page;
  return withList(lists, type, next);
}

/**
 * A stored document picked in the documents browser joins the end of its
 * type's list as a staged page (attached at the dialog's button); a path the
 * tiles already hold is not added twice.
 */
export function stageStoredPage(lists: PageLists, page: AttachmentPage): PageLists {
  if (!page.path || allPages(lists).some((held) => held.path === page.path || held.replacesPath === page.path)) return lists;
  return appendPages(lists, page.type, [page]);
}

/** Takes a page out; a list left empty disappears. */
export function removePage(lists: PageLists, type: string, key: string): PageLists {
  const pages = lists.get(type);
  if (!pages || !pages.some((page) => page.key === key)) return lists;
  return withList(
    lists,
    type,
    pages.filter((page) => page.key !== key),
  );
}

/** Moves a page within its list to the place of another. */
export function movePage(lists: PageLists, type: string, fromKey: string, toKey: string): PageLists {
  const pages = lists.get(type);
  if (!pages) return lists;
  const from = pages.findIndex((page) => page.key === fromKey);
  const to = pages.findIndex((page) => page.key === toKey);
  if (from < 0 || to < 0 || from === to) return lists;
  const moved = pages.filter((_, index) => index !== from);
  moved.splice(to, 0, pages[from]);
  return withList(lists, type, moved);
}

/**
 * The record's documents to show as stored pages: those with a text path and
 * type (plain-text entries are not shown), of a type that has a tile, not
 * detached during this opening; each path once, grouped by type in order.
 */
export function storedDocumentsByType(
  documents: unknown,
  tileTypes: readonly string[],
  detached: ReadonlySet<string>,
): Map<string, string[]> {
  const grouped = new Map<string, string[]>();
  if (!Array.isArray(documents)) return grouped;
  const seen = new Set<string>();
  for (const entry of documents) {
    if (typeof entry !== "object" || entry === null) continue;
    const { path, type } = entry as { path?: unknown; type?: unknown };
    if (typeof path !== "string" || !path || typeof type !== "string" || !type) continue;
    if (!tileTypes.includes(type) || detached.has(path) || seen.has(path)) continue;
    seen.add(path);
    grouped.set(type, [...(grouped.get(type) ?? []), path]);
  }
  return grouped;
}

/** Appends the stored pages a list does not hold yet (by path), after the pages it holds. */
export function mergeStoredPages(
  lists: PageLists,
  stored: ReadonlyMap<string, readonly string[]>,
  addressOf: (path: string) => string | undefined,
): PageLists {
  let next = lists;
  for (const [type, paths] of stored) {
    const held = new Set((next.get(type) ?? []).flatMap((page) => [page.path, page.replacesPath]));
    const added = paths
      .filter((path) => !held.has(path))
      .map((path): AttachmentPage => ({
        key: storedPageKey(path),
        type,
        status: "UPLOADED",
        path,
        resolvedUrl: addressOf(path),
        existing: true,
      }));
    next = appendPages(next, type, added);
  }
  return next;
}

/** True while any page holds a local file, or an upload that is not on the record yet. */
export function holdsLocalFiles(lists: PageLists): boolean {
  for (const pages of lists.values()) if (pages.some((page) => page.file || page.unattached)) return true;
  return false;
}

/**
 * True while any page waits to reach the record: a local file, an upload not
 * attached yet, or a stored document staged from the documents browser.
 */
export function holdsUnattachedPages(lists: PageLists): boolean {
  return holdsLocalFiles(lists) || allPages(lists).some((page) => page.path !== undefined && !page.existing);
}

/** Every local address the pages hold. */
export function localAddresses(lists: PageLists): string[] {
  return [...lists.values()].flatMap((pages) => pages.flatMap((page) => (page.blobUrl ? [page.blobUrl] : [])));
}

/** Every page of every tile, tiles in map order and pages in order. */
export function allPages(lists: PageLists): AttachmentPage[] {
  return [...lists.values()].flat();
}

/** A page's file the image editor refuses: a PDF by its type or by its name, whatever its kind says. */
export function isPdfFile(file: Pick<File, "name" | "type">): boolean {
  return file.type === "application/pdf" || file.name.toLowerCase().endsWith(".pdf");
}
