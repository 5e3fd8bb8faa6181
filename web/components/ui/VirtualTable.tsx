"use client";

// A table in its own scrolling box that draws only the rows near the view,
// for dialogs listing thousands of lines. Rows may differ in height: each
// drawn row is measured, rows not drawn yet count as the estimated height.

import type { ReactNode } from "react";
import { cn } from "@/lib/utils";
import { SpaceRow, useVirtualRows } from "./virtualRows";

/** A header cell that stays in view while the rows scroll under it. */
export const VIRTUAL_TABLE_HEAD =
  "sticky top-0 z-10 bg-background px-2 py-2 text-left text-xs font-medium text-muted-foreground shadow-[inset_0_-1px_0] shadow-border";

/** What stands in place of a table that has no rows. */
export const EmptyText = ({ children }: { children: ReactNode }) => (
  <p className="py-10 text-center text-sm text-muted-foreground">{children}</p>
);

/** What a row carries besides its key: its classes, its cells and its data attributes. */
export interface VirtualRowLook {
  className?: string;
  cells: ReactNode;
  data?: Readonly<Record<string, string | boolean | undefined>>;
}

export interface VirtualTableProps<T> {
  items: readonly T[];
  keyOf: (item: T) => string;
  /** The header cells. */
  head: ReactNode;
  row: (item: T) => VirtualRowLook;
  /** The height rows are counted at until drawn; a row of fixed height gives exactly that. */
  estimatedRowHeight: number;
  /** A fixed height for every row, where the rows should not grow with their content. */
  fixedRowHeight?: number;
  /** Column widths, in order. */
  widths?: readonly string[];
  testId: string;
  boxClassName?: string;
  tableClassName?: string;
}

export function VirtualTable<T>({
  items,
  keyOf,
  head,
  row,
  estimatedRowHeight,
  fixedRowHeight,
  widths,
  testId,
  boxClassName,
  tableClassName,
}: VirtualTableProps<T>) {
  const { boxRef, headRef, rows, measureRow, spaceAbove, spaceBelow } = useVirtualRows({
    count: items.length,
    rowHeight: fixedRowHeight ?? estimatedRowHeight,
    measured: fixedRowHeight === undefined,
    keyOf: (index) => keyOf(items[index]),
  });
  return (
    <div ref={boxRef} className={cn("min-h-0 flex-1 overflow-auto", boxClassName)}>
      <table className={cn("w-full border-collapse text-sm", tableClassName)} data-testid={testId}>
        {widths && (
          <colgroup>
            {widths.map((width, index) => (
              <col key={index} style={{ width }} />
            ))}
          </colgroup>
        )}
        <thead ref={headRef}>
          <tr>{head}</tr>
        </thead>
        <tbody>
          <SpaceRow height={spaceAbove} />
          {rows.map(({ index, key }) => {
            const look = row(items[index]);
            return (
              <tr
                key={key}
                ref={fixedRowHeight === undefined ? measureRow : undefined}
                data-index={index}
                style={fixedRowHeight === undefined ? undefined : { height: fixedRowHeight }}
                className={cn("border-b", look.className)}
                {...look.data}
              >
                {look.cells}
              </tr>
            );
          })}
          <SpaceRow height={spaceBelow} />
        </tbody>
      </table>
    </div>
  );
}
