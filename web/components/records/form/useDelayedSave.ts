"use client";

import { useCallback, useRef } from "react";

/** A delayed save runs this long after the field that started it was left. */
export const DELAYED_SAVE_MS = 5000;

/** The one timer of a row form's delayed save: started again by each leave, stopped by any save or close. */
export function useDelayedSaveTimer() {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stop = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  const start = useCallback(
    (run: () => void) => {
      stop();
      timer.current = setTimeout(() => {
        timer.current = null;
        run();
      }, DELAYED_SAVE_MS);
    },
    [stop],
  );
  const isPending = useCallback(() => timer.current !== null, []);
  return { start, stop, isPending };
}

export type DelayedSaveTimer = ReturnType<typeof useDelayedSaveTimer>;
