"use client";

// Passes the record changes that the native side's own server connection
// receives on to the pages, for as long as the interface's own socket was not
// connected when this mounted. Changes caused by this page load are dropped:
// the socket delivers those itself.

import { useEffect, useRef } from "react";
import { listen, type UnlistenFn } from "@/lib/bridge";
import { DATA_CHANGED, emitWindowEvent, isOwnChange, type DataChange } from "@/lib/events";
import { logger } from "@/lib/logger";
import { wsClient } from "@/lib/wsClient";

export function RealTimeSync(): null {
  // Decided once, at the first mount.
  const bridging = useRef<boolean | null>(null);

  useEffect(() => {
    if (bridging.current === null) bridging.current = !wsClient.status.connected;
    if (!bridging.current) return;
    let stop: UnlistenFn | null = null;
    let unmounted = false;
    listen<DataChange>(DATA_CHANGED, ({ payload }) => {
      if (unmounted || isOwnChange(payload)) return;
      emitWindowEvent(DATA_CHANGED, payload);
    }).then(
      (unlisten) => {
        // Unmounted while the registration was under way: remove it at once.
        if (unmounted) unlisten();
        else stop = unlisten;
      },
      (failure) => logger.error("[RealTimeSync] Failed to listen for native DATA_CHANGED:", failure),
    );
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);

  return null;
}
