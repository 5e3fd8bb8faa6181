"use client";

import { useEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { cn } from "@/lib/utils";

/** Marks an open editor: Escape inside it cancels the edit, not the dialog. */
export const EDITOR_MARK = "data-preview-editor";

/** When an editor closes, the focus goes back to its Edit button, so the keyboard keeps its place. */
export function useFocusAfterEdit(editing: boolean): RefObject<HTMLButtonElement | null> {
  const button = useRef<HTMLButtonElement | null>(null);
  const wasEditing = useRef(editing);
  useEffect(() => {
    if (wasEditing.current && !editing) button.current?.focus();
    wasEditing.current = editing;
  }, [editing]);
  return button;
}

export interface PreviewFieldProps {
  label: string;
  value: string;
  emptyText: string;
  placeholder?: string;
  editable: boolean;
  applicable?: boolean;
  /** Why the field does not apply. */
  hint?: string;
  multiline?: boolean;
  /** The text being typed while the editor is open; undefined while closed. */
  draft: string | undefined;
  onEdit: () => void;
  onDraft: (text: string) => void;
  onSave: () => void;
  onCancel: () => void;
}

function fieldState(editable: boolean, applicable: boolean): string {
  if (!applicable) return "Not needed";
  return editable ? "Edit" : "Fixed";
}

/** One head value of the voucher: shown, fixed, not needed, or edited in place. */
export function PreviewField({
  label,
  value,
  emptyText,
  placeholder,
  editable,
  applicable = true,
  hint,
  multiline = false,
  draft,
  onEdit,
  onDraft,
  onSave,
  onCancel,
}: PreviewFieldProps) {
  const state = fieldState(editable, applicable);
  const editButton = useFocusAfterEdit(draft !== undefined);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    } else if (event.key === "Enter" && (!multiline || event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      onSave();
    }
  };

  return (
    <div className="flex min-w-0 flex-col gap-1 rounded-md border p-2" role="group" aria-label={label}>
      <div className="flex items-center justify-between gap-2 text-xs">
        <span className="font-medium text-muted-foreground">{label}</span>
        {state === "Edit" && draft === undefined ? (
          <Button
            ref={editButton}
            type="button"
            variant="link"
            size="sm"
            className="h-auto p-0 text-xs"
            aria-label={`Edit ${label}`}
            onClick={onEdit}
          >
            Edit
          </Button>
        ) : state === "Edit" ? null : (
          <span className="text-muted-foreground">{state}</span>
        )}
      </div>
      {draft !== undefined ? (
        <div className="flex flex-col gap-1" {...{ [EDITOR_MARK]: "" }}>
          {multiline ? (
            <textarea
              autoFocus
              rows={2}
              aria-label={label}
              placeholder={placeholder}
              value={draft}
              onChange={(event) => onDraft(event.target.value)}
              onKeyDown={onKeyDown}
              className="w-full rounded-md border border-input bg-transparent px-3 py-1 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
            />
          ) : (
            <Input
              autoFocus
              className="h-8"
              aria-label={label}
              placeholder={placeholder}
              value={draft}
              onChange={(event) => onDraft(event.target.value)}
              onKeyDown={onKeyDown}
            />
          )}
          <div className="flex justify-end gap-1">
            <Button type="button" size="sm" className="h-7" onClick={onSave}>
              Save
            </Button>
            <Button type="button" size="sm" variant="outline" className="h-7" onClick={onCancel}>
              Cancel
            </Button>
          </div>
        </div>
      ) : applicable ? (
        <span
          data-testid="field-value"
          className={cn("text-sm break-words whitespace-pre-wrap", !value && "text-muted-foreground")}
        >
          {value || emptyText}
        </span>
      ) : (
        <>
          <span
            data-testid="field-value"
            title={hint ?? "Not needed for this voucher type"}
            className="rounded border border-dashed px-2 py-0.5 text-sm text-muted-foreground line-through"
          >
            {hint ?? "Not needed"}
          </span>
          {hint ? <span className="text-[11px] text-muted-foreground">{hint}</span> : null}
        </>
      )}
    </div>
  );
}
