"use client";

// The one confirmation of the interface: a title, an optional description and
// body, and two buttons, "Cancel" (or its own label) and the action. "Cancel"
// takes the focus when the question opens (the alert dialog's own rule), so
// that a stray Enter never confirms; Tab moves between the two buttons and a
// click outside is ignored.

import { Loader2Icon } from "lucide-react";
import type { ReactNode } from "react";
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "./alert-dialog";
import { Button } from "./button";

export interface ConfirmDialogProps {
  open: boolean;
  /**
   * Told `false` when the question closes by "Cancel", by Escape, or by the
   * action (unless `staysOpenOnConfirm`).
   */
  onOpenChange?: (open: boolean) => void;
  title: ReactNode;
  /** Classes of the title (a long file name wraps anywhere, for example). */
  titleClassName?: string;
  /** Without one the question is read by its title alone. */
  description?: ReactNode;
  /** Shown between the texts and the buttons. */
  children?: ReactNode;
  cancelLabel?: string;
  /** Runs before the question closes on "Cancel". */
  onCancel?: () => void;
  confirmLabel: ReactNode;
  /** Runs before the question closes on the action. */
  onConfirm: () => void;
  destructive?: boolean;
  /** The question stays open on the action; its owner closes it (after a reply, for example). */
  staysOpenOnConfirm?: boolean;
  /** Both buttons disabled while true; the action shows a spinner and, when given, `busyLabel`. */
  busy?: boolean;
  busyLabel?: ReactNode;
  /** False: only an answer closes the question, Escape does nothing. */
  closesOnEscape?: boolean;
  /** Where the focus goes when the question closes (default: back where it was). */
  onCloseAutoFocus?: (event: Event) => void;
  /** The width of the box, "sm:max-w-sm" unless given. */
  className?: string;
}

export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  titleClassName,
  description,
  children,
  cancelLabel = "Cancel",
  onCancel,
  confirmLabel,
  onConfirm,
  destructive = false,
  staysOpenOnConfirm = false,
  busy = false,
  busyLabel,
  closesOnEscape = true,
  onCloseAutoFocus,
  className = "sm:max-w-sm",
}: ConfirmDialogProps) {
  const confirm = () => {
    onConfirm();
    if (!staysOpenOnConfirm) onOpenChange?.(false);
  };
  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent
        className={className}
        onEscapeKeyDown={closesOnEscape ? undefined : (event) => event.preventDefault()}
        onCloseAutoFocus={onCloseAutoFocus}
      >
        <AlertDialogHeader>
          <AlertDialogTitle className={titleClassName}>{title}</AlertDialogTitle>
          {description !== undefined && <AlertDialogDescription>{description}</AlertDialogDescription>}
        </AlertDialogHeader>
        {children}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={busy} onClick={onCancel}>
            {cancelLabel}
          </AlertDialogCancel>
          <Button variant={destructive ? "destructive" : "default"} disabled={busy} onClick={confirm}>
            {busy && busyLabel !== undefined && <Loader2Icon className="animate-spin" aria-hidden />}
            {busy && busyLabel !== undefined ? busyLabel : confirmLabel}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
