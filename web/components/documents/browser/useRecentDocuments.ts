"use client";

// The recent documents of a record kind, loaded afresh at each opening of the
// browser. The list of an earlier opening stays until the new one arrives; a
// failed load keeps it and says why; an answer for an earlier opening is dropped.

import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import { formatError, getRecentDocuments } from "@/lib/api";
import type { RecentDocument } from "@/lib/types";
import { RECENT_DOCUMENTS_LIMIT, withReplacedPath } from "./browserRules";

interface Loaded {
  list: readonly RecentDocument[];
  loading: boolean;
  /** The opening (and kind) the loading mark was last set for. */
  for: string | null;
}

export function useRecentDocuments(open: boolean, entityType: string) {
  const [state, setState] = useState<Loaded>({ list: [], loading: false, for: null });

  // Each opening (or a new kind while open) shows the spinner from its first paint.
  const opening = open ? entityType : null;
  if (state.for !== opening) setState({ ...state, loading: opening !== null, for: opening });

  useEffect(() => {
    if (!open) return;
    let live = true;
    const current = () => live;
    getRecentDocuments(entityType, RECENT_DOCUMENTS_LIMIT).then(
      (list) => current() && setState((previous) => ({ ...previous, list, loading: false })),
      (failure: unknown) => {
        if (!current()) return;
        setState((previous) => ({ ...previous, loading: false }));
        toast.error("Failed to load documents", { description: formatError(failure) });
      },
    );
    return () => {
      // Closing (or another kind) makes this opening's answer an earlier one.
      live = false;
    };
  }, [open, entityType]);

  const replacePath = useCallback(
    (oldPath: string, newPath: string) =>
      setState((previous) => ({ ...previous, list: withReplacedPath(previous.list, oldPath, newPath) })),
    [],
  );

  return { list: state.list, loading: state.loading, replacePath };
}
