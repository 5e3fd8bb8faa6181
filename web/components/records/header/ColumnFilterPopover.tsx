"use client";

import { FilterIcon, XIcon } from "lucide-react";
import { useMemo, useRef } from "react";
import { Button } from "@/components/ui/button";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { cn } from "@/lib/utils";
import { useLazyOverlay } from "../table/lazyOverlay";
import {
  cellFilterText,
  entriesMatching,
  facetList,
  flagFilterText,
  makeColumnFilter,
  type ColumnValuesFilter,
  type FacetEntry,
} from "./columnValuesFilter";
import type { EngineColumn } from "./engineTypes";
import { FilterValueList } from "./FilterValueList";

const NO_ENTRIES: readonly FacetEntry[] = [];

function currentFilter(value: Partial<ColumnValuesFilter> | undefined): ColumnValuesFilter {
  return {
    values: Array.isArray(value?.values) ? value.values : [],
    search: typeof value?.search === "string" ? value.search : "",
  };
}

/**
 * The filter button of one column and its popover of the column's values;
 * `filterValue` is the column's filter as the table holds it (read from the
 * column when not given). A checkbox column (`flag`) lists its cells as their
 * tick boxes read them.
 */
export function ColumnFilterPopover({
  column,
  filterValue,
  flag = false,
}: {
  column: EngineColumn;
  filterValue?: unknown;
  flag?: boolean;
}) {
  const popover = useLazyOverlay();
  const { open, setOpen } = popover;
  const filter = currentFilter(
    (filterValue === undefined ? column.getFilterValue() : filterValue) as Partial<ColumnValuesFilter> | undefined,
  );
  const chosen = filter.values;
  const chosenSet = useMemo(() => new Set(chosen), [chosen]);
  // The column's values only matter while the popover is open; sorted once per change of them, narrowed per key.
  const facets = open ? column.getFacetedUniqueValues() : null;
  const allEntries = useMemo(
    () => (facets ? facetList(facets, flag ? flagFilterText : cellFilterText) : NO_ENTRIES),
    [facets, flag],
  );
  const entries = useMemo(() => entriesMatching(allEntries, filter.search), [allEntries, filter.search]);
  const searchBox = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const apply = (values: readonly string[], search: string) => column.setFilterValue(makeColumnFilter(values, search));
  const toggle = (value: string) =>
    apply(chosenSet.has(value) ? chosen.filter((item) => item !== value) : [...chosen, value], filter.search);
  const selectAll = () => apply([...new Set([...chosen, ...entries.map((entry) => entry.value)])], filter.search);

  const trigger = (
    <button
      type="button"
      aria-label="Filter column"
      data-state={open ? "open" : "closed"}
      onClick={(event) => {
        // A click on the filter does not sort.
        event.stopPropagation();
        if (!popover.mounted) popover.openOnClick();
      }}
      className={cn(
        "inline-flex shrink-0 items-center gap-0.5 rounded px-0.5 text-xs",
        chosen.length > 0
          ? "text-primary"
          : "text-muted-foreground opacity-0 group-hover/header:opacity-100 focus-visible:opacity-100 data-[state=open]:opacity-100",
      )}
    >
      <FilterIcon className="size-3" />
      {chosen.length > 0 && <span className="font-semibold">{chosen.length}</span>}
    </button>
  );
  if (!popover.mounted) return trigger;
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>{trigger}</PopoverTrigger>
      <PopoverContent align="start" className="w-60 p-2" onClick={(event) => event.stopPropagation()}>
        <div className="relative mb-2">
          <input
            ref={searchBox}
            type="text"
            aria-label="Search values"
            placeholder="Search…"
            value={filter.search}
            onChange={(event) => apply(chosen, event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "ArrowDown" || !list.current) return;
              event.preventDefault();
              list.current.focus();
            }}
            className="h-8 w-full rounded-md border border-input bg-transparent px-2 pr-7 text-sm outline-none focus-visible:border-ring"
          />
          {filter.search !== "" && (
            <button
              type="button"
              aria-label="Clear search text"
              onClick={() => apply(chosen, "")}
              className="absolute top-1/2 right-1.5 -translate-y-1/2 text-muted-foreground hover:text-foreground"
            >
              <XIcon className="size-3.5" />
            </button>
          )}
        </div>
        {entries.length === 0 ? (
          <div className="px-2 py-3 text-center text-xs text-muted-foreground">No results found</div>
        ) : (
          // A new search text starts the list at its top.
          <FilterValueList
            key={filter.search}
            listRef={list}
            entries={entries}
            chosen={chosenSet}
            onToggle={toggle}
            onLeaveTop={() => searchBox.current?.focus()}
          />
        )}
        {chosen.length > 0 && (
          <div className="mt-2 flex justify-between border-t pt-2">
            <Button variant="ghost" size="sm" onClick={() => column.setFilterValue(undefined)}>
              Clear filter
            </Button>
            <Button variant="ghost" size="sm" onClick={selectAll}>
              Select all
            </Button>
          </div>
        )}
      </PopoverContent>
    </Popover>
  );
}
