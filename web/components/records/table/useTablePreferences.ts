"use client";

import type { ColumnSizingState } from "@tanstack/react-table";
import { useEffect, useRef, useSyncExternalStore } from "react";
import { saveTablePreferences } from "@/lib/api";
import type { RecordsTableId } from "@/lib/domainConstants";
import { isUserKnown, onUserKnownChange } from "@/lib/session";
import type { ColumnMeta } from "@/lib/types";
import { chosenLayout } from "./columnLayout";

/** The table waits this long after the last layout change before saving the preferences. */
export const PREFERENCE_SAVE_DELAY_MS = 1000;

/**
 * Saves the column order, widths and types of a table once they have rested a
 * moment: when first shown, then when the user's choice changed since the last
 * save (not when only the select column came or went, as it does with the
 * connection). Preferences are the signed-in user's: none is sent while no
 * user is known on the connection, and a change made meanwhile, or one whose
 * save failed, is saved once a user is known again.
 */
export function useTablePreferences(
  tableId: RecordsTableId | undefined,
  columnOrder: readonly string[],
  columnSizing: ColumnSizingState,
  columnTypes: Record<string, ColumnMeta>,
) {
  const userKnown = useSyncExternalStore(onUserKnownChange, isUserKnown, isUserKnown);
  // The table and `chosenLayout` of the last save sent and not failed.
  const saved = useRef<string | null>(null);

  useEffect(() => {
    if (!tableId || !userKnown) return;
    const layout = `${tableId}\n${chosenLayout(columnOrder, columnSizing, columnTypes)}`;
    if (layout === saved.current) return;
    const timer = setTimeout(() => {
      const before = saved.current;
      saved.current = layout;
      saveTablePreferences(tableId, { columnOrder, columnSizing }, columnTypes).catch(() => {
        if (saved.current === layout) saved.current = before;
      });
    }, PREFERENCE_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [tableId, userKnown, columnOrder, columnSizing, columnTypes]);
}
