"use client";

// One remembered value under a ledger: its text and use count, edited in
// place or removed.

import { memo, useRef } from "react";
import { CheckIcon, Loader2Icon, PencilIcon, Trash2Icon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import type { FieldMemory } from "@/lib/types";
import type { MemoryActions, MemoryEdit } from "./useFieldMemories";

interface MemoryChipProps {
  memory: FieldMemory;
  /** The ledger list the chip is drawn in. */
  list: string;
  /** The page's open edit when it is this chip's, else null. */
  edit: MemoryEdit | null;
  saving: boolean;
  actions: MemoryActions;
}

/** Drawn again only when its own memory, edit or saving mark changes. */
export const MemoryChip = memo(function MemoryChip({ memory, list, edit, saving, actions: memories }: MemoryChipProps) {
  const editButton = useRef<HTMLButtonElement>(null);
  // Enter or Escape ends the edit: the keyboard carries on from the chip's Edit button.
  useFocusReturn(edit !== null, editButton);

  if (edit) {
    return (
      <span className="inline-flex items-center gap-1 rounded-full border bg-background px-1 py-0.5" data-memory-id={memory.id}>
        <Input
          className="h-7 w-56"
          aria-label={`Edit ${memory.value}`}
          value={edit.text}
          autoFocus
          onChange={(event) => memories.changeEdit(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              void memories.saveEdit();
            } else if (event.key === "Escape") {
              event.preventDefault();
              event.stopPropagation();
              memories.cancelEdit();
            }
          }}
          // Leaving an unchanged value closes the editor; typed text stays until saved or dropped with Escape.
          onBlur={() => {
            if (!saving && !memories.hasChanges()) memories.cancelEdit();
          }}
        />
        <Button
          type="button"
          size="icon"
          variant="ghost"
          className="size-7"
          aria-label="Save"
          disabled={saving}
          // Acts before the field loses the focus, which would cancel the edit.
          onMouseDown={(event) => {
            event.preventDefault();
            void memories.saveEdit();
          }}
        >
          {saving ? <Loader2Icon className="animate-spin" /> : <CheckIcon />}
        </Button>
      </span>
    );
  }

  return (
    <span
      className="inline-flex max-w-full items-center gap-1 rounded-full border bg-muted/40 py-0.5 pr-1 pl-3 text-sm"
      data-memory-id={memory.id}
    >
      <span className="max-w-64 truncate" title={memory.value}>
        {memory.value}
      </span>
      <span className="text-xs text-muted-foreground">{memory.useCount}x</span>
      <Button
        type="button"
        size="icon"
        variant="ghost"
        className="size-6"
        ref={editButton}
        aria-label={`Edit "${memory.value}"`}
        title="Edit"
        disabled={saving}
        onClick={() => memories.startEdit(memory, list)}
      >
        <PencilIcon className="size-3.5" />
      </Button>
      <Button
        type="button"
        size="icon"
        variant="ghost"
        className="size-6"
        aria-label={`Delete "${memory.value}"`}
        title="Delete"
        disabled={saving}
        onClick={() => void memories.remove(memory)}
      >
        {saving ? <Loader2Icon className="size-3.5 animate-spin" /> : <Trash2Icon className="size-3.5 text-destructive" />}
      </Button>
    </span>
  );
});
