"use client";

// For a dialog opened without a trigger of its own: once it has closed, the
// focus comes back to the given element, unless it went somewhere else.
// Without a given element it comes back to the one that held the focus when
// the dialog opened (the button or line it was opened from).

import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";

export function useFocusReturn(open: boolean, target?: RefObject<HTMLElement | null>): void {
  const wasOpen = useRef(false);
  const opener = useRef<HTMLElement | null>(null);
  // Read before the dialog moves the focus into itself.
  useLayoutEffect(() => {
    if (!open || target) return;
    const active = document.activeElement;
    opener.current = active instanceof HTMLElement && active !== document.body ? active : null;
  }, [open, target]);
  useEffect(() => {
    if (open) {
      wasOpen.current = true;
      return;
    }
    if (!wasOpen.current) return;
    wasOpen.current = false;
    const timer = setTimeout(() => {
      const lost = document.activeElement === null || document.activeElement === document.body;
      const back = target ? target.current : opener.current;
      if (lost && back?.isConnected) back.focus();
    }, 0);
    return () => clearTimeout(timer);
  }, [open, target]);
}
