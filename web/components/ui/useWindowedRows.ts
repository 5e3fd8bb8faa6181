"use client";

// A scrolling box that draws only the rows in view (plus a few either side),
// for lists that can run to thousands of rows. Every row has the same height;
// the rows left out above and below are stood in for by two spacer heights.

import { useLayoutEffect, useRef, useState, type UIEvent } from "react";
import { windowRange } from "@/lib/windowedList";

/** Height assumed until the box is measured (and where layout is not measured, as in tests). */
const UNMEASURED_HEIGHT = 600;
const OVERSCAN_ROWS = 10;

export function useWindowedRows(count: number, rowHeight: number) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewportHeight, setViewportHeight] = useState(UNMEASURED_HEIGHT);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const measure = () => setViewportHeight(box.clientHeight || UNMEASURED_HEIGHT);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, []);

  const { start, end } = windowRange(count, rowHeight, viewportHeight, scrollTop, OVERSCAN_ROWS);
  return {
    boxRef,
    onScroll: (event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop),
    start,
    end,
    /** Heights of what stands in for the rows not drawn above and below. */
    spaceAbove: start * rowHeight,
    spaceBelow: Math.max(0, count - end) * rowHeight,
  };
}
