"use client";

// Runs a handler each time the shortcut runtime announces an action.
// TODO(merge): use `useShortcutAction` of the shortcut store once it lands.

import { useEffect, useLayoutEffect, useRef } from "react";
import { VELK_SHORTCUT, onWindowEvent } from "@/lib/events";

export function useShortcutAction(actionId: string, handler: () => void): void {
  const latest = useRef(handler);
  useLayoutEffect(() => {
    latest.current = handler;
  });
  useEffect(
    () =>
      onWindowEvent(VELK_SHORTCUT, (detail) => {
        if (detail?.action === actionId) latest.current();
      }),
    [actionId],
  );
}
