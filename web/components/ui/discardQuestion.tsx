"use client";

// The question asked before typed changes are dropped: on closing a dialog,
// and on leaving the page (a navigation shortcut, sign-out), whose leave goes
// on once the changes are given up.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { ConfirmDialog } from "@/components/ui/ConfirmDialog";
import { registerLeaveGuard } from "@/lib/leaveGuard";

/** `scope`: the edit the question stands for, asked also when that edit alone is left (see `LeaveGuard.scope`). */
export function useDiscardQuestion(changed: boolean, close: () => void, scope?: unknown) {
  const [askDiscard, setAskDiscard] = useState(false);
  const waitingLeave = useRef<(() => void) | null>(null);
  const latest = useRef(changed);
  useLayoutEffect(() => {
    latest.current = changed;
  });
  useEffect(
    () =>
      registerLeaveGuard({
        scope,
        hold: (proceed) => {
          if (!latest.current) return false;
          waitingLeave.current = proceed;
          setAskDiscard(true);
          return true;
        },
      }),
    [scope],
  );
  const discard = () => {
    const leave = waitingLeave.current;
    waitingLeave.current = null;
    // Counts at once: the leave let go here must not be asked about again.
    latest.current = false;
    close();
    leave?.();
  };
  // Staying (the button, Escape) drops the leave that waited on the answer.
  const answer = (open: boolean) => {
    if (!open) waitingLeave.current = null;
    setAskDiscard(open);
  };
  return { askDiscard, setAskDiscard: answer, discard };
}

export interface DiscardQuestionProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onDiscard: () => void;
  /** What would be lost, as in "The page settings you changed are not saved." */
  description: string;
}

export function DiscardQuestion({ open, onOpenChange, onDiscard, description }: DiscardQuestionProps) {
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Discard changes?"
      description={description}
      cancelLabel="Keep editing"
      confirmLabel="Discard"
      onConfirm={onDiscard}
    />
  );
}
