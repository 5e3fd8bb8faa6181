"use client";

// Which row of the table is edited and which add rows are open. Each edit
// carries its own token: a form closes only the edit it was opened as (a save
// that returns after another row was opened leaves that row open), and the
// token names the edit to the leave guards, so that opening another row first
// lets the edited one save or ask. An edit ends for good when its record
// leaves the rows (deleted elsewhere): a record that comes back comes back as
// a row, never as a form the user did not open.
//
// An add row whose create went through while the user typed on stays open as
// the row form of the record it made, where it is, with the focus and the
// text the user is typing: the record is drawn there and nowhere else. There
// is one add row at a time: Add Record opens none while one is open, adding
// or standing for its record. Like an edit, it ends for good when its
// record, once among the rows, leaves them.

import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { requestLeave } from "@/lib/leaveGuard";
import type { RowIds } from "./engine";
import type { TableRecord } from "./types";

export interface RowEdit {
  rowId: string;
  /** The clicked column, whose field takes the focus. */
  field: string;
  /** This edit and no other: compared by identity. */
  token: object;
}

/** An open add row: adding a record, or the row form of the record its create made. */
export interface AddRow<T extends TableRecord> {
  /** This add row and no other, from its opening to its close. */
  key: number;
  /** The record its create made; null while it adds one. */
  created: T | null;
}

/** The id of the record an add row stands for, once created. */
export function createdIdOf(addRow: AddRow<TableRecord>): string | null {
  const id = addRow.created?.id;
  return id === null || id === undefined ? null : String(id);
}

/** `rowIds`: the ids of the table's records. */
export function useRowEditing<T extends TableRecord>(rowIds: RowIds) {
  const [editing, setEditingState] = useState<RowEdit | null>(null);
  const editingRef = useRef<RowEdit | null>(null);
  /** The open add row, when there is one. */
  const [addRows, setAddRows] = useState<AddRow<T>[]>([]);
  const lastAddKey = useRef(0);
  /** Add rows whose record has been among the rows: its leaving them ends the form. */
  const seenCreated = useRef(new Set<number>());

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

  /** Opens the add row, unless one is open (adding, or standing for the record it made). */
  const openAdd = useCallback(() => {
    const key = ++lastAddKey.current;
    setAddRows((rows) => (rows.length > 0 ? rows : [{ key, created: null }]));
  }, []);
  /** Closes the add row `key` names, adding or standing for its record. */
  const closeAdd = useCallback((key: number) => {
    seenCreated.current.delete(key);
    setAddRows((rows) => rows.filter((addRow) => addRow.key !== key));
  }, []);

  // An add row standing for its record ends for good once that record, having been among the rows, leaves them.
  useLayoutEffect(() => {
    for (const addRow of addRows) {
      const id = createdIdOf(addRow);
      if (id === null) continue;
      if (rowIds.has(id)) seenCreated.current.add(addRow.key);
      else if (seenCreated.current.has(addRow.key)) closeAdd(addRow.key);
    }
  }, [rowIds, addRows, closeAdd]);

  /** The add row `key` names created `record`, whose row form it is from now on. */
  const addCreated = useCallback(
    (key: number, record: T) =>
      setAddRows((rows) => rows.map((addRow) => (addRow.key === key ? { ...addRow, created: record } : addRow))),
    [],
  );

  return { editing, addRows, editCell, closeEdit, whenEditLeft, openAdd, closeAdd, addCreated };
}
