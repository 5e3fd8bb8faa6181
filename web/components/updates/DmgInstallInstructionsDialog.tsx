"use client";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";

/** How to install from the disk image the updater has opened. */
export function DmgInstallInstructionsDialog({
  open,
  onOpenChange,
  version,
  onReopen,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  version: string;
  /** Opens the disk image again. */
  onReopen: () => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Install VELK v{version} on macOS</DialogTitle>
          <DialogDescription>The disk image is already open in Finder — three quick steps:</DialogDescription>
        </DialogHeader>
        <ol className="list-decimal space-y-2 pl-5 text-sm">
          <li>Drag the VELK icon into Applications (replace the old copy).</li>
          <li>
            If macOS warns the app is unsigned, right-click VELK in Applications, then Open, then Open once. After that it
            won&apos;t ask again.
          </li>
          <li>Reopen VELK from Applications or Spotlight — you&apos;re on v{version}.</li>
        </ol>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button
            onClick={() => {
              onOpenChange(false);
              onReopen();
            }}
          >
            Reopen disk image
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
