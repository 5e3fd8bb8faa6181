import { describe, expect, it } from "vitest";
import { calendarDateToWire, toIsoDateOnly } from "./dateFormatUtils";
import { diffChangedFields, parseStringList, withoutNullValues } from "./uiUtils";

describe("diffChangedFields", () => {
  // new value, old value, changed?
  it.each([
    [true, "Yes", false],
    [false, "", false],
    ["Yes", true, false],
    [5, "5", false],
    [undefined, null, false],
    [null, undefined, false],
    ["", undefined, true],
    ["", null, true],
    [null, "x", true],
    [false, undefined, true],
    ["OK", "Yes", true],
    [true, "yes", true],
    [5, 5.5, true],
    [[1, 2], [1, 2], false],
    [[1, 2], [2, 1], true],
    [{ a: 1 }, { a: 2 }, true],
  ])("%j against %j changed: %s", (next, previous, changed) => {
    const diff = diffChangedFields({ field: next }, { field: previous });
    expect(Object.keys(diff)).toEqual(changed ? ["field"] : []);
    if (changed) expect(diff.field).toBe(next);
  });

  it("compares dates by their ISO text", () => {
    const at = new Date(Date.UTC(2025, 2, 7));
    expect(diffChangedFields({ d: at }, { d: "2025-03-07T00:00:00.000Z" })).toEqual({});
    expect(diffChangedFields({ d: at }, { d: "2025-03-08T00:00:00.000Z" })).toEqual({ d: at });
  });

  it("skips ignored keys and keys found only in the old record", () => {
    const form = { id: "7", year: 2025, documents: [], amount: 10, pvNo: "P1" };
    const stored = { id: "8", year: 2024, documents: ["a.pdf"], amount: 12, pvNo: "P1", status: "PENDING" };
    expect(diffChangedFields(form, stored, ["id", "year", "documents"])).toEqual({ amount: 10 });
  });

  it("finds no change in a stored row opened in the form and saved unchanged", () => {
    const stored = {
      id: "p1",
      pvDate: "2025-03-07T00:00:00.000Z",
      chequeNo: "000123",
      amount: 100,
      pdcEntry: "Yes",
      bankEntry: "",
      realizedDate: null,
    };
    const form = {
      ...stored,
      pvDate: calendarDateToWire(toIsoDateOnly(stored.pvDate)),
      pdcEntry: true,
      bankEntry: false,
      realizedDate: undefined,
    };
    expect(diffChangedFields(form, withoutNullValues(stored), ["id"])).toEqual({});
  });
});

describe("withoutNullValues", () => {
  it("drops null values only", () => {
    expect(withoutNullValues({ a: null, b: "", c: 0, d: undefined, e: false })).toEqual({
      b: "",
      c: 0,
      d: undefined,
      e: false,
    });
  });
});

describe("parseStringList", () => {
  it.each([
    [
      ["a", "b"],
      ["a", "b"],
    ],
    [
      ["a", 1, null, "b"],
      ["a", "b"],
    ],
    ['["slNo","amount"]', ["slNo", "amount"]],
    ['["x", 2]', ["x"]],
    ['{"a":1}', []],
    ["not json", []],
    ['"text"', []],
    ["", []],
    [null, []],
    [undefined, []],
    [42, []],
    [{ 0: "a" }, []],
  ])("%j", (value, list) => {
    expect(parseStringList(value)).toEqual(list);
  });
});
