"use client";

import { useCallback, useState } from "react";
import { seamlessRows, withoutRow, type SeamlessRow } from "./seamlessRows";

export interface SeamlessTableData<T> {
  /** The list the table shows. */
  rows: readonly T[];
  /** Drops the row of `id` from the shown list at once. */
  removeItem(id: string): void;
}

/**
 * The page's rows as the table shows them: unchanged rows keep their shown
 * objects across reloads and merged changes, so only changed rows redraw.
 * `compareFields` should be a constant list.
 */
export function useSeamlessTableData<T extends SeamlessRow>(
  rows: readonly T[],
  { compareFields }: { compareFields: readonly string[] },
): SeamlessTableData<T> {
  const [state, setState] = useState(() => ({ source: rows, shown: rows }));
  let current = state;
  if (state.source !== rows) {
    // The page's list changed: merged in the same render, before the table sees it.
    current = { source: rows, shown: seamlessRows(state.shown, rows, compareFields) };
    setState(current);
  }
  const removeItem = useCallback((id: string) => {
    setState((now) => {
      const shown = withoutRow(now.shown, id);
      return shown === now.shown ? now : { ...now, shown };
    });
  }, []);
  return { rows: current.shown, removeItem };
}
