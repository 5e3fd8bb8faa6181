"use client";

// "Add a page": a type's QR code, large, with how the same code adds pages.

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { UploadQrCode } from "./UploadQrCode";

export interface AddPageDialogProps {
  /** The document type whose code is shown; null when closed. */
  type: string | null;
  baseUrl: string;
  sessionId?: string;
  onClose: () => void;
}

export function AddPageDialog({ type, baseUrl, sessionId, onClose }: AddPageDialogProps) {
  // Opened from a tile's button without a trigger of its own: the focus goes back there.
  useFocusReturn(type !== null);
  return (
    <Dialog open={type !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="sm:max-w-sm" onEscapeKeyDown={(event) => event.stopPropagation()}>
        <DialogHeader>
          <DialogTitle>Add a page</DialogTitle>
          <DialogDescription>
            Scan with your phone to add another <strong>{underscoresToSpaces(type ?? "")}</strong> page. The same code can be
            used again — pages are attached in the order you add them when you click Upload.
          </DialogDescription>
        </DialogHeader>
        <div className="mx-auto aspect-square w-full max-w-[240px]">
          <UploadQrCode baseUrl={baseUrl} sessionId={sessionId} />
        </div>
        <DialogFooter>
          <Button onClick={onClose}>Done</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
