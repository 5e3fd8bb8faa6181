"use client";

import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
import { logger } from "@/lib/api";

export interface BulkDeleteProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The selected records' ids. */
  ids: string[];
  onBatchDelete: (ids: string[]) => unknown;
  /** Called after the batch delete succeeded. */
  onDeleted: () => void;
}

/**
 * The confirmation of a batch delete. Confirming closes it and waits for the
 * page's delete; the selection is cleared only when that succeeds (the page
 * reports a failure).
 */
export function BulkDelete({ open, onOpenChange, ids, onBatchDelete, onDeleted }: BulkDeleteProps) {
  const count = ids.length;

  const confirm = async () => {
    onOpenChange(false);
    logger.info("[BulkDelete] Calling onBatchDelete with IDs:", ids);
    try {
      await onBatchDelete(ids);
      logger.info("[BulkDelete] Success, clearing selection");
      onDeleted();
    } catch (failure) {
      logger.error("[BulkDelete] Failed:", failure);
    }
  };

  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent className="sm:max-w-[400px]">
        <AlertDialogHeader>
          <AlertDialogTitle>{`Delete ${count} ${count === 1 ? "record" : "records"}?`}</AlertDialogTitle>
          <AlertDialogDescription>
            This action cannot be undone. The selected records will be permanently deleted along with their attachments.
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <Button variant="destructive" onClick={confirm}>
            Delete {count}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
