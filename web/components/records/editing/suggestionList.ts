"use client";

// What the text fields with a suggestion list share: moving the highlight
// round the list, and acting 200 ms after the field was left unless the user
// only switched to another window.

import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { ensureListeners, isWindowInactive } from "./inputFocusUtils";

/** A field acts this long after it lost focus. */
export const LEAVE_DELAY_MS = 200;

/**
 * The highlight after an arrow key: the next suggestion (after the last, the
 * first) or the previous one (before the first, the last); from none, the
 * first or the last.
 */
export function nextHighlight(active: number | null, count: number, step: 1 | -1): number | null {
  if (count <= 0) return null;
  if (active === null) return step === 1 ? 0 : count - 1;
  return (active + step + count) % count;
}

/**
 * Runs `onLeave` 200 ms after `schedule` (the field's blur), unless the
 * window is inactive then or the field took the focus back (`cancel`).
 */
export function useLeaveTimer(onLeave: () => void) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef(onLeave);
  useLayoutEffect(() => {
    latest.current = onLeave;
  });
  const cancel = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  const schedule = useCallback(() => {
    cancel();
    timer.current = setTimeout(() => {
      timer.current = null;
      if (!isWindowInactive()) latest.current();
    }, LEAVE_DELAY_MS);
  }, [cancel]);
  useEffect(() => {
    // The window's focus is followed from the moment a field can be left.
    ensureListeners();
    return cancel;
  }, [cancel]);
  return { schedule, cancel };
}

/**
 * The focus rules of a field with a suggestion list: its focus opens the list
 * (`onFocus` runs `open`), except the focus the field takes back itself after
 * a choice made away from it; leaving it runs `onLeave` as `useLeaveTimer`
 * does, unless the focus came back first.
 */
export function useSuggestionFocus(onLeave: () => void) {
  const inputRef = useRef<HTMLInputElement>(null);
  const ignoreNextFocus = useRef(false);
  const leave = useLeaveTimer(onLeave);
  const takeFocusBack = useCallback(() => {
    const input = inputRef.current;
    if (!input || document.activeElement === input) return;
    ignoreNextFocus.current = true;
    input.focus();
  }, []);
  const onFocus = useCallback(
    (open: () => void) => {
      leave.cancel();
      if (ignoreNextFocus.current) {
        ignoreNextFocus.current = false;
        return;
      }
      open();
    },
    [leave],
  );
  return { inputRef, onFocus, onBlur: leave.schedule, takeFocusBack };
}
