"use client";

import { useState } from "react";
import { seamlessRows, type SeamlessRow } from "./seamlessRows";

/**
 * The page's rows as the table shows them: unchanged rows keep their shown
 * objects across reloads and merged changes, so only changed rows redraw.
 * `compareFields` should be a constant list.
 */
export function useSeamlessTableData<T extends SeamlessRow>(
  rows: readonly T[],
  { compareFields }: { compareFields: readonly string[] },
): readonly T[] {
  const [state, setState] = useState(() => ({ source: rows, shown: rows }));
  if (state.source === rows) return state.shown;
  // The page's list changed: merged in the same render, before the table sees it.
  const next = { source: rows, shown: seamlessRows(state.shown, rows, compareFields) };
  setState(next);
  return next.shown;
}
