"use client";

import { ConfirmDialog } from "@/components/ui/ConfirmDialog";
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
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      className="sm:max-w-[400px]"
      title={`Delete ${count} ${count === 1 ? "record" : "records"}?`}
      description="This action cannot be undone. The selected records will be permanently deleted along with their attachments."
      confirmLabel={`Delete ${count}`}
      destructive
      onConfirm={() => void confirm()}
    />
  );
}
