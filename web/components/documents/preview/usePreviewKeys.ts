"use client";

// The preview's keys while it is open: Left and Right step through the
// documents (wrapping), "+", "-" and "0" zoom the shown viewer. Keys typed
// into a field, or while the image editor is open above, are left alone.

import { useEffect, type RefObject } from "react";
import type { ViewerControls } from "./PdfViewer";
import { wrapIndex } from "./previewItems";
import type { ZoomAction } from "./viewerRules";

const ZOOM_KEYS: Readonly<Record<string, ZoomAction>> = { "+": "in", "=": "in", "-": "out", "0": "reset" };

function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

export interface PreviewKeysOptions {
  count: number;
  index: number;
  select: (index: number) => void;
  controlsRef: RefObject<ViewerControls | null>;
  /** While set (the editor is open), the keys do nothing here. */
  paused: boolean;
}

export function usePreviewKeys({ count, index, select, controlsRef, paused }: PreviewKeysOptions) {
  useEffect(() => {
    if (paused) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || isTyping(event.target)) return;
      if (!event.ctrlKey && !event.metaKey && (event.key === "ArrowLeft" || event.key === "ArrowRight")) {
        if (count < 2) return;
        event.preventDefault();
        select(wrapIndex(index, event.key === "ArrowLeft" ? -1 : 1, count));
        return;
      }
      const zoom = ZOOM_KEYS[event.key];
      if (zoom && controlsRef.current) {
        event.preventDefault();
        controlsRef.current.zoom(zoom);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [count, index, select, controlsRef, paused]);
}
