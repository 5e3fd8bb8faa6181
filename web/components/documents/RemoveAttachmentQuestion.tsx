"use client";

// The question asked before a document leaves a record. "Cancel" takes the
// focus when it opens, so that a stray Enter keeps the document.

import { ConfirmDialog } from "@/components/ui/ConfirmDialog";

export function RemoveAttachmentQuestion({
  open,
  onOpenChange,
  onRemove,
  onCloseAutoFocus,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onRemove: () => void;
  /** Where the focus goes when the question closes (it has no trigger to return to). */
  onCloseAutoFocus: (event: Event) => void;
}) {
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      onCloseAutoFocus={onCloseAutoFocus}
      title="Remove attachment?"
      confirmLabel="Remove"
      onConfirm={onRemove}
    />
  );
}
