// The details of stored files (their name when uploaded and their MIME type)
// as the thumbnails show them, read through the query cache one path at a
// time and sent in batches (`documentMetaQuery`).

import { useQueries } from "@tanstack/react-query";
import { useMemo } from "react";
import { documentMetaQuery, type DocumentMetaValue } from "../queries";

export type DocumentMetaMap = ReadonlyMap<string, DocumentMetaValue | null>;

/** The distinct non-empty paths, sorted, joined with "|". */
export function documentMetaKey(paths: readonly string[]): string {
  return [...new Set(paths.filter((path) => path !== ""))].sort().join("|");
}

// The values alone, compared deeply by the cache, so a read bringing nothing new keeps the result.
const valuesOf = (results: readonly { data?: DocumentMetaValue | null }[]) => results.map((result) => result.data);

/**
 * Name and MIME type of each path that has been read (null: the server has
 * none); its user draws again when values arrive or change, and not when a
 * read brings nothing new.
 */
export function useDocumentMeta(paths: readonly string[]): DocumentMetaMap {
  const key = documentMetaKey(paths);
  const wanted = useMemo(() => (key === "" ? [] : key.split("|")), [key]);
  const values = useQueries({ queries: wanted.map((path) => documentMetaQuery(path)), combine: valuesOf });
  return useMemo(() => {
    const found = new Map<string, DocumentMetaValue | null>();
    wanted.forEach((path, index) => {
      const value = values[index];
      if (value !== undefined) found.set(path, value);
    });
    return found;
  }, [wanted, values]);
}
