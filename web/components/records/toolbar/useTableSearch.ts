"use client";

// The table search and the per-column filters as the engine gets them: the
// search runs as one more column filter, over the searched cells of a row in
// one pass, and a change of either lets the edited row save or ask first.

import { functionalUpdate, type ColumnFiltersState, type Updater } from "@tanstack/react-table";
import { useCallback, useEffect, useMemo, useState } from "react";
import type { ColumnMeta } from "@/lib/types";
import { SEARCH_COLUMN } from "../table/engine";
import { columnKey, type RecordColumn, type TableRecord } from "../table/types";
import type { SearchToken } from "../table/useColumnLayout";
import { makeRowSearch, searchQuery, searchableColumns, type RowSearch } from "./globalFilter";

/** Rows whose search texts are built in one slice of idle time at most. */
const PREPARE_CHUNK = 500;

/**
 * Builds the records' search texts while the page is idle, so the first
 * keystroke of a search finds them ready. Returns the cancellation.
 */
function prepareSearchWhenIdle(data: readonly TableRecord[], rowSearch: RowSearch): () => void {
  let next = 0;
  let handle: number | ReturnType<typeof setTimeout> | null = null;
  const idle = typeof requestIdleCallback === "function";
  const step = (deadline?: IdleDeadline) => {
    handle = null;
    const end = Math.min(data.length, next + PREPARE_CHUNK);
    while (next < end) {
      const record = data[next++];
      rowSearch.prepare({ original: record, getValue: () => undefined });
      if (deadline && deadline.timeRemaining() <= 0) break;
    }
    if (next < data.length) schedule();
  };
  const schedule = () => {
    handle = idle ? requestIdleCallback(step) : setTimeout(step, 0);
  };
  schedule();
  return () => {
    if (handle === null) return;
    if (idle) cancelIdleCallback(handle as number);
    else clearTimeout(handle as ReturnType<typeof setTimeout>);
  };
}

/** The members of a set of column ids as one text: equal for equal members, in any order. */
function membersKey(ids: ReadonlySet<string>): string {
  return JSON.stringify([...ids].sort());
}

function membersOfKey(key: string): ReadonlySet<string> {
  return new Set(JSON.parse(key) as string[]);
}

export interface TableSearchOptions<T extends TableRecord> {
  data: readonly T[];
  dataColumns: readonly RecordColumn<T>[];
  readers: ReadonlyMap<string, (record: T) => unknown>;
  effectiveTypes: Readonly<Record<string, ColumnMeta>>;
  /** Runs a change once the edited row has saved or the user has answered. */
  whenEditLeft: (change: () => void) => void;
}

export function useTableSearch<T extends TableRecord>({
  data,
  dataColumns,
  readers,
  effectiveTypes,
  whenEditLeft,
}: TableSearchOptions<T>) {
  const [columnFilters, setColumnFilters] = useState<ColumnFiltersState>([]);
  const [search, setSearch] = useState("");

  // Kept while its members stay, so a change of one record keeps the other records' search texts.
  const searchableKey = useMemo(
    () =>
      membersKey(
        searchableColumns(
          data,
          dataColumns.map((column) => ({ id: columnKey(column), read: readers.get(columnKey(column))! })),
        ),
      ),
    [data, dataColumns, readers],
  );
  const searchable = useMemo(() => membersOfKey(searchableKey), [searchableKey]);
  // The search runs as one more filter, over the searched cells of a row in one pass.
  const rowSearch = useMemo(
    () =>
      makeRowSearch(
        effectiveTypes,
        dataColumns
          .map(columnKey)
          .filter((id) => searchable.has(id))
          .map((id) => ({ id, read: readers.get(id)! })),
      ),
    [effectiveTypes, dataColumns, searchable, readers],
  );
  useEffect(() => prepareSearchWhenIdle(data, rowSearch), [data, rowSearch]);
  const query = searchQuery(search);
  const engineFilters = useMemo<ColumnFiltersState>(
    () =>
      query === ""
        ? columnFilters
        : [...columnFilters, { id: SEARCH_COLUMN, value: { query, matches: rowSearch } satisfies SearchToken }],
    [columnFilters, query, rowSearch],
  );
  const setEngineFilters = useCallback(
    (updater: Updater<ColumnFiltersState>) =>
      whenEditLeft(() =>
        setColumnFilters((previous) => functionalUpdate(updater, previous).filter((filter) => filter.id !== SEARCH_COLUMN)),
      ),
    [whenEditLeft],
  );
  const changeSearch = useCallback((next: string) => whenEditLeft(() => setSearch(next)), [whenEditLeft]);
  const filterValues = useMemo(() => new Map(columnFilters.map((filter) => [filter.id, filter.value])), [columnFilters]);

  return { search, changeSearch, engineFilters, setEngineFilters, filterValues };
}
