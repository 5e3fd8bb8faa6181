import { describe, expect, it } from "vitest";
import type { ColumnMeta } from "@/lib/types";
import { describeInTimeZones } from "@/tests/timeZones";
import { cellSearchPieces, makeGlobalFilterFn, makeRowSearch, searchableColumns } from "./globalFilter";

function rowOf(record: Record<string, unknown>) {
  return { original: record, getValue: (id: string) => record[id] };
}

/** Whether the search text finds the value in a column of the given type. */
function finds(value: unknown, meta: ColumnMeta | undefined, query: string): boolean {
  const filter = makeGlobalFilterFn({ cell: meta });
  return filter(rowOf({ cell: value }), "cell", filter.resolveFilterValue(query));
}

describeInTimeZones("global filter: dates", (zone) => {
  const stored = "2025-03-07T00:00:00.000Z";
  const date: ColumnMeta = { type: "date", format: "dd-MM-yy" };

  it.each([["07/03/25"], ["07/03/2025"], ["2025/03/07"], ["2025-03-07"], ["07-03-25"], ["2025-03-07t00:00"], [" 07/03 "]])(
    "a calendar date stored as midnight UTC is found by %j",
    (query) => {
      expect(finds(stored, date, query)).toBe(true);
    },
  );

  it.each([["06/03/25"], ["08/03"], ["2025-03-06"]])("is not found by the neighbouring day %j", (query) => {
    expect(finds(stored, date, query)).toBe(false);
  });

  it("reads a date-time at its instant in the local zone", () => {
    const evening = "2025-03-07T22:30:00.000Z";
    expect(finds(evening, { type: "date" }, zone === "Asia/Dubai" ? "08/03/25" : "07/03/25")).toBe(true);
  });

  it("finds a date value in the column's format", () => {
    expect(finds(new Date(2025, 2, 7), { type: "date", format: "yy-MM-dd" }, "25-03-07")).toBe(true);
  });

  it("finds nothing in a value that does not read as a date", () => {
    expect(cellSearchPieces("next week", date)).toEqual([]);
    expect(cellSearchPieces(12, date)).toEqual([]);
  });
});

describe("global filter: other types", () => {
  it.each<[string, unknown, ColumnMeta | undefined, string, boolean]>([
    ["an amount by its grouped two-decimal text", 1234.5, { type: "number", format: "decimal-separator" }, "1,234.50", true],
    ["an amount by its plain text", 1234.5, { type: "number", format: "decimal-separator" }, "1234.5", true],
    ["a raw amount by the en-AE text", 1234.5, { type: "number", format: "raw" }, "1,234.50", true],
    ["an amount without format by the en-AE text", 1234.5, { type: "number" }, "1,234.50", true],
    ["a decimal amount by its fixed text", 7, { type: "number", format: "decimal" }, "7.00", true],
    ["a separator amount by its grouping", 1234567, { type: "number", format: "separator" }, "1,234,567", true],
    ["a separator amount is not read with decimals", 1234567, { type: "number", format: "separator" }, "567.00", false],
    ["a number stored as text", "2500", { type: "number", format: "decimal-separator" }, "2,500.00", true],
    ["a text in a number column by its text", "n/a", { type: "number" }, "n/a", true],
    ["a match never spans two pieces", 1234.5, { type: "number", format: "decimal" }, "1234.51234", false],
    ["checkbox Yes by yes", "Yes", { type: "checkbox" }, "yes", true],
    ["checkbox true by yes", true, { type: "checkbox" }, "YES", true],
    ["checkbox false by no", false, { type: "checkbox" }, "no", true],
    ["checkbox No by no", "No", { type: "checkbox" }, "no", true],
    ["checkbox OK, shown ticked, by yes", "OK", { type: "checkbox" }, "yes", true],
    ["checkbox OK not by no", "OK", { type: "checkbox" }, "no", false],
    ["checkbox OK not by its own text", "OK", { type: "checkbox" }, "ok", false],
    ["checkbox y by yes", "y", { type: "checkbox" }, "yes", true],
    ["checkbox 0, shown unticked, by no", "0", { type: "checkbox" }, "no", true],
    ["checkbox 0 not by yes", "0", { type: "checkbox" }, "yes", false],
    ["checkbox empty by neither no", "", { type: "checkbox" }, "no", false],
    ["text ignoring case", "Gulf Logistics FZE", { type: "text" }, "logistics", true],
    ["text without type", "Gulf Logistics FZE", undefined, "FZE", true],
    ["a vertical bar is not a pattern", "Freight", { type: "text" }, "freight|rent", false],
    ["a vertical bar found as itself", "A|B (x)", { type: "text" }, "a|b (", true],
    ["brackets are not a pattern", "abc", { type: "text" }, "[abc]", false],
    ["a select value", "CHEQUE", { type: "select" }, "chq", false],
    ["a list of texts", ["alpha", "beta"], { type: "text" }, "bet", true],
    ["an object finds nothing", { path: "a/b.pdf" }, { type: "text" }, "pdf", false],
    ["an empty value finds nothing", "", { type: "text" }, "", true],
    ["null finds nothing", null, { type: "text" }, "x", false],
    ["a blank search lets every row through", null, { type: "text" }, "   ", true],
  ])("%s", (_name, value, meta, query, expected) => {
    expect(finds(value, meta, query)).toBe(expected);
  });

  it("drops duplicate and empty pieces", () => {
    expect(cellSearchPieces(5, { type: "number", format: "raw" })).toEqual(["5", "5.00"]);
    expect(cellSearchPieces(["a", "A", ""], { type: "text" })).toEqual(["a"]);
  });

  it("builds a cell's search text once per record while the types stay", () => {
    const reads: string[] = [];
    const record = { amount: 10 };
    const row = { original: record, getValue: (id: string) => (reads.push(id), record[id as "amount"]) };
    const filter = makeGlobalFilterFn({ amount: { type: "number" } });
    filter(row, "amount", "1");
    filter(row, "amount", "10.0");
    expect(reads).toEqual(["amount"]);
    // New types make a new function, which reads the value anew.
    makeGlobalFilterFn({ amount: { type: "text" } })(row, "amount", "10");
    expect(reads).toEqual(["amount", "amount"]);
  });

  it("searches the columns whose first non-empty value is a text or a number", () => {
    const records = [
      { a: null, b: "", c: true, d: [1], e: 0 },
      { a: "x", b: 3, c: "Yes", d: "t", e: "y" },
    ];
    const columns = ["a", "b", "c", "d", "e", "missing"].map((id) => ({
      id,
      read: (r: unknown) => (r as Record<string, unknown>)[id],
    }));
    expect([...searchableColumns(records, columns)].sort()).toEqual(["a", "b", "e"]);
  });
});

describe("row search", () => {
  const types = {
    payee: { type: "text" },
    amount: { type: "number", format: "decimal-separator" },
    due: { type: "date" },
  } as const;
  const record = { payee: "Gulf Logistics", amount: 1234.5, due: "2025-03-07T00:00:00.000Z" };

  it.each([
    ["logistics", true],
    ["1,234.50", true],
    ["07/03/25", true],
    ["logistics1", false],
    ["s1,2", false],
    ["\u0000", false],
    ["", true],
  ])("finds %j as the cell search does, before and after the row is prepared: %s", (query, expected) => {
    const ids = ["payee", "amount", "due"];
    const columns = ids.map((id) => ({ id, read: (r: Record<string, unknown>) => r[id] }));
    const fresh = makeRowSearch(types, columns);
    expect(fresh(rowOf(record), query)).toBe(expected);
    expect(fresh(rowOf(record), query)).toBe(expected);
    const prepared = makeRowSearch(types, columns);
    prepared.prepare(rowOf(record));
    expect(prepared(rowOf(record), query)).toBe(expected);
    const perCell = makeGlobalFilterFn(types);
    expect(ids.some((id) => perCell(rowOf(record), id, perCell.resolveFilterValue(query)))).toBe(expected);
  });

  it("searches only the columns it is given", () => {
    const search = makeRowSearch(types, [{ id: "payee", read: (r: Record<string, unknown>) => r.payee }]);
    expect(search(rowOf(record), "1,234")).toBe(false);
  });
});
