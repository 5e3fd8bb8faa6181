import { layOutScrollBox } from "@/tests/domStubs";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { ColumnFilterPopover } from "./ColumnFilterPopover";
import type { ColumnValuesFilter } from "./columnValuesFilter";
import type { EngineColumn } from "./engineTypes";
import { VALUE_LINE_HEIGHT, VALUE_LINES_IN_VIEW } from "./FilterValueList";

const DISTINCT = 10_000;
/** A year's column: 10,000 distinct values, and five empty cells (as "" and as missing). */
const COUNTS: ReadonlyMap<unknown, number> = new Map<unknown, number>([
  ["", 3],
  [null, 2],
  ...Array.from({ length: DISTINCT }, (_, i): [string, number] => [`v-${String(i).padStart(4, "0")}`, 1]),
]);

/** The popover over a column holding the table's filter value, as the table does. */
function Harness({ seen }: { seen: unknown[] }) {
  const [filter, setFilter] = useState<unknown>(undefined);
  const column: EngineColumn = {
    id: "pvNo",
    columnDef: {},
    getCanSort: () => false,
    getIsSorted: () => false,
    getToggleSortingHandler: () => undefined,
    toggleSorting: () => undefined,
    clearSorting: () => undefined,
    getCanResize: () => false,
    getIsResizing: () => false,
    getFacetedUniqueValues: () => COUNTS as Map<unknown, number>,
    getFilterValue: () => filter,
    setFilterValue: (value) => {
      seen.push(value);
      setFilter(value);
    },
  };
  return <ColumnFilterPopover column={column} filterValue={filter ?? null} />;
}

function open() {
  const seen: unknown[] = [];
  render(<Harness seen={seen} />);
  fireEvent.click(screen.getByLabelText("Filter column"));
  // Found by selector: a role query over a list drawn in full would take minutes.
  const listbox = () => {
    const found = document.querySelector<HTMLElement>('[role="listbox"][aria-label="Column values"]');
    if (!found) throw new Error("no list of column values");
    return found;
  };
  // The list shows eleven lines and holds all it lists.
  const box = listbox();
  layOutScrollBox(box, VALUE_LINES_IN_VIEW * VALUE_LINE_HEIGHT, () =>
    Number.parseFloat((box.firstElementChild as HTMLElement).style.height),
  );
  const lines = () => [...listbox().querySelectorAll('[role="option"]')].map((option) => option.textContent);
  const active = () => {
    const id = listbox().getAttribute("aria-activedescendant");
    return id ? document.getElementById(id)?.textContent : null;
  };
  const lastFilter = () => seen[seen.length - 1] as ColumnValuesFilter | undefined;
  const line = (label: string) => within(listbox()).getByText(label).closest('[role="option"]') as HTMLElement;
  return {
    listbox,
    lines,
    line,
    active,
    lastFilter,
    search: () => document.querySelector<HTMLInputElement>('input[aria-label="Search values"]')!,
  };
}

describe("the filter's value list at 10,000 values", () => {
  it("draws only the lines in view and a few more, most frequent first", () => {
    const { listbox, lines } = open();
    expect(screen.getByText("v-0000")).toBeInTheDocument();
    expect(screen.queryByText("v-9999")).toBeNull();
    const drawn = lines();
    expect(drawn.length).toBeGreaterThanOrEqual(VALUE_LINES_IN_VIEW);
    expect(drawn.length).toBeLessThan(VALUE_LINES_IN_VIEW * 2);
    expect(drawn.slice(0, 3)).toEqual(["(Blank)5", "v-00001", "v-00011"]);
    // The list is as tall as all its lines, so the scroll bar reads the whole list.
    expect((listbox().firstElementChild as HTMLElement).style.height).toBe(`${(DISTINCT + 1) * VALUE_LINE_HEIGHT}px`);
  });

  it("draws the lines scrolled to, and no others", () => {
    const { listbox, lines } = open();
    act(() => {
      listbox().scrollTop = 5000 * VALUE_LINE_HEIGHT;
      fireEvent.scroll(listbox());
    });
    const drawn = lines();
    expect(drawn).toContain("v-49991");
    expect(drawn).not.toContain("(Blank)5");
    expect(drawn.length).toBeLessThan(VALUE_LINES_IN_VIEW * 2);
  });

  it("narrows the list as the search text is typed, filters by it, and ticks a clicked value", () => {
    const { lines, line, lastFilter, search } = open();
    fireEvent.change(search(), { target: { value: "V-123" } });
    expect(lines()).toEqual(Array.from({ length: 10 }, (_, i) => `v-123${i}1`));
    expect(lastFilter()).toEqual({ values: [], search: "V-123" });
    fireEvent.change(search(), { target: { value: "v-1234" } });
    expect(lines()).toEqual(["v-12341"]);
    fireEvent.click(line("v-1234"));
    expect(lastFilter()).toEqual({ values: ["v-1234"], search: "v-1234" });
    expect(line("v-1234")).toHaveAttribute("aria-selected", "true");
    fireEvent.change(search(), { target: { value: "nothing like it" } });
    expect(screen.getByText("No results found")).toBeInTheDocument();
  });

  it("moves and ticks by keyboard: arrows from the search box, Space and Enter, End, Home, back up to the search box", () => {
    const { listbox, lines, active, lastFilter, search } = open();
    search().focus();
    fireEvent.keyDown(search(), { key: "ArrowDown" });
    expect(listbox()).toHaveFocus();
    expect(active()).toBe("(Blank)5");
    fireEvent.keyDown(listbox(), { key: " " });
    expect(lastFilter()).toEqual({ values: [""], search: "" });
    fireEvent.keyDown(listbox(), { key: "ArrowDown" });
    fireEvent.keyDown(listbox(), { key: "ArrowDown" });
    expect(active()).toBe("v-00011");
    fireEvent.keyDown(listbox(), { key: "Enter" });
    expect(lastFilter()).toEqual({ values: ["", "v-0001"], search: "" });

    // The end of the list is drawn when the keyboard goes there, and kept in view.
    fireEvent.keyDown(listbox(), { key: "End" });
    expect(active()).toBe("v-99991");
    expect(lines()).toContain("v-99991");
    expect(listbox().scrollTop).toBe((DISTINCT + 1 - VALUE_LINES_IN_VIEW) * VALUE_LINE_HEIGHT);
    fireEvent.keyDown(listbox(), { key: "PageUp" });
    expect(active()).toBe("v-99891");
    fireEvent.keyDown(listbox(), { key: " " });
    expect(lastFilter()).toEqual({ values: ["", "v-0001", "v-9989"], search: "" });

    // Space on a ticked value clears it.
    fireEvent.keyDown(listbox(), { key: "Home" });
    expect(active()).toBe("(Blank)5");
    expect(lines()).toContain("(Blank)5");
    fireEvent.keyDown(listbox(), { key: " " });
    expect(lastFilter()).toEqual({ values: ["v-0001", "v-9989"], search: "" });
    fireEvent.keyDown(listbox(), { key: "ArrowUp" });
    expect(search()).toHaveFocus();
  });

  it("selects every value of the list shown, not only the lines drawn", () => {
    const { line, lastFilter, search } = open();
    fireEvent.change(search(), { target: { value: "v-00" } });
    fireEvent.click(line("v-0000"));
    fireEvent.click(screen.getByText("Select all"));
    expect(lastFilter()?.values).toHaveLength(100);
    expect(new Set(lastFilter()?.values)).toEqual(
      new Set(Array.from({ length: 100 }, (_, i) => `v-00${String(i).padStart(2, "0")}`)),
    );
  });
});
