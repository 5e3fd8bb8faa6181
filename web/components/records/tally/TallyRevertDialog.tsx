"use client";

// The confirmation before a posting is taken back from the accounting
// package; its texts follow the last post's status, else the flag kind.

import { ConfirmDialog } from "@/components/ui/ConfirmDialog";
import type { TallyFlagKind, TallyPostRecord } from "@/lib/types";
import { revertTexts, revertVoucherLine } from "./tallyPostRules";

export interface TallyRevertDialogProps {
  open: boolean;
  flagKind: TallyFlagKind | string | null;
  isBusy: boolean;
  error: string | null;
  lastPost: TallyPostRecord | null;
  onClose: () => void;
  onConfirm: () => void;
}

export function TallyRevertDialog({ open, flagKind, isBusy, error, lastPost, onClose, onConfirm }: TallyRevertDialogProps) {
  const texts = revertTexts(flagKind, lastPost);
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
      className="sm:max-w-md"
      title={texts.title}
      description={texts.description}
      confirmLabel={texts.action}
      destructive={texts.destructive}
      // The owner closes it once the posting is taken back; a failure shows below the voucher.
      staysOpenOnConfirm
      busy={isBusy}
      busyLabel={texts.busy}
      onConfirm={onConfirm}
    >
      <div className="rounded-md border bg-muted/40 px-3 py-2 text-sm" data-testid="revert-voucher">
        {revertVoucherLine(lastPost, texts.unit)}
      </div>
      {error && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
    </ConfirmDialog>
  );
}
