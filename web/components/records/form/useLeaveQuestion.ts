"use client";

// The unsaved-changes question of a row form: asked by Escape and Cancel,
// and by every way out of the row while it holds work that leaving would
// lose (another page, the working year, sign-out, another row opened in its
// place). A leave that waits on the answer goes on after "Save & Close" has
// saved the row or after "Discard", and is dropped by "Stay", which gives the
// focus back to the field the user was in.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type RefObject } from "react";
import { registerLeaveGuard } from "@/lib/leaveGuard";

export interface LeaveQuestionOptions {
  /** Whether leaving the row now would lose what was typed. */
  losesWork(): boolean;
  /** The edit the question stands for (see `LeaveGuard.scope`). */
  scope?: unknown;
  row: RefObject<HTMLElement | null>;
  /** Saves and closes the row; answers whether the row is closed. */
  save(): Promise<boolean>;
  /** Closes the row unsaved. */
  discard(): void;
}

export function useLeaveQuestion({ losesWork, scope, row, save, discard }: LeaveQuestionOptions) {
  const [open, setOpenState] = useState(false);
  const openRef = useRef(false);
  /** The leave waiting on the answer; none when the question came from Escape or Cancel. */
  const waiting = useRef<(() => void) | null>(null);
  const lastFocused = useRef<HTMLElement | null>(null);
  const latest = useRef({ losesWork, save, discard });
  useLayoutEffect(() => {
    latest.current = { losesWork, save, discard };
  });

  const setOpen = useCallback((next: boolean) => {
    openRef.current = next;
    setOpenState(next);
  }, []);

  const ask = useCallback(
    (leave: (() => void) | null = null) => {
      waiting.current = leave;
      setOpen(true);
    },
    [setOpen],
  );

  useEffect(
    () =>
      registerLeaveGuard({
        scope,
        hold: (proceed) => {
          if (openRef.current) {
            // Asked already: the latest way out is the one taken after the answer.
            waiting.current = proceed;
            return true;
          }
          if (!latest.current.losesWork()) return false;
          ask(proceed);
          return true;
        },
      }),
    [scope, ask],
  );

  const takeWaiting = () => {
    const leave = waiting.current;
    waiting.current = null;
    return leave;
  };

  const dialog = {
    open,
    onOpenChange: setOpen,
    onSave: () => {
      const leave = takeWaiting();
      void latest.current.save().then((closed) => {
        if (closed) leave?.();
      });
    },
    onDiscard: () => {
      const leave = takeWaiting();
      latest.current.discard();
      leave?.();
    },
    onStay: () => {
      waiting.current = null;
    },
    onCloseAutoFocus: (event: Event) => {
      const field = lastFocused.current;
      if (!field || !field.isConnected || !row.current?.contains(field)) return;
      event.preventDefault();
      field.focus();
    },
  };

  return {
    /** Whether the question is shown (read by the handlers between renders). */
    isOpen: () => openRef.current,
    /** Escape or Cancel on a row with changes. */
    ask: () => ask(null),
    /** Follows the field the user is in, for "Stay" to give the focus back to. */
    onRowFocus: (event: FocusEvent<HTMLElement>) => {
      if (event.target instanceof HTMLElement) lastFocused.current = event.target;
    },
    dialog,
  };
}
