"use client";

import { useEffect, useState } from "react";
import { getFileUrl } from "@/lib/api/connection";
import { isStoredPath } from "@/lib/documents/documentFileUtils";

/**
 * The address to show a file from: for a stored path the answer of
 * `getFileUrl` (none until it answers, none when it fails), else the text
 * itself. Worked out again when the path changes.
 */
export function useFileAddress(path: string): string | null {
  const stored = isStoredPath(path);
  const [found, setFound] = useState<{ path: string; address: string | null } | null>(null);

  useEffect(() => {
    if (!stored) return;
    let live = true;
    getFileUrl(path).then(
      (address) => live && setFound({ path, address }),
      () => live && setFound({ path, address: null }),
    );
    return () => {
      live = false;
    };
  }, [path, stored]);

  if (!stored) return path || null;
  return found?.path === path ? found.address : null;
}
