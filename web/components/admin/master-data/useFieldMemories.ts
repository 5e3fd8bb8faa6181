"use client";

// The remembered values of the master data page: read through the query
// cache, corrected and removed one by one, each change applied to the cached
// list from the server's answer.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { deleteFieldMemory, formatError, updateFieldMemory } from "@/lib/api";
import { fieldMemoriesQuery } from "@/lib/queries";
import type { FieldMemory } from "@/lib/types";

/** The key of a memory's saving mark. */
export const savingKey = (id: string) => `fm:${id}`;

export interface MemoryEdit {
  id: string;
  text: string;
  /** The list the edit was opened in: a memory under a ledger of both lists is edited in one of them. */
  list: string;
}

const NO_MEMORIES: FieldMemory[] = [];

export function useFieldMemories() {
  const client = useQueryClient();
  const query = useQuery(fieldMemoriesQuery());
  const memories = query.data ?? NO_MEMORIES;
  const loading = query.isPending;
  const [saving, setSaving] = useState<ReadonlySet<string>>(() => new Set());
  const [edit, setEdit] = useState<MemoryEdit | null>(null);
  const editRef = useRef(edit);
  const memoriesRef = useRef(memories);
  useEffect(() => {
    editRef.current = edit;
    memoriesRef.current = memories;
  });

  // A failed read is reported once it settles (not again while a remount reads anew).
  const failure = query.isError && !query.isFetching ? query.error : null;
  useEffect(() => {
    if (failure) toast.error(formatError(failure));
  }, [failure]);

  /** Shows a change the server made in the cached list. */
  const setMemories = useCallback(
    (change: (list: FieldMemory[]) => FieldMemory[]) =>
      client.setQueryData(fieldMemoriesQuery().queryKey, (list) => change(list ?? [])),
    [client],
  );

  // The marks as of now, so a second Enter before the next render sends nothing.
  const marks = useRef(new Set<string>());
  const mark = useCallback((id: string, on: boolean) => {
    if (on) marks.current.add(savingKey(id));
    else marks.current.delete(savingKey(id));
    setSaving((current) => {
      const next = new Set(current);
      if (on) next.add(savingKey(id));
      else next.delete(savingKey(id));
      return next;
    });
  }, []);

  /** Saves the edited text (trimmed); an empty text sends nothing and keeps the editor open. */
  const saveEdit = useCallback(async () => {
    const current = editRef.current;
    if (!current) return;
    const value = current.text.trim();
    if (value === "" || marks.current.has(savingKey(current.id))) return;
    // Enter on the text as it was ends the edit without a change.
    if (value === memoriesRef.current.find((memory) => memory.id === current.id)?.value) {
      setEdit(null);
      return;
    }
    mark(current.id, true);
    try {
      const updated = await updateFieldMemory(current.id, value);
      setMemories((list) => list.map((memory) => (memory.id === updated.id ? updated : memory)));
      setEdit((open) => (open?.id === current.id ? null : open));
      toast.success("Updated");
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      mark(current.id, false);
    }
  }, [mark, setMemories]);

  /** Whether the open edit holds typed text not saved yet. */
  const hasChanges = useCallback(() => {
    const current = editRef.current;
    if (!current) return false;
    return current.text.trim() !== memoriesRef.current.find((memory) => memory.id === current.id)?.value;
  }, []);

  /** Opens the editor on a memory in a list; typed text of another open edit is never dropped for it. */
  const startEdit = useCallback(
    (memory: FieldMemory, list: string) => {
      const open = editRef.current;
      if (open && (open.id !== memory.id || open.list !== list) && hasChanges()) {
        toast.error("Finish the open edit first: Enter saves, Escape cancels");
        return;
      }
      setEdit({ id: memory.id, text: memory.value, list });
    },
    [hasChanges],
  );

  const remove = useCallback(
    async (memory: FieldMemory) => {
      if (marks.current.has(savingKey(memory.id))) return;
      mark(memory.id, true);
      try {
        await deleteFieldMemory(memory.id);
        setMemories((list) => list.filter((entry) => entry.id !== memory.id));
        // An edit of the memory open in the other list goes with it.
        setEdit((open) => (open?.id === memory.id ? null : open));
        toast.success(`Removed "${memory.value}"`);
      } catch (failure) {
        toast.error(formatError(failure));
      } finally {
        mark(memory.id, false);
      }
    },
    [mark, setMemories],
  );

  const changeEdit = useCallback((text: string) => setEdit((open) => (open ? { ...open, text } : open)), []);
  const cancelEdit = useCallback(() => setEdit(null), []);
  // The same object for the page's whole life, so that rows not concerned by a change are not drawn again.
  const actions = useMemo(
    () => ({ startEdit, changeEdit, cancelEdit, hasChanges, saveEdit, remove }),
    [startEdit, changeEdit, cancelEdit, hasChanges, saveEdit, remove],
  );

  const editedValue = edit ? memories.find((memory) => memory.id === edit.id)?.value : undefined;

  return {
    memories,
    loading,
    /** Whether the open edit holds typed text not saved yet, as of this render. */
    changed: edit !== null && edit.text.trim() !== editedValue,
    /** The saving marks, under `savingKey` of each memory's id. */
    saving,
    edit,
    actions,
  };
}

export type FieldMemories = ReturnType<typeof useFieldMemories>;
export type MemoryActions = FieldMemories["actions"];
