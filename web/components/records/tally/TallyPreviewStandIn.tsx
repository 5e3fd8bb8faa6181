"use client";

// A plain voucher confirmation used until the full preview dialog is in place.

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { TallyPostPreview, TallyPostRecord } from "@/lib/types";

export interface TallyPreviewStandInProps {
  open: boolean;
  preview: TallyPostPreview | null;
  isBusy: boolean;
  error: string | null;
  history: TallyPostRecord[] | null;
  onClose: () => void;
  onConfirm: (overrides?: Record<string, unknown>) => void;
}

export function TallyPreviewStandIn({ open, preview, isBusy, error, onClose, onConfirm }: TallyPreviewStandInProps) {
  if (!preview) return null;
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Post {preview.flagKind} to Tally</DialogTitle>
        </DialogHeader>
        {error && <p className="text-sm text-destructive">{error}</p>}
        <DialogFooter>
          <Button variant="outline" disabled={isBusy} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={isBusy || preview.willBeBlocked === true} onClick={() => onConfirm()}>
            {isBusy ? "Posting…" : "Confirm & post"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
