"use client";

// The preview's addresses of stored paths: each stored path is looked up once
// (a failed lookup uses the path itself); answers arriving together are added
// at once. The map outlives each opening, so a document replaced in the
// preview keeps showing its new file.

import { useCallback, useEffect, useState } from "react";
import { unresolvedPaths, type PreviewItem } from "./previewItems";
import { resolveAddress } from "./useImageReplacement";

export function usePreviewAddresses(files: readonly PreviewItem[]) {
  const [addresses, setAddresses] = useState<ReadonlyMap<string, string>>(new Map());
  const missing = unresolvedPaths(files, addresses);
  const key = missing.join("\n");

  useEffect(() => {
    if (key === "") return;
    let live = true;
    const paths = key.split("\n");
    void Promise.all(paths.map(async (path) => [path, await resolveAddress(path)] as const)).then((answers) => {
      if (!live) return;
      setAddresses((old) => {
        const next = new Map(old);
        for (const [path, address] of answers) if (!next.has(path)) next.set(path, address);
        return next;
      });
    });
    return () => {
      live = false;
    };
  }, [key]);

  const setAddress = useCallback((path: string, address: string) => setAddresses((old) => new Map(old).set(path, address)), []);
  return { addresses, setAddress };
}
