"use client";

// The question asked before a page leaves its tile.

import { useState } from "react";
import { ConfirmDialog } from "@/components/ui/ConfirmDialog";
import type { AttachmentPage } from "./types";

export interface RemovePageDialogProps {
  /** The page asked about; null when no question is open. */
  page: AttachmentPage | null;
  onClose: () => void;
  /** Removes the page; false when it stays (the detach failed). */
  onRemove: (page: AttachmentPage) => Promise<boolean>;
}

export function RemovePageDialog({ page, onClose, onRemove }: RemovePageDialogProps) {
  const [busy, setBusy] = useState(false);
  const stored = Boolean(page?.existing && page.path);
  const remove = async () => {
    if (!page) return;
    setBusy(true);
    try {
      if (await onRemove(page)) onClose();
    } finally {
      setBusy(false);
    }
  };
  return (
    <ConfirmDialog
      open={page !== null}
      onOpenChange={(open) => !open && !busy && onClose()}
      title="Remove this page?"
      description={
        stored
          ? "This detaches the page from the record now — the stored file is kept for audit history."
          : "The page has not been uploaded yet, so nothing on the record changes."
      }
      confirmLabel="Remove"
      destructive
      // It closes once the page is gone; a failed detach keeps the question open.
      staysOpenOnConfirm
      busy={busy}
      onConfirm={() => void remove()}
    />
  );
}
