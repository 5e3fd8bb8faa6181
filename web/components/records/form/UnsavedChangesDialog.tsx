"use client";

import { useRef } from "react";
import {
  AlertDialog,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";

export interface UnsavedChangesDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSave: () => void;
  onDiscard: () => void;
  /** "Stay", or the dialog dismissed with Escape: the user goes on with the work. */
  onStay?: () => void;
  /** Where the focus goes when the dialog closes (default: back where it was). */
  onCloseAutoFocus?: (event: Event) => void;
  title?: string;
  message?: string;
  saveLabel?: string;
  discardLabel?: string;
}

/** The three-way question asked before work would be lost: save, discard, or stay. */
export function UnsavedChangesDialog({
  open,
  onOpenChange,
  onSave,
  onDiscard,
  onStay,
  onCloseAutoFocus,
  title = "Unsaved Changes",
  message = "You have unsaved changes. What would you like to do?",
  saveLabel = "Save & Close",
  discardLabel = "Discard",
}: UnsavedChangesDialogProps) {
  const stay = useRef<HTMLButtonElement>(null);
  const closeThen = (action?: () => void) => () => {
    onOpenChange(false);
    action?.();
  };
  return (
    <AlertDialog
      open={open}
      onOpenChange={(next) => {
        onOpenChange(next);
        if (!next) onStay?.();
      }}
    >
      <AlertDialogContent
        className="sm:max-w-sm"
        // The question takes the focus on its safest answer, so that it is answered from the keyboard.
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          stay.current?.focus();
        }}
        onCloseAutoFocus={onCloseAutoFocus}
      >
        <AlertDialogHeader>
          <AlertDialogTitle>{title}</AlertDialogTitle>
          <AlertDialogDescription>{message}</AlertDialogDescription>
        </AlertDialogHeader>
        <div className="flex flex-col gap-2">
          <Button className="w-full" onClick={closeThen(onSave)}>
            {saveLabel}
          </Button>
          <Button className="w-full" variant="destructive" onClick={closeThen(onDiscard)}>
            {discardLabel}
          </Button>
          <Button ref={stay} className="w-full" variant="outline" onClick={closeThen(onStay)}>
            Stay
          </Button>
        </div>
      </AlertDialogContent>
    </AlertDialog>
  );
}
