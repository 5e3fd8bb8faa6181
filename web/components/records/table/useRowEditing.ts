"use client";

// Which row of the table is edited and whether the add row is open. Each
// edit carries its own token: a form closes only the edit it was opened as
// (a save that returns after another row was opened leaves that row open),
// and the token names the edit to the leave guards, so that opening another
// row first lets the edited one save or ask.

import { useCallback, useRef, useState } from "react";
import { requestLeave } from "@/lib/leaveGuard";

export interface RowEdit {
  rowId: string;
  /** The clicked column, whose field takes the focus. */
  field: string;
  /** This edit and no other: compared by identity. */
  token: object;
}

export function useRowEditing() {
  const [editing, setEditingState] = useState<RowEdit | null>(null);
  const editingRef = useRef<RowEdit | null>(null);
  const [adding, setAdding] = useState(false);

  const setEditing = useCallback((next: RowEdit | null) => {
    editingRef.current = next;
    setEditingState(next);
  }, []);

  /** Opens the row form on a clicked cell, once the row edited so far has been saved or left. */
  const editCell = useCallback(
    (rowId: string, field: string) => {
      const open = () => setEditing({ rowId, field, token: {} });
      const current = editingRef.current;
      if (current === null || current.rowId === rowId) open();
      else requestLeave(open, current.token);
    },
    [setEditing],
  );

  /** Ends the edit `token` stands for; a later edit stays open. */
  const closeEdit = useCallback(
    (token: object) => {
      if (editingRef.current?.token === token) setEditing(null);
    },
    [setEditing],
  );

  /**
   * Runs a change of the table's view that may take the edited row out of
   * sight (another page, a search, a filter, a sort), once the edited row has
   * been saved or left; at once when no row is edited.
   */
  const whenEditLeft = useCallback((apply: () => void) => {
    const current = editingRef.current;
    if (current === null) apply();
    else requestLeave(apply, current.token);
  }, []);

  const openAdd = useCallback(() => setAdding(true), []);
  const closeAdd = useCallback(() => setAdding(false), []);

  return { editing, adding, editCell, closeEdit, whenEditLeft, openAdd, closeAdd };
}
