import { describe, expect, it } from "vitest";
import {
  BLANK_LABEL,
  columnValuesFilterFn,
  facetEntries,
  flagFilterText,
  flagValuesFilterFn,
  makeColumnFilter,
} from "./columnValuesFilter";

function rowOf(record: Record<string, unknown>) {
  return { original: record, getValue: (id: string) => record[id] };
}

describe("column values filter", () => {
  const passes = (value: unknown, filter: unknown) => columnValuesFilterFn(rowOf({ status: value }), "status", filter);

  it.each<[string, unknown, unknown, boolean]>([
    ["no filter", "PENDING", undefined, true],
    ["a chosen value", "PENDING", { values: ["PENDING"], search: "" }, true],
    ["a chosen value ignoring case", "pending", { values: ["PENDING"], search: "" }, true],
    ["another value", "COMPLETED", { values: ["PENDING"], search: "" }, false],
    ["the search plays no part beside chosen values", "PENDING", { values: ["PENDING"], search: "comp" }, true],
    ["a search text alone", "Cheque copy", { values: [], search: "che" }, true],
    ["a search text alone, not contained", "Cash", { values: [], search: "che" }, false],
    ["(Blank) chosen matches a missing value", null, { values: [""], search: "" }, true],
    ["(Blank) chosen matches the empty text", "", { values: [""], search: "" }, true],
    ["(Blank) chosen does not match a value", "PENDING", { values: [""], search: "" }, false],
    ["a number compared as its text", 42, { values: ["42"], search: "" }, true],
    ["a whole value, not a part", "PENDING", { values: ["PEND"], search: "" }, false],
  ])("%s", (_name, value, filter, expected) => {
    expect(passes(value, filter)).toBe(expected);
  });

  it.each<[string[], string, unknown]>([
    [["PENDING"], "comp", { values: ["PENDING"], search: "comp" }],
    [[], "che", { values: [], search: "che" }],
    [[], "", undefined],
  ])("values %j with search %j make the filter %j", (values, search, expected) => {
    expect(makeColumnFilter(values, search)).toEqual(expected);
  });

  it("removes a filter without values and search", () => {
    expect(columnValuesFilterFn.autoRemove({ values: [], search: "" })).toBe(true);
    expect(columnValuesFilterFn.autoRemove(undefined)).toBe(true);
    expect(columnValuesFilterFn.autoRemove({ values: [""], search: "" })).toBe(false);
  });

  it("lists the values by count with (Blank), counting equal texts together", () => {
    const counts = new Map<unknown, number>([
      ["PENDING", 2],
      ["COMPLETED", 5],
      [null, 1],
      ["", 2],
      [7, 1],
      ["7", 1],
    ]);
    expect(facetEntries(counts)).toEqual([
      { value: "COMPLETED", label: "COMPLETED", count: 5 },
      { value: "", label: BLANK_LABEL, count: 3 },
      { value: "PENDING", label: "PENDING", count: 2 },
      { value: "7", label: "7", count: 2 },
    ]);
    expect(facetEntries(counts, "comp").map((entry) => entry.label)).toEqual(["COMPLETED"]);
    expect(facetEntries(counts, "PEN").map((entry) => entry.label)).toEqual(["PENDING"]);
  });
});

describe("column filter of a checkbox column", () => {
  const stored = ["Yes", "1", "y", " TRUE ", "ok", true, "No", "n", "0", "", null];

  it("lists a set flag once, a stored unset one once, and (Blank)", () => {
    const counts = new Map<unknown, number>(stored.map((value) => [value, 1]));
    expect(facetEntries(counts, "", flagFilterText)).toEqual([
      { value: "Yes", label: "Yes", count: 6 },
      { value: "No", label: "No", count: 3 },
      { value: "", label: BLANK_LABEL, count: 2 },
    ]);
  });

  it.each([
    ["Yes", ["Yes", "1", "y", " TRUE ", "ok", true]],
    ["No", ["No", "n", "0"]],
    ["", ["", null]],
  ])("choosing %j keeps exactly the rows whose tick box reads so", (chosen, kept) => {
    const filter = makeColumnFilter([chosen], "");
    expect(stored.filter((value) => flagValuesFilterFn(rowOf({ cell: value }), "cell", filter))).toEqual(kept);
  });
});
