import { renderHook } from "@testing-library/react";
import type { ColumnSizingState } from "@tanstack/react-table";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({ saveTablePreferences: vi.fn() }));
vi.mock("@/lib/api", () => ({ saveTablePreferences: (...args: unknown[]) => mocks.saveTablePreferences(...args) }));

import { forgetConnectionUser, noteUserKnown } from "@/lib/session";
import type { ColumnMeta } from "@/lib/types";
import { PREFERENCE_SAVE_DELAY_MS, useTablePreferences } from "./useTablePreferences";

interface Layout {
  order: readonly string[];
  sizing: ColumnSizingState;
  types: Record<string, ColumnMeta>;
}

const SHOWN: Layout = {
  order: ["select", "slNo", "pvNo", "amount", "docs", "actions"],
  sizing: { slNo: 60, pvNo: 150, amount: 120, docs: 200 },
  types: { amount: { type: "number", format: "decimal-separator" }, select: { type: "checkbox" } },
};

function renderLayout(layout: Layout) {
  return renderHook((shown: Layout) => useTablePreferences("bank-payments", shown.order, shown.sizing, shown.types), {
    initialProps: layout,
  });
}

const rest = () => act(() => vi.advanceTimersByTime(PREFERENCE_SAVE_DELAY_MS));
const savedWidths = () => mocks.saveTablePreferences.mock.calls.map(([, settings]) => settings.columnSizing);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  mocks.saveTablePreferences.mockReset().mockResolvedValue(null);
  noteUserKnown();
});
afterEach(() => {
  forgetConnectionUser();
  vi.useRealTimers();
});

describe("the table's preferences", () => {
  it.each<[string, (layout: Layout) => Layout[]]>([
    [
      "new arrays and objects of equal values",
      (l) => [{ order: [...l.order], sizing: { ...l.sizing }, types: { ...l.types } }],
    ],
    [
      "widths and types set again in another order",
      (l) => [
        {
          ...l,
          sizing: Object.fromEntries(Object.entries(l.sizing).reverse()),
          types: Object.fromEntries(Object.entries(l.types).reverse()),
        },
      ],
    ],
    // The delete right is unknown while the connection is down, and read again after it.
    ["the select column taken out as the connection drops", (l) => [{ ...l, order: l.order.filter((id) => id !== "select") }]],
    [
      "the select column taken out and put back",
      (l) => [
        { ...l, order: l.order.filter((id) => id !== "select") },
        { ...l, order: [...l.order] },
      ],
    ],
  ])("are not written again for %s", async (_name, changes) => {
    const { rerender } = renderLayout(SHOWN);
    rest();
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
    await act(async () => {});
    for (const layout of changes(SHOWN)) {
      rerender(layout);
      rest();
    }
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
  });

  it.each<[string, (layout: Layout) => Layout]>([
    ["a width", (l) => ({ ...l, sizing: { ...l.sizing, pvNo: 210 } })],
    ["the order", (l) => ({ ...l, order: ["select", "pvNo", "slNo", "amount", "docs", "actions"] })],
    ["a column's format", (l) => ({ ...l, types: { ...l.types, amount: { type: "number", format: "plain" } } })],
  ])("are written a moment after %s changed", async (_name, change) => {
    const { rerender } = renderLayout(SHOWN);
    rest();
    await act(async () => {});
    rerender(change(SHOWN));
    act(() => vi.advanceTimersByTime(PREFERENCE_SAVE_DELAY_MS - 1));
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(1));
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(2);
    expect(mocks.saveTablePreferences.mock.calls[1]).toEqual([
      "bank-payments",
      { columnOrder: change(SHOWN).order, columnSizing: change(SHOWN).sizing },
      change(SHOWN).types,
    ]);
  });

  it("go to no connection without a known user: a width changed meanwhile is written once one is known again", async () => {
    const { rerender } = renderLayout(SHOWN);
    rest();
    await act(async () => {});
    act(() => forgetConnectionUser());
    const resized = { ...SHOWN, order: SHOWN.order.filter((id) => id !== "select"), sizing: { ...SHOWN.sizing, pvNo: 210 } };
    rerender(resized);
    act(() => vi.advanceTimersByTime(10 * PREFERENCE_SAVE_DELAY_MS));
    expect(savedWidths()).toEqual([SHOWN.sizing]);

    act(() => noteUserKnown());
    rest();
    expect(savedWidths()).toEqual([SHOWN.sizing, resized.sizing]);
    await act(async () => {});
    rerender({ ...resized, order: SHOWN.order });
    rest();
    expect(savedWidths()).toHaveLength(2);
  });

  it("write again, once a user is known again, a change whose save failed", async () => {
    const { rerender } = renderLayout(SHOWN);
    rest();
    await act(async () => {});
    mocks.saveTablePreferences.mockRejectedValueOnce(new Error("Not connected"));
    const resized = { ...SHOWN, sizing: { ...SHOWN.sizing, pvNo: 210 } };
    rerender(resized);
    rest();
    await act(async () => {});
    act(() => forgetConnectionUser());
    rest();
    act(() => noteUserKnown());
    rest();
    expect(savedWidths()).toEqual([SHOWN.sizing, resized.sizing, resized.sizing]);
  });
});
