// The per-column filter of the records tables: by chosen cell values, or,
// with none chosen, by a text the cell must contain.

import { flagSearchText } from "@/lib/flags";
import type { FilterableRow } from "../table/types";

/** A column's filter value; absent means no filter. */
export interface ColumnValuesFilter {
  /** The chosen cell values, as texts. */
  values: string[];
  /** The text typed in the popover's search box. */
  search: string;
}

/** The label of a missing or empty value in the list. */
export const BLANK_LABEL = "(Blank)";

/** A cell value as the filter compares it: its text, "" when missing. */
export function cellFilterText(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

const FLAG_FILTER_TEXTS = { yes: "Yes", no: "No" } as const;

/**
 * A cell of a checkbox column as the filter compares it, read as the table
 * search reads it (`flagSearchText`): "Yes" when set, "No" for a stored value
 * that is not set, "" when missing or empty.
 */
export function flagFilterText(value: unknown): string {
  const read = flagSearchText(value);
  return read === null ? "" : FLAG_FILTER_TEXTS[read];
}

/** How a column's cells are turned into the texts its filter lists and compares. */
export type FilterTextOf = (value: unknown) => string;

function asFilter(value: unknown): ColumnValuesFilter | null {
  if (typeof value !== "object" || value === null) return null;
  const { values, search } = value as Partial<ColumnValuesFilter>;
  return { values: Array.isArray(values) ? values.map(String) : [], search: typeof search === "string" ? search : "" };
}

/**
 * Whether the row passes: with chosen values when one equals the cell's text
 * (ignoring letter case; the search text plays no part), with only a search
 * text when the cell's text contains it; without a filter always.
 */
function makeValuesFilterFn(textOf: FilterTextOf) {
  const filterFn = (row: FilterableRow, columnId: string, filterValue: unknown): boolean => {
    const filter = asFilter(filterValue);
    if (!filter) return true;
    const cell = textOf(row.getValue(columnId)).toLowerCase();
    if (filter.values.length > 0) return filter.values.some((value) => value.toLowerCase() === cell);
    if (filter.search !== "") return cell.includes(filter.search.toLowerCase());
    return true;
  };
  /** The filter an empty value and search remove. */
  filterFn.autoRemove = (value: unknown) => {
    const filter = asFilter(value);
    return !filter || (filter.values.length === 0 && filter.search === "");
  };
  return filterFn;
}

export const columnValuesFilterFn = makeValuesFilterFn(cellFilterText);

/** `columnValuesFilterFn` of a checkbox column: cells compared as `flagFilterText` reads them. */
export const flagValuesFilterFn = makeValuesFilterFn(flagFilterText);

/** The filter value for chosen values and a search text; undefined when neither is set. */
export function makeColumnFilter(values: readonly string[], search: string): ColumnValuesFilter | undefined {
  if (values.length > 0) return { values: [...values], search };
  if (search !== "") return { values: [], search };
  return undefined;
}

export interface FacetEntry {
  /** The value's text ("" for a missing or empty value). */
  value: string;
  /** What the list shows: the text, or "(Blank)". */
  label: string;
  count: number;
}

/**
 * The column's distinct values with their counts, most frequent first (values
 * with the same text counted together).
 */
export function facetList(counts: ReadonlyMap<unknown, number>, textOf: FilterTextOf = cellFilterText): FacetEntry[] {
  const byText = new Map<string, number>();
  for (const [value, count] of counts) {
    const text = textOf(value);
    byText.set(text, (byText.get(text) ?? 0) + count);
  }
  return [...byText]
    .sort((a, b) => b[1] - a[1])
    .map(([value, count]) => ({ value, label: value === "" ? BLANK_LABEL : value, count }));
}

/** The entries whose text contains `search`, ignoring letter case, in their order. */
export function entriesMatching(entries: readonly FacetEntry[], search: string): readonly FacetEntry[] {
  if (search === "") return entries;
  const needle = search.toLowerCase();
  return entries.filter((entry) => entry.value.toLowerCase().includes(needle));
}

/** The column's values as the popover lists them for a search text: `facetList` narrowed by `entriesMatching`. */
export function facetEntries(
  counts: ReadonlyMap<unknown, number>,
  search = "",
  textOf: FilterTextOf = cellFilterText,
): FacetEntry[] {
  return [...entriesMatching(facetList(counts, textOf), search)];
}
