"use client";

// A scrolling box that draws only the rows in view (plus a few either side),
// for lists that can run to thousands of rows. Every row has the same height;
// the rows left out above and below are stood in for by two spacer heights.

import { useCallback, useLayoutEffect, useRef, useState, type RefObject, type UIEvent } from "react";
import { windowRange } from "@/lib/windowedList";

/** Height assumed until the box is measured (and where layout is not measured, as in tests). */
const UNMEASURED_HEIGHT = 600;
const OVERSCAN_ROWS = 10;

/** The height of the scrolling box, followed as it changes. */
function useBoxHeight(boxRef: RefObject<HTMLDivElement | null>): number {
  const [height, setHeight] = useState(UNMEASURED_HEIGHT);
  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const measure = () => setHeight(box.clientHeight || UNMEASURED_HEIGHT);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [boxRef]);
  return height;
}

export function useWindowedRows(count: number, rowHeight: number) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const viewportHeight = useBoxHeight(boxRef);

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

/** Rows drawn beyond either edge of the view, in pixels, for rows of differing heights. */
const OVERSCAN_PX = 600;

/**
 * The same for rows of differing heights: each drawn row is measured (give it
 * `rowRef` and `data-row-key`), rows not drawn yet count as `estimatedHeight`.
 */
export function useMeasuredRows(keys: readonly string[], estimatedHeight: number) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const viewportHeight = useBoxHeight(boxRef);
  const [heights, setHeights] = useState<ReadonlyMap<string, number>>(() => new Map());
  const pending = useRef(new Map<string, number>());
  const frame = useRef(0);
  useLayoutEffect(() => () => cancelAnimationFrame(frame.current), []);

  // Measured heights are gathered and taken in once a frame.
  const flush = useCallback(() => {
    frame.current = 0;
    const measured = pending.current;
    pending.current = new Map();
    setHeights((previous) => {
      if ([...measured].every(([key, height]) => previous.get(key) === height)) return previous;
      return new Map([...previous, ...measured]);
    });
  }, []);
  const rowRef = useCallback(
    (row: HTMLElement | null) => {
      if (!row) return;
      const key = row.dataset.rowKey;
      if (key === undefined) return;
      const record = () => {
        const height = row.getBoundingClientRect().height;
        if (height <= 0) return;
        pending.current.set(key, height);
        if (!frame.current) frame.current = requestAnimationFrame(flush);
      };
      record();
      if (typeof ResizeObserver === "undefined") return;
      const observer = new ResizeObserver(record);
      observer.observe(row);
      return () => observer.disconnect();
    },
    [flush],
  );

  const tops: number[] = new Array(keys.length + 1);
  tops[0] = 0;
  keys.forEach((key, index) => {
    tops[index + 1] = tops[index] + (heights.get(key) ?? estimatedHeight);
  });
  const from = scrollTop - OVERSCAN_PX;
  const to = scrollTop + viewportHeight + OVERSCAN_PX;
  let start = 0;
  while (start < keys.length && tops[start + 1] <= from) start++;
  let end = start;
  while (end < keys.length && tops[end] < to) end++;
  return {
    boxRef,
    onScroll: (event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop),
    rowRef,
    start,
    end,
    spaceAbove: tops[start],
    spaceBelow: tops[keys.length] - tops[end],
  };
}
