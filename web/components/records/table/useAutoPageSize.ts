"use client";

import { useCallback, useLayoutEffect, useRef } from "react";
import { pageIndexAfterResize, rowsPerPage } from "./pageArithmetic";

export interface PaginationValue {
  pageIndex: number;
  pageSize: number;
}

type PaginationSetter = (update: (previous: PaginationValue) => PaginationValue) => void;

/** A new page size that keeps the first visible record on the page; an unchanged size changes nothing. */
export function applyPageSize(previous: PaginationValue, size: number): PaginationValue {
  if (size === previous.pageSize) return previous;
  return { pageIndex: pageIndexAfterResize(previous.pageIndex, previous.pageSize, size), pageSize: size };
}

/** The table's layout as measured: its scroll container, the container's inner height, and the header's and a body row's heights. */
export interface TableMeasures {
  container: HTMLElement;
  containerHeight: number;
  headerHeight: number | undefined;
  rowHeight: number | undefined;
}

/**
 * Measures the table: once when it is laid out, at once, then at every
 * resize of the scroll container, on the next animation frame (a newer
 * request replaces a waiting one), and once more when the first body row is
 * laid out. Gives the three element slots to attach: the container, the
 * header and the first body row.
 */
export function useTableMeasures(onMeasure: (measures: TableMeasures) => void) {
  const container = useRef<HTMLElement | null>(null);
  const header = useRef<HTMLElement | null>(null);
  const row = useRef<HTMLElement | null>(null);
  const frame = useRef<number | null>(null);
  const latest = useRef(onMeasure);
  useLayoutEffect(() => {
    latest.current = onMeasure;
  });

  const apply = useCallback(() => {
    const element = container.current;
    if (!element) return;
    // The row last given may have left the page since; any drawn row has the same height.
    const firstRow = row.current?.isConnected ? row.current : element.querySelector<HTMLElement>("tbody tr");
    latest.current({
      container: element,
      containerHeight: element.clientHeight,
      headerHeight: header.current?.offsetHeight,
      rowHeight: firstRow?.offsetHeight,
    });
  }, []);

  useLayoutEffect(() => {
    apply();
    const element = container.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        apply();
      });
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    };
  }, [apply]);

  // The first row ever laid out (records arriving after the container) refines the size once;
  // rows are all of one height, so later first rows are not measured again.
  const rowMeasured = useRef(false);
  const rowSlot = useCallback(
    (element: HTMLElement | null) => {
      if (element === null) return;
      row.current = element;
      if (rowMeasured.current) return;
      rowMeasured.current = true;
      apply();
    },
    [apply],
  );
  const containerSlot = useCallback((element: HTMLElement | null) => {
    container.current = element;
  }, []);
  const headerSlot = useCallback((element: HTMLElement | null) => {
    header.current = element;
  }, []);

  return { containerRef: containerSlot, headerRef: headerSlot, rowRef: rowSlot };
}

/** Keeps the page size fitted to the scroll container (see `useTableMeasures` for when it is measured). */
export function useAutoPageSize(setPagination: PaginationSetter) {
  return useTableMeasures(
    useCallback(
      ({ containerHeight, headerHeight, rowHeight }: TableMeasures) =>
        setPagination((previous) => applyPageSize(previous, rowsPerPage(containerHeight, headerHeight, rowHeight))),
      [setPagination],
    ),
  );
}
