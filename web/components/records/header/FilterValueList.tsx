"use client";

import { CheckIcon } from "lucide-react";
import { useId, useState, type KeyboardEvent, type RefObject } from "react";
import { useVirtualRows } from "@/components/ui/virtualRows";
import { movedActiveLine } from "@/lib/activeLine";
import { cn } from "@/lib/utils";
import type { FacetEntry } from "./columnValuesFilter";

/** Height of one value line, in pixels. */
export const VALUE_LINE_HEIGHT = 28;
/** Lines in view before the list scrolls. */
export const VALUE_LINES_IN_VIEW = 11;
/** Lines drawn beyond the view on either side, so a quick scroll shows no gap. */
const OVERSCAN_LINES = 4;

export interface FilterValueListProps {
  /** The values shown, in order. */
  entries: readonly FacetEntry[];
  chosen: ReadonlySet<string>;
  onToggle: (value: string) => void;
  /** Arrow Up on the first line: the focus goes back above the list. */
  onLeaveTop?: () => void;
  /** The list element, for moving the focus into it. */
  listRef?: RefObject<HTMLDivElement | null>;
}

/** The active line of the list, moved by the keyboard, which scrolls it into view. */
function useActiveLine(
  count: number,
  showLine: (index: number) => void,
  onToggleAt: (index: number) => void,
  onLeaveTop?: () => void,
) {
  const [active, setActive] = useState(-1);
  const activeLine = Math.min(active, count - 1);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === " " || event.key === "Enter") {
      event.preventDefault();
      if (activeLine >= 0) onToggleAt(activeLine);
      return;
    }
    const next = movedActiveLine(event.key, activeLine, count, VALUE_LINES_IN_VIEW - 1);
    if (next === null) return;
    event.preventDefault();
    if (next < 0) {
      onLeaveTop?.();
      return;
    }
    setActive(next);
    showLine(next);
  };

  return {
    activeLine,
    setActive,
    onKeyDown,
    // Entering the list by keyboard or pointer starts at its first line.
    onFocus: () => setActive((current) => (current < 0 && count > 0 ? 0 : current)),
  };
}

/**
 * The values of a column filter as a list that draws only the lines in view:
 * a column of a whole year can hold ten thousand values. One tab stop; the
 * arrows, Page Up/Down, Home and End move the active line, Space or Enter
 * ticks it, a click ticks the line clicked.
 */
export function FilterValueList({ entries, chosen, onToggle, onLeaveTop, listRef }: FilterValueListProps) {
  const id = useId();
  const count = entries.length;
  const viewportHeight = Math.min(count, VALUE_LINES_IN_VIEW) * VALUE_LINE_HEIGHT;
  const { boxRef, virtualizer, rows, totalSize } = useVirtualRows({
    count,
    rowHeight: VALUE_LINE_HEIGHT,
    keyOf: (index) => entries[index].value,
    overscan: OVERSCAN_LINES,
    boxHeight: viewportHeight,
    boxRef: listRef,
  });
  const line = useActiveLine(
    count,
    (index) => virtualizer.scrollToIndex(index),
    (index) => onToggle(entries[index].value),
    onLeaveTop,
  );
  const optionId = (index: number) => `${id}-value-${index}`;

  const lines = rows.map(({ index, start }) => {
    const entry = entries[index];
    const ticked = chosen.has(entry.value);
    return (
      <div
        key={entry.value}
        id={optionId(index)}
        role="option"
        aria-selected={ticked}
        data-value={entry.value}
        data-active={index === line.activeLine ? "" : undefined}
        onClick={() => {
          line.setActive(index);
          onToggle(entry.value);
        }}
        style={{ top: start, height: VALUE_LINE_HEIGHT }}
        className="absolute inset-x-0 flex cursor-pointer items-center gap-2 rounded-sm px-1.5 text-sm hover:bg-accent group-focus-visible/list:data-active:bg-accent group-focus-visible/list:data-active:ring-1 group-focus-visible/list:data-active:ring-ring"
      >
        <span
          aria-hidden
          className={cn(
            "flex size-3.5 shrink-0 items-center justify-center rounded-[3px] border border-primary",
            ticked && "bg-primary text-primary-foreground",
          )}
        >
          {ticked && <CheckIcon className="size-3" strokeWidth={3} />}
        </span>
        <span className={cn("min-w-0 flex-1 truncate", entry.value === "" && "italic text-muted-foreground")}>
          {entry.label}
        </span>
        <span className="shrink-0 text-xs text-muted-foreground tabular-nums">{entry.count}</span>
      </div>
    );
  });

  return (
    <div
      ref={boxRef}
      role="listbox"
      aria-label="Column values"
      aria-multiselectable="true"
      tabIndex={0}
      aria-activedescendant={line.activeLine >= 0 ? optionId(line.activeLine) : undefined}
      data-filter-values=""
      onKeyDown={line.onKeyDown}
      onFocus={line.onFocus}
      style={{ height: viewportHeight }}
      className="group/list relative overflow-y-auto rounded-sm outline-none"
    >
      <div style={{ height: totalSize }} className="relative">
        {lines}
      </div>
    </div>
  );
}
