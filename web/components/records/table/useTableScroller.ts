"use client";

// The scroll container of the records table: the page size fitted to its
// height, and a vertical wheel that scrolls a wide table sideways where it
// cannot scroll down or up.

import type { PaginationState } from "@tanstack/react-table";
import { useCallback, useEffect, type Dispatch, type MutableRefObject, type SetStateAction } from "react";
import { useAutoPageSize } from "./useAutoPageSize";

export function useTableScroller(
  scrollerRef: MutableRefObject<HTMLDivElement | null>,
  setPagination: Dispatch<SetStateAction<PaginationState>>,
) {
  const { containerRef, headerRef, rowRef } = useAutoPageSize(setPagination);
  const setContainer = useCallback(
    (element: HTMLDivElement | null) => {
      scrollerRef.current = element;
      containerRef(element);
    },
    [scrollerRef, containerRef],
  );

  useEffect(() => {
    const element = scrollerRef.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (event.shiftKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      if (element.scrollWidth <= element.clientWidth) return;
      const cannotScroll = element.scrollHeight <= element.clientHeight;
      const atTop = element.scrollTop <= 0 && event.deltaY < 0;
      const atBottom = element.scrollTop + element.clientHeight >= element.scrollHeight - 1 && event.deltaY > 0;
      if (!cannotScroll && !atTop && !atBottom) return;
      element.scrollLeft += event.deltaY;
      event.preventDefault();
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [scrollerRef]);

  return { setContainer, headerRef, rowRef };
}
