"use client";

// How wide the engine's vertical scrollbar lies over a scroll area's content.
// The window's engine draws overlay scrollbars: they take no room beside the
// content, show as a thin line, widen when the pointer comes near, and take
// the pointer over their whole wide strip at the area's right edge while the
// area can scroll down, so a button there cannot be clicked. A classic
// scrollbar (Chromium's here) has room of its own beside the content: none
// lies over it. The strip is measured once, with a scroll area of a moment
// that is never drawn: the width at its right edge where the pointer meets
// the area itself rather than its content.

import { useSyncExternalStore } from "react";

const PROBE_PX = 100;

let measured: number | undefined;

function measure(): number {
  const probe = document.createElement("div");
  Object.assign(probe.style, {
    position: "fixed",
    top: "0",
    left: "0",
    width: `${PROBE_PX}px`,
    height: `${PROBE_PX / 2}px`,
    overflowY: "scroll",
    opacity: "0",
    zIndex: "2147483647",
  } satisfies Partial<CSSStyleDeclaration>);
  const content = document.createElement("div");
  content.style.height = `${PROBE_PX * 2}px`;
  probe.appendChild(content);
  document.body.appendChild(probe);
  try {
    // A scrollbar with room of its own, or an engine that cannot say what lies at a point.
    if (probe.clientWidth !== PROBE_PX || typeof document.elementFromPoint !== "function") return 0;
    // In the page's pixels, which the interface's zoom may make larger or smaller than the probe's own.
    const box = probe.getBoundingClientRect();
    const middle = box.top + box.height / 2;
    let strip = 0;
    while (strip < box.width && document.elementFromPoint(box.right - 1 - strip, middle) === probe) strip++;
    return strip >= box.width ? 0 : Math.ceil((strip * PROBE_PX) / box.width);
  } finally {
    probe.remove();
  }
}

function overlayScrollbarWidth(): number {
  measured ??= measure();
  return measured;
}

const noChanges = () => () => undefined;

/** The width in CSS pixels of the strip an overlay scrollbar covers at a scroll area's right edge; 0 for a classic one. */
export function useOverlayScrollbarWidth(): number {
  return useSyncExternalStore(noChanges, overlayScrollbarWidth, () => 0);
}
