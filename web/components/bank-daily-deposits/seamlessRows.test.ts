import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { seamlessRows, type SeamlessRow } from "./seamlessRows";
import { useSeamlessTableData } from "./useSeamlessTableData";

const COMPARE = ["amount", "description", "date", "salesCashDate", "type", "documents"];

const row = (id: string, changes: Partial<SeamlessRow> = {}): SeamlessRow => ({
  id,
  amount: 100,
  description: "Till",
  date: "2025-03-10T00:00:00.000Z",
  salesCashDate: "2025-03-09",
  narration: "DEPOSITED",
  slNo: 1,
  documents: [],
  ...changes,
});

describe("seamless rows", () => {
  it("keeps the shown list itself when the same rows come again as new objects, in any order", () => {
    const shown = [row("a"), row("b")];
    expect(seamlessRows(shown, [row("b"), row("a")], COMPARE)).toBe(shown);
  });

  it.each([
    ["narration", { narration: "OTHER" }],
    ["serial number", { slNo: 9 }],
    ["time stamps", { updatedAt: "2025-03-11T08:00:00.000Z" }],
  ])("does not pass on a change of the %s alone", (_name, changes) => {
    const shown = [row("a"), row("b")];
    expect(seamlessRows(shown, [row("a", changes), row("b")], COMPARE)).toBe(shown);
  });

  it.each([
    ["amount", { amount: 101 }],
    ["description", { description: "Shop" }],
    ["date", { date: "2025-03-11T00:00:00.000Z" }],
    ["sales-cash dates", { salesCashDate: "2025-03-08,2025-03-09" }],
    ["type", { type: "CASH" }],
    ["documents", { documents: [{ path: "a.pdf", type: "GENERIC" }] }],
  ])("takes a row whose %s changed and keeps the other rows' objects", (_name, changes) => {
    const shown = [row("a"), row("b")];
    const changed = row("b", { ...changes, narration: "NEW" });
    const result = seamlessRows(shown, [row("a"), changed], COMPARE);
    expect(result).not.toBe(shown);
    expect(result[0]).toBe(shown[0]);
    expect(result[1]).toBe(changed);
  });

  it("takes a new row and follows the new order then", () => {
    const shown = [row("a"), row("b")];
    const added = row("c");
    const result = seamlessRows(shown, [row("b"), added, row("a")], COMPARE);
    expect(result.map((item) => item.id)).toEqual(["b", "c", "a"]);
    expect(result[0]).toBe(shown[1]);
    expect(result[2]).toBe(shown[0]);
  });

  it("drops a row that is gone", () => {
    const shown = [row("a"), row("b")];
    const result = seamlessRows(shown, [row("b")], COMPARE);
    expect(result).toEqual([shown[1]]);
    expect(result[0]).toBe(shown[1]);
  });

  it("matches ids as texts", () => {
    const shown = [row("7")];
    expect(seamlessRows(shown, [{ ...row("7"), id: 7 }], COMPARE)).toBe(shown);
  });

  it("shows a row again that the shown list lost while the page still holds it", () => {
    const page = [row("a"), row("b")];
    const shown = [page[0]];
    const next = [row("a", { amount: 5 }), page[1]];
    expect(seamlessRows(shown, next, COMPARE).map((item) => item.id)).toEqual(["a", "b"]);
  });
});

describe("useSeamlessTableData", () => {
  it("keeps the shown list across renders of equal rows and follows a changed one", () => {
    const first = [row("a"), row("b")];
    const { result, rerender } = renderHook(({ rows }) => useSeamlessTableData(rows, { compareFields: COMPARE }), {
      initialProps: { rows: first },
    });
    expect(result.current).toBe(first);
    rerender({ rows: [row("a"), row("b", { narration: "elsewhere" })] });
    expect(result.current).toBe(first);
    const changed = row("b", { amount: 7 });
    rerender({ rows: [row("a"), changed] });
    expect(result.current).toEqual([first[0], changed]);
    expect(result.current[0]).toBe(first[0]);
  });
});
