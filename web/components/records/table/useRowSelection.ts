"use client";

// The row selection of the records table: the ticked rows still among the
// records, one row ticked or cleared, the whole page at once from the header
// box, and the batch delete's dialog.

import type { RowSelectionState } from "@tanstack/react-table";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { rowIdsOf } from "./engine";
import type { TableRecord } from "./types";

export function useRowSelection(selection: boolean, data: readonly TableRecord[]) {
  const [rowSelection, setRowSelection] = useState<RowSelectionState>({});
  const dataIds = useMemo(() => rowIdsOf(data), [data]);
  const selectedIds = useMemo(
    () => (selection ? Object.keys(rowSelection).filter((id) => rowSelection[id] && dataIds.has(id)) : []),
    [selection, rowSelection, dataIds],
  );
  const [bulkOpen, setBulkOpen] = useState(false);
  const clearSelection = useCallback(() => setRowSelection({}), []);
  const toggleRow = useCallback((rowId: string, selected: boolean) => {
    setRowSelection((previous) => {
      const next = { ...previous };
      if (selected) next[rowId] = true;
      else delete next[rowId];
      return next;
    });
  }, []);
  return { rowSelection, setRowSelection, dataIds, selectedIds, bulkOpen, setBulkOpen, clearSelection, toggleRow };
}

/** The header box over the rows of the page shown: its state, and ticking or clearing them all. */
export function usePageSelection(
  rowSelection: RowSelectionState,
  setRowSelection: (update: (previous: RowSelectionState) => RowSelectionState) => void,
  pageIds: string[],
) {
  const pageSelected = pageIds.filter((id) => rowSelection[id]).length;
  const checked: boolean | "indeterminate" =
    pageSelected > 0 && pageSelected === pageIds.length ? true : pageSelected > 0 ? "indeterminate" : false;
  // The box's handler reads the rows shown at its click, while its identity stays (the header is memoised).
  const shownIds = useRef(pageIds);
  useLayoutEffect(() => {
    shownIds.current = pageIds;
  });
  const togglePage = useCallback(
    (ticked: boolean) =>
      setRowSelection((previous) => {
        const next = { ...previous };
        for (const id of shownIds.current) {
          if (ticked) next[id] = true;
          else delete next[id];
        }
        return next;
      }),
    [setRowSelection],
  );
  return { checked, togglePage };
}
