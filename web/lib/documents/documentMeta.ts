// What the server tells about stored files (their name when uploaded and their
// MIME type), asked in batches: every path asked during one turn of the event
// loop travels in one `get_documents_by_paths`, however many thumbnails ask.
// Kept for the page load; entries leave only through `invalidateDocumentMeta`.

import { useEffect, useState } from "react";
import { getDocumentsByPaths } from "../api/documents";
import { DOCUMENT_META_INVALIDATED } from "../events";
import type { DocumentMeta } from "../types/document";
import { onSessionEnded } from "../session";

/** What is known of one stored file; null when the server had no entry for it. */
export interface DocumentMetaValue {
  originalName: string | null;
  mimeType: string | null;
}

export type DocumentMetaMap = ReadonlyMap<string, DocumentMetaValue | null>;

export interface DocumentMetaInvalidated {
  paths: string[];
}

interface Batch {
  paths: Set<string>;
  done: Promise<void>;
  finish: () => void;
}

export interface DocumentMetaCacheOptions {
  /** Sends one batch; by default `get_documents_by_paths`. */
  fetchMeta?: (paths: string[]) => Promise<readonly DocumentMeta[]>;
  /** Where the invalidation event is raised; by default the window. */
  events?: EventTarget;
}

/** One metadata cache with its batching; the page uses `documentMetaCache`. */
export function createDocumentMetaCache(options: DocumentMetaCacheOptions = {}) {
  const fetchMeta = options.fetchMeta ?? getDocumentsByPaths;
  const events = () => options.events ?? (typeof window === "undefined" ? null : window);
  const cache = new Map<string, DocumentMetaValue | null>();
  const inFlight = new Map<string, Promise<void>>();
  let current: Batch | null = null;

  async function flush(batch: Batch): Promise<void> {
    if (current === batch) current = null;
    const paths = [...batch.paths];
    try {
      const reply = await fetchMeta(paths);
      const byPath = new Map<string, DocumentMeta>();
      for (const entry of reply) if (!byPath.has(entry.path)) byPath.set(entry.path, entry);
      for (const path of paths) {
        // A path invalidated while its batch was under way is left for a new request.
        if (inFlight.get(path) !== batch.done) continue;
        const entry = byPath.get(path);
        cache.set(path, entry ? { originalName: entry.originalName ?? null, mimeType: entry.mimeType ?? null } : null);
      }
    } catch {
      // Nothing is cached; a later request asks again.
    } finally {
      for (const path of paths) if (inFlight.get(path) === batch.done) inFlight.delete(path);
      batch.finish();
    }
  }

  function openBatch(): Batch {
    let finish = () => {};
    const done = new Promise<void>((resolve) => (finish = resolve));
    const batch: Batch = { paths: new Set(), done, finish };
    // Runs after the current turn of the event loop, so that every path asked
    // in this turn joins the batch.
    setTimeout(() => void flush(batch), 0);
    return batch;
  }

  function get(path: string): DocumentMetaValue | null | undefined {
    return cache.get(path);
  }

  async function fetch(paths: readonly string[]): Promise<DocumentMetaMap> {
    const waits = new Set<Promise<void>>();
    for (const path of paths) {
      if (!path || cache.has(path)) continue;
      const pending = inFlight.get(path);
      if (pending) {
        waits.add(pending);
        continue;
      }
      current ??= openBatch();
      current.paths.add(path);
      inFlight.set(path, current.done);
      waits.add(current.done);
    }
    await Promise.all(waits);
    const answer = new Map<string, DocumentMetaValue | null>();
    for (const path of paths) if (cache.has(path)) answer.set(path, cache.get(path) ?? null);
    return answer;
  }

  function invalidate(paths: readonly string[]): void {
    const present = [...new Set(paths)].filter((path) => cache.has(path) || inFlight.has(path));
    for (const path of present) {
      cache.delete(path);
      inFlight.delete(path);
    }
    if (present.length === 0) return;
    events()?.dispatchEvent(
      new CustomEvent<DocumentMetaInvalidated>(DOCUMENT_META_INVALIDATED, { detail: { paths: present } }),
    );
  }

  /** Forgets every path, cached or under way, and tells every user holding one. */
  function clear(): void {
    invalidate([...cache.keys(), ...inFlight.keys()]);
  }

  return { get, fetch, invalidate, clear, events };
}

export type DocumentMetaCache = ReturnType<typeof createDocumentMetaCache>;

/** The page's metadata cache, emptied when the signed-in user's session ends. */
export const documentMetaCache = createDocumentMetaCache();
onSessionEnded(() => documentMetaCache.clear());

/** The cached value of a path (null: the server has none), or undefined when not cached. */
export const getCachedDocumentMeta = (path: string) => documentMetaCache.get(path);

/** Completes with every given path that is cached afterwards, with its value. */
export const fetchDocumentMeta = (paths: readonly string[]) => documentMetaCache.fetch(paths);

/** Drops the paths from the cache and tells every user holding one of them. */
export const invalidateDocumentMeta = (paths: readonly string[]) => documentMetaCache.invalidate(paths);

/** The distinct non-empty paths, sorted, joined with "|". */
export function documentMetaKey(paths: readonly string[]): string {
  return [...new Set(paths.filter((path) => path !== ""))].sort().join("|");
}

const EMPTY: DocumentMetaMap = new Map();

/** True when both maps hold the same paths with equal names and MIME types. */
export function sameDocumentMeta(a: DocumentMetaMap, b: DocumentMetaMap): boolean {
  if (a.size !== b.size) return false;
  for (const [path, value] of a) {
    if (!b.has(path)) return false;
    const other = b.get(path);
    if (value?.originalName !== other?.originalName || value?.mimeType !== other?.mimeType) return false;
    if ((value === null) !== (other === null)) return false;
  }
  return true;
}

function cachedOf(cache: DocumentMetaCache, key: string): DocumentMetaMap {
  if (key === "") return EMPTY;
  const found = new Map<string, DocumentMetaValue | null>();
  for (const path of key.split("|")) {
    const value = cache.get(path);
    if (value !== undefined) found.set(path, value);
  }
  return found;
}

/**
 * Name and MIME type of each path, fetched in the shared batches; its user
 * draws again when values arrive or one of its paths is invalidated, and not
 * when a fetch brings nothing new.
 */
export function useDocumentMeta(paths: readonly string[], cache: DocumentMetaCache = documentMetaCache): DocumentMetaMap {
  const key = documentMetaKey(paths);
  const [result, setResult] = useState<DocumentMetaMap>(() => cachedOf(cache, key));
  const [version, setVersion] = useState(0);

  useEffect(() => {
    const target = cache.events();
    if (key === "" || !target) return;
    const mine = new Set(key.split("|"));
    const onInvalidated = (event: Event) => {
      const detail = (event as CustomEvent<DocumentMetaInvalidated>).detail;
      if (detail?.paths?.some((path) => mine.has(path))) setVersion((v) => v + 1);
    };
    target.addEventListener(DOCUMENT_META_INVALIDATED, onInvalidated);
    return () => target.removeEventListener(DOCUMENT_META_INVALIDATED, onInvalidated);
  }, [cache, key]);

  useEffect(() => {
    let live = true;
    const paths = key === "" ? [] : key.split("|");
    void cache.fetch(paths).then((answer) => {
      if (live) setResult((previous) => (sameDocumentMeta(previous, answer) ? previous : answer));
    });
    return () => {
      live = false;
    };
  }, [cache, key, version]);

  return result;
}
