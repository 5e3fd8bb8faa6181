"use client";

// Which row of the table is edited and whether the add row is open. Each
// edit carries its own token: a form closes only the edit it was opened as
// (a save that returns after another row was opened leaves that row open),
// and the token names the edit to the leave guards, so that opening another
// row first lets the edited one save or ask. An edit ends for good when its
// record leaves the rows (deleted elsewhere): a record that comes back comes
// back as a row, never as a form the user did not open.

import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { requestLeave } from "@/lib/leaveGuard";
import type { RowIds } from "./engine";

export interface RowEdit {
  rowId: string;
  /** The clicked column, whose field takes the focus. */
  field: string;
  /** This edit and no other: compared by identity. */
  token: object;
}

/** `rowIds`: the ids of the table's records. */
export function useRowEditing(rowIds: RowIds) {
  const [editing, setEditingState] = useState<RowEdit | null>(null);
  const editingRef = useRef<RowEdit | null>(null);
  const [adding, setAdding] = useState(false);

  const setEditing = useCallback((next: RowEdit | null) => {
    editingRef.current = next;
    setEditingState(next);
  }, []);

  useLayoutEffect(() => {
    const current = editingRef.current;
    if (current !== null && !rowIds.has(current.rowId)) setEditing(null);
  }, [rowIds, setEditing]);

  /**
   * Runs a change that takes the edited row away (another row opened, another
   * page, a search, a filter, a sort), once the edited row has been saved or
   * left; at once when no row is edited.
   */
  const whenEditLeft = useCallback((apply: () => void) => {
    const current = editingRef.current;
    if (current === null) apply();
    else requestLeave(apply, current.token);
  }, []);

  /** Opens the row form on a clicked cell; another row's edit is saved or left first. */
  const editCell = useCallback(
    (rowId: string, field: string) => {
      const open = () => setEditing({ rowId, field, token: {} });
      if (editingRef.current?.rowId === rowId) open();
      else whenEditLeft(open);
    },
    [setEditing, whenEditLeft],
  );

  /** Ends the edit `token` stands for; a later edit stays open. */
  const closeEdit = useCallback(
    (token: object) => {
      if (editingRef.current?.token === token) setEditing(null);
    },
    [setEditing],
  );

  const openAdd = useCallback(() => setAdding(true), []);
  const closeAdd = useCallback(() => setAdding(false), []);

  return { editing, adding, editCell, closeEdit, whenEditLeft, openAdd, closeAdd };
}
