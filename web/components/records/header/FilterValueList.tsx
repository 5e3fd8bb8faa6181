"use client";

import { CheckIcon } from "lucide-react";
import { useId, useState, type KeyboardEvent, type Ref } from "react";
import { mergeClassNames } from "@/lib/uiUtils";
import { movedActiveLine, scrollTopShowing, windowRange } from "@/lib/windowedList";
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
  listRef?: Ref<HTMLDivElement>;
}

/** The active line and the scroll position of the list, with the keyboard moving the one and following with the other. */
function useActiveLine(count: number, viewportHeight: number, onToggleAt: (index: number) => void, onLeaveTop?: () => void) {
  const [active, setActive] = useState(-1);
  const [scrollTop, setScrollTop] = useState(0);
  const activeLine = Math.min(active, count - 1);

  const show = (element: HTMLElement, index: number) => {
    const top = scrollTopShowing(index, VALUE_LINE_HEIGHT, viewportHeight, element.scrollTop);
    if (top !== element.scrollTop) element.scrollTop = top;
    setScrollTop(top);
  };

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
    show(event.currentTarget, next);
  };

  return {
    activeLine,
    scrollTop,
    setActive,
    onKeyDown,
    onScroll: (top: number) => setScrollTop(top),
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
  const line = useActiveLine(count, viewportHeight, (index) => onToggle(entries[index].value), onLeaveTop);
  const { start, end } = windowRange(count, VALUE_LINE_HEIGHT, viewportHeight, line.scrollTop, OVERSCAN_LINES);
  const optionId = (index: number) => `${id}-value-${index}`;

  const lines = [];
  for (let index = start; index < end; index++) {
    const entry = entries[index];
    const ticked = chosen.has(entry.value);
    lines.push(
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
        style={{ top: index * VALUE_LINE_HEIGHT, height: VALUE_LINE_HEIGHT }}
        className="absolute inset-x-0 flex cursor-pointer items-center gap-2 rounded-sm px-1.5 text-sm hover:bg-accent group-focus-visible/list:data-active:bg-accent group-focus-visible/list:data-active:ring-1 group-focus-visible/list:data-active:ring-ring"
      >
        <span
          aria-hidden
          className={mergeClassNames(
            "flex size-3.5 shrink-0 items-center justify-center rounded-[3px] border border-primary",
            ticked && "bg-primary text-primary-foreground",
          )}
        >
          {ticked && <CheckIcon className="size-3" strokeWidth={3} />}
        </span>
        <span className={mergeClassNames("min-w-0 flex-1 truncate", entry.value === "" && "italic text-muted-foreground")}>
          {entry.label}
        </span>
        <span className="shrink-0 text-xs text-muted-foreground tabular-nums">{entry.count}</span>
      </div>,
    );
  }

  return (
    <div
      ref={listRef}
      role="listbox"
      aria-label="Column values"
      aria-multiselectable="true"
      tabIndex={0}
      aria-activedescendant={line.activeLine >= 0 ? optionId(line.activeLine) : undefined}
      data-filter-values=""
      onKeyDown={line.onKeyDown}
      onFocus={line.onFocus}
      onScroll={(event) => line.onScroll(event.currentTarget.scrollTop)}
      style={{ height: viewportHeight }}
      className="group/list relative overflow-y-auto rounded-sm outline-none"
    >
      <div style={{ height: count * VALUE_LINE_HEIGHT }} className="relative">
        {lines}
      </div>
    </div>
  );
}
