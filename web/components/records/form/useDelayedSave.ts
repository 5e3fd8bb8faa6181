"use client";

import { useCallback, useLayoutEffect, useRef } from "react";

/** A delayed save runs this long after the field that started it was left. */
export const DELAYED_SAVE_MS = 5000;

/**
 * The one delayed save of a row form. A leave owes it and starts its timer,
 * again by each leave; any save or close stops it. While the focus is in the
 * row (`isHeld`: the user is in another of its fields, maybe typing) the owed
 * save waits without a timer, also when its time comes; leaving that field
 * starts it again (`resume`), or saves by the leave rule, which stops it.
 */
export function useDelayedSaveTimer(isHeld: () => boolean) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** The save owed: what runs when the time is up. */
  const owed = useRef<(() => void) | null>(null);
  const held = useRef(isHeld);
  useLayoutEffect(() => {
    held.current = isHeld;
  });

  const clearTimer = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  const stop = useCallback(() => {
    clearTimer();
    owed.current = null;
  }, [clearTimer]);
  /** Owes the save `run`: it runs after the delay unless the focus is in the row by then. */
  const start = useCallback(
    (run: () => void) => {
      clearTimer();
      owed.current = run;
      if (held.current()) return;
      timer.current = setTimeout(() => {
        timer.current = null;
        // The user came back into the row without the row seeing it: the save waits for the next leave.
        if (held.current()) return;
        const due = owed.current;
        owed.current = null;
        due?.();
      }, DELAYED_SAVE_MS);
    },
    [clearTimer],
  );
  /** The focus entered the row: an owed save waits until it leaves again. */
  const hold = clearTimer;
  /** The focus left the row's field: an owed save is started again as `run`. */
  const resume = useCallback(
    (run: () => void) => {
      if (owed.current !== null) start(run);
    },
    [start],
  );
  /** A save is owed, running its delay or waiting for the focus to leave the row. */
  const isPending = useCallback(() => owed.current !== null, []);
  return { start, stop, hold, resume, isPending };
}

export type DelayedSaveTimer = ReturnType<typeof useDelayedSaveTimer>;
