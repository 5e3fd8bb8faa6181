"use client";

// The recent documents of a record kind, loaded afresh at each opening of the
// browser. The list of an earlier opening stays until the new one arrives; a
// failed load keeps it and says why; an answer for an earlier opening is dropped.
// While open, a change that takes a shown document off its record (replaced in
// the preview, detached, its record deleted) loads the list again.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, getRecentDocuments } from "@/lib/api";
import type { BankEntityType } from "@/lib/domainConstants";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import type { RecentDocument } from "@/lib/types";
import { RECENT_DOCUMENTS_LIMIT, changeDropsShown, withReplacedPath } from "./browserRules";

interface Loaded {
  list: readonly RecentDocument[];
  loading: boolean;
  /** The opening (and kind) the loading mark was last set for. */
  for: string | null;
}

export function useRecentDocuments(open: boolean, entityType: BankEntityType) {
  const [state, setState] = useState<Loaded>({ list: [], loading: false, for: null });
  const [reloads, setReloads] = useState(0);
  const listRef = useRef(state.list);
  useEffect(() => {
    listRef.current = state.list;
  });

  useEffect(() => {
    if (!open) return;
    return onWindowEvent(DATA_CHANGED, (change) => {
      if (changeDropsShown(listRef.current, change, entityType)) setReloads((count) => count + 1);
    });
  }, [open, entityType]);

  // Each opening (or a new kind, or a reload, while open) shows the spinner from its first paint.
  const opening = open ? `${entityType}:${reloads}` : null;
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
  }, [open, entityType, reloads]);

  const replacePath = useCallback(
    (oldPath: string, newPath: string) =>
      setState((previous) => ({ ...previous, list: withReplacedPath(previous.list, oldPath, newPath) })),
    [],
  );

  return { list: state.list, loading: state.loading, replacePath };
}
