"use client";

// Long lists draw only the rows near the view, through the list virtualiser:
// a scrolling box (`boxRef`), the rows to draw (`rows`), and the room the
// rows not drawn take above and below them (`spaceAbove`, `spaceBelow`). A
// table keeps that room with a spacer row either side, so its head stays
// sticky and its columns line up; a list of blocks with two plain boxes.

import { measureElement as measuredSize, observeElementRect, useVirtualizer, type Virtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useRef, useState, type RefObject } from "react";

/** The height the scrolling box counts as until it is laid out (and where nothing is laid out, as in tests). */
export const UNMEASURED_BOX_HEIGHT = 600;
/** Rows drawn beyond either edge of the view, so a quick scroll shows no gap. */
const OVERSCAN_ROWS = 10;

export interface VirtualRowsOptions<Box extends HTMLElement> {
  count: number;
  /** The height of every row; with `measured`, the height a row counts as until it is drawn. */
  rowHeight: number;
  /** The rows differ in height: each drawn row is measured (give it `measureRow` and `data-index`). */
  measured?: boolean;
  /** A row's key, so a measured height stays with its row when rows come and go. */
  keyOf?: (index: number) => string;
  overscan?: number;
  /** The space between two rows, in pixels (a list laid out with a gap). */
  gap?: number;
  /** The scrolling box, where the caller holds it already (else the returned `boxRef`). */
  boxRef?: RefObject<Box | null>;
  /** The height of the box until it is laid out, where it is known beforehand. */
  boxHeight?: number;
}

/** The height of an element given by a callback ref, followed as it changes; 0 while there is none. */
function useElementHeight() {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [height, setHeight] = useState(0);
  useLayoutEffect(() => {
    if (!element) return;
    const measure = () => setHeight(element.offsetHeight);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return [element ? height : 0, setElement] as const;
}

export function useVirtualRows<Box extends HTMLElement = HTMLDivElement>({
  count,
  rowHeight,
  measured = false,
  keyOf,
  overscan = OVERSCAN_ROWS,
  gap = 0,
  boxRef: givenBoxRef,
  boxHeight = UNMEASURED_BOX_HEIGHT,
}: VirtualRowsOptions<Box>) {
  const ownBoxRef = useRef<Box>(null);
  const boxRef = givenBoxRef ?? ownBoxRef;
  // What stands above the first row inside the box (a sticky table head) is
  // counted in, and kept clear when a row is scrolled to.
  const [headHeight, headRef] = useElementHeight();
  // The interface is not built with the React compiler, whose memoising this
  // rule guards: the virtualiser's instance is read afresh at every render.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer: Virtualizer<Box, Element> = useVirtualizer({
    count,
    getScrollElement: () => boxRef.current,
    estimateSize: () => rowHeight,
    getItemKey: keyOf,
    overscan,
    gap,
    // The rows start below the head, and a row scrolled to is not left under it.
    scrollMargin: headHeight,
    scrollPaddingStart: headHeight,
    initialRect: { width: 0, height: boxHeight },
    // A box not laid out yet (or never, as in tests) counts at its expected height.
    observeElementRect: (instance, onRect) =>
      observeElementRect(instance, (rect) => onRect(rect.height > 0 ? rect : { width: rect.width, height: boxHeight })),
    // A row not laid out keeps the height it was counted at.
    measureElement: measured ? (element, entry, instance) => measuredSize(element, entry, instance) || rowHeight : undefined,
  });
  const rows = virtualizer.getVirtualItems();
  const totalSize = virtualizer.getTotalSize();
  const first = rows[0];
  const last = rows[rows.length - 1];
  return {
    boxRef,
    /** Hand to the head above the rows inside the box, where there is one. */
    headRef,
    virtualizer,
    rows,
    /** The height of all the rows. */
    totalSize,
    /** Hand to each drawn row of differing height, with its `data-index`. */
    measureRow: virtualizer.measureElement,
    spaceAbove: first ? first.start - headHeight : 0,
    spaceBelow: last ? totalSize - (last.end - headHeight) : 0,
  };
}

/** Keeps the room of the table rows not drawn above or below the view, so the scroll bar stays true. */
export function SpaceRow({ height, span }: { height: number; span?: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true" style={{ height }}>
      {span !== undefined && <td colSpan={span} className="p-0" />}
    </tr>
  );
}
