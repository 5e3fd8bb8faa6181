"use client";

// Focusing a record on request (another window's event, or a focus asked for
// before the records arrived): its page is shown, its row scrolled into view
// and marked for a while.

import type { PaginationState } from "@tanstack/react-table";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { VELK_FOCUS_RECORD, onWindowEvent } from "@/lib/events";
import type { RowIds } from "./engine";
import { pageOfPosition } from "./pageArithmetic";
import { clearPendingRecordFocus, getPendingRecordFocus } from "./recordFocus";

/** How long a focused record keeps its mark. */
export const FOCUS_MARK_MS = 4200;
/** A focused row not yet drawn is looked for this many times, this far apart. */
export const FOCUS_SCROLL_TRIES = 20;
export const FOCUS_SCROLL_INTERVAL_MS = 50;

/** What the focus reads of the table: the row ids in their filtered and sorted order. */
export interface FocusTable {
  getPrePaginatedRowModel(): { rows: readonly { id: string }[] };
}

export interface RecordFocusOptions {
  table: FocusTable;
  data: unknown;
  dataIds: RowIds;
  pageSize: number;
  setPagination: Dispatch<SetStateAction<PaginationState>>;
}

/** Answers the id of the row marked as focused, and the ref of the scroll container to look for it in. */
export function useRecordFocus({ table, data, dataIds, pageSize, setPagination }: RecordFocusOptions) {
  const [focus, setFocus] = useState<{ id: string; serial: number } | null>(null);
  const focusSerial = useRef(0);
  const latest = useRef({ table, dataIds, pageSize });
  useLayoutEffect(() => {
    latest.current = { table, dataIds, pageSize };
  });
  const focusRecord = useCallback(
    (id: string): boolean => {
      const { table: current, dataIds: ids, pageSize: size } = latest.current;
      if (!ids.has(id)) return false;
      const position = current.getPrePaginatedRowModel().rows.findIndex((row) => row.id === id);
      if (position >= 0) setPagination((previous) => ({ ...previous, pageIndex: pageOfPosition(position, size) }));
      focusSerial.current += 1;
      setFocus({ id, serial: focusSerial.current });
      return true;
    },
    [setPagination],
  );

  useEffect(() => {
    const pending = getPendingRecordFocus();
    if (pending !== null && focusRecord(pending)) clearPendingRecordFocus();
  }, [data, focusRecord]);

  useEffect(
    () =>
      onWindowEvent(VELK_FOCUS_RECORD, (detail) => {
        const id = detail?.recordId;
        if (typeof id !== "string" || !focusRecord(id)) return;
        // Served: a later change of the records must not jump to it again.
        if (getPendingRecordFocus() === id) clearPendingRecordFocus();
      }),
    [focusRecord],
  );

  const container = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (!focus) return;
    let tries = 0;
    let retry: ReturnType<typeof setTimeout> | null = null;
    const scroll = () => {
      const row = [...(container.current?.querySelectorAll("tr[data-row-id]") ?? [])].find(
        (element) => element.getAttribute("data-row-id") === focus.id,
      );
      if (row) {
        row.scrollIntoView?.({ block: "center", behavior: "smooth" });
        return;
      }
      tries += 1;
      if (tries < FOCUS_SCROLL_TRIES) retry = setTimeout(scroll, FOCUS_SCROLL_INTERVAL_MS);
    };
    scroll();
    const unmark = setTimeout(() => setFocus((current) => (current?.serial === focus.serial ? null : current)), FOCUS_MARK_MS);
    return () => {
      if (retry) clearTimeout(retry);
      clearTimeout(unmark);
    };
  }, [focus]);

  return { focusedId: focus?.id ?? null, container };
}
