"use client";

import { useCallback, useState, type KeyboardEvent } from "react";

const OPENING_KEYS = new Set(["Enter", " ", "ArrowDown"]);

/**
 * A menu or popover that a table shows by the dozen is mounted only once it
 * is first opened; until then its trigger is a plain button. `openOnPointer`
 * suits menus (opened on the press), `openOnClick` popovers (opened on the
 * click, which must not reach the freshly mounted trigger as well).
 */
export function useLazyOverlay() {
  const [mounted, setMounted] = useState(false);
  const [open, setOpen] = useState(false);
  const activate = useCallback(() => {
    setMounted(true);
    setOpen(true);
  }, []);
  const openOnPointer = useCallback(
    (event: { button: number; ctrlKey: boolean; preventDefault(): void }) => {
      if (event.button !== 0 || event.ctrlKey) return;
      event.preventDefault();
      activate();
    },
    [activate],
  );
  const openOnKey = useCallback(
    (event: KeyboardEvent) => {
      if (!OPENING_KEYS.has(event.key)) return;
      event.preventDefault();
      activate();
    },
    [activate],
  );
  return { mounted, open, setOpen, openOnPointer, openOnKey, openOnClick: activate };
}
