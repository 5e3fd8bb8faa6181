"use client";

// The remembered values of the master data page: read through the query
// cache (read again at every change the server reports), corrected and
// removed one by one, each change applied to the cached list from the
// server's answer. The one open edit is a form over the edited value as the
// server holds it: while its text is as read, it follows the server (another
// administrator's correction); once typed into, typing wins over every read.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { deleteFieldMemory, formatError, updateFieldMemory } from "@/lib/api";
import { useQueryRead, useServerForm } from "@/lib/forms/useServerForm";
import { fieldMemoriesQuery } from "@/lib/queries";
import type { FieldMemory } from "@/lib/types";
import { editedMemoryForm, isTypedOver } from "./masterDataRules";

/** The key of a memory's saving mark. */
export const savingKey = (id: string) => `fm:${id}`;

export interface MemoryEdit {
  id: string;
  text: string;
  /** The list the edit was opened in: a memory under a ledger of both lists is edited in one of them. */
  list: string;
}

/** Which memory is edited, in which list. */
type Editing = Omit<MemoryEdit, "text">;

const NO_MEMORIES: FieldMemory[] = [];

export function useFieldMemories() {
  const client = useQueryClient();
  const query = useQuery(fieldMemoriesQuery());
  const memories = query.data ?? NO_MEMORIES;
  // Nothing read yet, and the last read failed: said in place, with a way to read again.
  const failure = query.data === undefined && query.isError && !query.isFetching ? formatError(query.error) : null;
  const loading = query.data === undefined && failure === null;
  const [saving, setSaving] = useState<ReadonlySet<string>>(() => new Set());
  const [editing, setEditing] = useState<Editing | null>(null);
  const form = useServerForm(useQueryRead(fieldMemoriesQuery(), (list) => editedMemoryForm(list, editing?.id ?? null)));
  const latest = useRef({ editing, form });
  useLayoutEffect(() => {
    latest.current = { editing, form };
  });

  // A failed read is reported once it settles (not again while a remount reads anew).
  const failed = query.isError && !query.isFetching ? query.error : null;
  useEffect(() => {
    if (failed) toast.error(formatError(failed));
  }, [failed]);

  // The edited value removed meanwhile (in another window): its edit goes with it (nothing is left to show or
  // save), saying so when text was typed into it.
  const gone = editing !== null && query.data !== undefined && !query.data.some((memory) => memory.id === editing.id);
  const typed = form.changed.length > 0;
  const typedBefore = useRef(false);
  useEffect(() => {
    if (gone && typedBefore.current) toast.error("The value you were editing was removed meanwhile; your text was not saved");
    typedBefore.current = typed;
  }, [gone, typed]);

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

  /** Whether the open edit holds typed text not saved yet: text typed here that differs from the stored value. */
  const hasChanges = useCallback(() => {
    const { editing: open, form: edit } = latest.current;
    if (open === null || edit.values === null || !edit.hasUnsavedChanges()) return false;
    const stored = client.getQueryData(fieldMemoriesQuery().queryKey)?.find((memory) => memory.id === open.id);
    return isTypedOver(edit.values.text, stored?.value);
  }, [client]);

  /**
   * Saves the edited text (trimmed) over the value as the server holds it
   * now; an empty text sends nothing and keeps the editor open. Text typed
   * while the save runs stays in the open editor, unsaved.
   */
  const saveEdit = useCallback(async () => {
    const { editing: open, form: edit } = latest.current;
    if (!open || edit.values === null) return;
    const value = edit.values.text.trim();
    if (value === "" || marks.current.has(savingKey(open.id))) return;
    // Enter on the text as it is stored ends the edit without a change.
    if (!hasChanges()) {
      setEditing(null);
      return;
    }
    mark(open.id, true);
    try {
      const saved = await edit.save(async ({ values }) => {
        const updated = await updateFieldMemory(open.id, values.text.trim());
        setMemories((list) => list.map((memory) => (memory.id === updated.id ? updated : memory)));
        return { text: updated.value };
      });
      if (saved) {
        if (!latest.current.form.hasUnsavedChanges()) setEditing((now) => (now?.id === open.id ? null : now));
        toast.success("Updated");
      }
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      mark(open.id, false);
    }
  }, [hasChanges, mark, setMemories]);

  /** Opens the editor on a memory in a list; typed text of another open edit is never dropped for it. */
  const startEdit = useCallback(
    (memory: FieldMemory, list: string) => {
      const open = latest.current.editing;
      if (open && (open.id !== memory.id || open.list !== list) && hasChanges()) {
        toast.error("Finish the open edit first: Enter saves, Escape cancels");
        return;
      }
      setEditing({ id: memory.id, list });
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
        setEditing((open) => (open?.id === memory.id ? null : open));
        toast.success(`Removed "${memory.value}"`);
      } catch (failure) {
        toast.error(formatError(failure));
      } finally {
        mark(memory.id, false);
      }
    },
    [mark, setMemories],
  );

  const changeEdit = useCallback((text: string) => latest.current.form.set("text", text), []);
  // An edit whose save runs stays open until the reply, which is laid over it (and no other edit opened meanwhile).
  const cancelEdit = useCallback(() => {
    const open = latest.current.editing;
    if (open === null || !marks.current.has(savingKey(open.id))) setEditing(null);
  }, []);
  // The same object for the page's whole life, so that rows not concerned by a change are not drawn again.
  const actions = useMemo(
    () => ({ startEdit, changeEdit, cancelEdit, hasChanges, saveEdit, remove }),
    [startEdit, changeEdit, cancelEdit, hasChanges, saveEdit, remove],
  );

  const text = form.values?.text;
  const edit = useMemo(() => (editing !== null && text !== undefined ? { ...editing, text } : null), [editing, text]);
  const editedValue = edit ? memories.find((memory) => memory.id === edit.id)?.value : undefined;

  return {
    memories,
    /** Whether the values were read: until then no ledger is shown without one. */
    read: query.data !== undefined,
    loading,
    /** Why the values could not be read, while none was read. */
    failure,
    retry: () => void query.refetch(),
    /** Whether the open edit holds typed text not saved yet, as of this render. */
    changed: edit !== null && form.changed.length > 0 && isTypedOver(edit.text, editedValue),
    /** The saving marks, under `savingKey` of each memory's id. */
    saving,
    edit,
    actions,
  };
}

export type FieldMemories = ReturnType<typeof useFieldMemories>;
export type MemoryActions = FieldMemories["actions"];
