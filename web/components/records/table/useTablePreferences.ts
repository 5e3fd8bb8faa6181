"use client";

import type { ColumnSizingState } from "@tanstack/react-table";
import { useEffect } from "react";
import { saveTablePreferences } from "@/lib/api";
import type { ColumnMeta } from "@/lib/types";
import type { RecordsTableId } from "@/lib/domainConstants";

/** The table waits this long after the last layout change before saving the preferences. */
export const PREFERENCE_SAVE_DELAY_MS = 1000;

/** Saves the column order, widths and types of a table once they have rested a moment. */
export function useTablePreferences(
  tableId: RecordsTableId | undefined,
  columnOrder: readonly string[],
  columnSizing: ColumnSizingState,
  columnTypes: Record<string, ColumnMeta>,
) {
  useEffect(() => {
    if (!tableId) return;
    const timer = setTimeout(() => {
      saveTablePreferences(tableId, { columnOrder, columnSizing }, columnTypes).catch(() => undefined);
    }, PREFERENCE_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [tableId, columnOrder, columnSizing, columnTypes]);
}
