import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { ColumnMeta } from "@/lib/types";
import type { RecordColumn, TableRecord } from "../table/types";
import type { SearchToken } from "../table/useColumnLayout";
import { useTableSearch } from "./useTableSearch";

const COLUMNS: RecordColumn[] = [{ accessorKey: "party" }, { accessorKey: "amount" }, { accessorKey: "note" }];
const READERS = new Map(COLUMNS.map((column) => [column.accessorKey!, (record: TableRecord) => record[column.accessorKey!]]));
const TYPES: Record<string, ColumnMeta> = { party: { type: "text" }, amount: { type: "number" }, note: { type: "text" } };

const first = [
  { id: "1", party: "Gulf Traders", amount: 100, note: "" },
  { id: "2", party: "Office Mart", amount: 250, note: null },
];

function searching(data: readonly TableRecord[]) {
  const hook = renderHook(
    ({ records }) =>
      useTableSearch({
        data: records,
        dataColumns: COLUMNS,
        readers: READERS,
        effectiveTypes: TYPES,
        whenEditLeft: (change) => change(),
      }),
    { initialProps: { records: data } },
  );
  act(() => hook.result.current.changeSearch("gulf"));
  return hook;
}

const rowSearchOf = (filters: { id: string; value: unknown }[]) => (filters.at(-1)!.value as SearchToken).matches;

describe("the table search's row test across a change of the records", () => {
  it.each([
    ["one record edited, the same columns searchable", [{ ...first[0], amount: 120 }, first[1]], true],
    ["a record added, the same columns searchable", [...first, { id: "3", party: "Atlas", amount: 5, note: "" }], true],
    ["a note filled in, a column more searchable", [{ ...first[0], note: "rent" }, first[1]], false],
    ["every party emptied, a column less searchable", first.map((record) => ({ ...record, party: "" })), false],
  ])("%s: kept is %s", (_case, next, kept) => {
    const hook = searching(first);
    const before = rowSearchOf(hook.result.current.engineFilters);
    hook.rerender({ records: next });
    expect(rowSearchOf(hook.result.current.engineFilters) === before).toBe(kept);
  });
});
