"use client";

// The question asked before a page leaves its tile.

import { useState } from "react";
import {
  AlertDialog,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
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
    <AlertDialog open={page !== null} onOpenChange={(open) => !open && !busy && onClose()}>
      <AlertDialogContent className="sm:max-w-sm">
        <AlertDialogHeader>
          <AlertDialogTitle>Remove this page?</AlertDialogTitle>
          <AlertDialogDescription>
            {stored
              ? "This detaches the page from the record now — the stored file is kept for audit history."
              : "The page has not been uploaded yet, so nothing on the record changes."}
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <Button variant="outline" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button variant="destructive" onClick={() => void remove()} disabled={busy}>
            Remove
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
