"use client";

// Zoom and drag of the PDF viewer's scrolling area.

import { useCallback, useEffect, useRef, useState, type PointerEvent, type RefObject } from "react";
import { MIN_ZOOM, zoomBy, zoomByWheel, type ZoomAction } from "./viewerRules";

/** Zoom from 1 to 6, back to 1 for each new address; Ctrl or Cmd with the wheel zooms instead of scrolling. */
export function usePdfZoom(areaRef: RefObject<HTMLDivElement | null>, src: string) {
  const [state, setState] = useState({ src, zoom: MIN_ZOOM });
  const zoom = state.src === src ? state.zoom : MIN_ZOOM;

  const zoomTo = useCallback(
    (action: ZoomAction) => {
      setState((old) => ({ src, zoom: zoomBy(old.src === src ? old.zoom : MIN_ZOOM, action) }));
      if (action === "reset") areaRef.current?.scrollTo({ top: 0, left: 0 });
    },
    [areaRef, src],
  );

  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      setState((old) => ({ src, zoom: zoomByWheel(old.src === src ? old.zoom : MIN_ZOOM, event.deltaY) }));
    };
    // Not passive: the page must not scroll while zooming.
    area.addEventListener("wheel", onWheel, { passive: false });
    return () => area.removeEventListener("wheel", onWheel);
  }, [areaRef, src]);

  return { zoom, zoomTo };
}

/** With `enabled`, the pointer drags the content: the scroll follows it until release or leave. */
export function usePdfPan(areaRef: RefObject<HTMLDivElement | null>, enabled: boolean) {
  const drag = useRef<{ x: number; y: number; left: number; top: number; pointer: number } | null>(null);

  const end = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    if (event.currentTarget.hasPointerCapture?.(drag.current.pointer))
      event.currentTarget.releasePointerCapture(drag.current.pointer);
    drag.current = null;
  };

  return {
    onPointerDown: (event: PointerEvent<HTMLDivElement>) => {
      const area = areaRef.current;
      if (!enabled || !area || event.button !== 0) return;
      drag.current = {
        x: event.clientX,
        y: event.clientY,
        left: area.scrollLeft,
        top: area.scrollTop,
        pointer: event.pointerId,
      };
      event.currentTarget.setPointerCapture?.(event.pointerId);
    },
    onPointerMove: (event: PointerEvent<HTMLDivElement>) => {
      const area = areaRef.current;
      const current = drag.current;
      if (!area || !current) return;
      area.scrollLeft = current.left - (event.clientX - current.x);
      area.scrollTop = current.top - (event.clientY - current.y);
    },
    onPointerUp: end,
    onPointerCancel: end,
    onPointerLeave: end,
  };
}
