"use client";

import { useEffect } from "react";
import { isBridgeAvailable } from "@/lib/bridge";
import { runRequestedDiagnostics } from "@/lib/diagnostics";

/**
 * Runs the smoke and benchmark checks that the start page's query asks for
 * ("?smoke=1", "?bench=1"), once, inside the native window. Lives in the root
 * layout so that it runs whatever the first page does.
 */
export function DiagnosticsRunner() {
  useEffect(() => {
    if (isBridgeAvailable()) runRequestedDiagnostics(window.location.search);
  }, []);
  return null;
}
