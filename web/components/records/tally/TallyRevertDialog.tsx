"use client";

// The confirmation before a posting is taken back from the accounting
// package; its texts follow the last post's status, else the flag kind.

import { Loader2Icon } from "lucide-react";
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
    <AlertDialog
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
    >
      <AlertDialogContent className="sm:max-w-md">
        <AlertDialogHeader>
          <AlertDialogTitle>{texts.title}</AlertDialogTitle>
          <AlertDialogDescription>{texts.description}</AlertDialogDescription>
        </AlertDialogHeader>
        <div className="rounded-md border bg-muted/40 px-3 py-2 text-sm" data-testid="revert-voucher">
          {revertVoucherLine(lastPost, texts.unit)}
        </div>
        {error && (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        )}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={isBusy}>Cancel</AlertDialogCancel>
          <Button variant={texts.destructive ? "destructive" : "default"} disabled={isBusy} onClick={onConfirm}>
            {isBusy && <Loader2Icon className="animate-spin" aria-hidden />}
            {isBusy ? texts.busy : texts.action}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
