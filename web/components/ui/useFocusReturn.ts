"use client";

// For a dialog opened without a trigger of its own: once it has closed, the
// focus comes back to the given element, unless it went somewhere else.

import { useEffect, useRef, type RefObject } from "react";

export function useFocusReturn(open: boolean, target: RefObject<HTMLElement | null>): void {
  const wasOpen = useRef(false);
  useEffect(() => {
    if (open) {
      wasOpen.current = true;
      return;
    }
    if (!wasOpen.current) return;
    wasOpen.current = false;
    const timer = setTimeout(() => {
      const lost = document.activeElement === null || document.activeElement === document.body;
      if (lost) target.current?.focus();
    }, 0);
    return () => clearTimeout(timer);
  }, [open, target]);
}
