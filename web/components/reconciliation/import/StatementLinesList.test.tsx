import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { StatementLinesList, type ListedLine } from "./StatementLinesList";

const lines: ListedLine[] = Array.from({ length: 5000 }, (_, index) => ({
  key: `l${index}`,
  valueDate: "2025-01-05T00:00:00.000Z",
  txnType: "Debit",
  description: `LINE ${index}`,
  debit: index + 1,
  credit: null,
  badge: index % 2 ? "new" : "duplicate",
}));

const drawn = (table: HTMLElement) => [...table.querySelectorAll("tbody tr[data-line-status]")].map((row) => row.textContent);
const spacers = (table: HTMLElement) =>
  [...table.querySelectorAll<HTMLElement>("tbody tr[aria-hidden]")].map((row) => Number.parseFloat(row.style.height));

describe("the statement lines list", () => {
  it("draws only the lines near the view of a long statement and stands in for the rest", () => {
    render(<StatementLinesList lines={lines} empty="Nothing" label="Lines" />);
    const table = screen.getByRole("table", { name: "Lines" });
    const first = drawn(table);
    expect(first.length).toBeGreaterThan(10);
    expect(first.length).toBeLessThan(60);
    expect(first[0]).toContain("LINE 0");
    expect(spacers(table)).toEqual([(5000 - first.length) * 32]);

    // Scrolled to the middle: the lines there are drawn, with room kept above and below.
    const box = table.parentElement!;
    box.scrollTop = 2500 * 32;
    fireEvent.scroll(box);
    const middle = drawn(table);
    expect(middle.some((text) => text?.includes("LINE 2500"))).toBe(true);
    expect(middle.some((text) => text?.includes("LINE 0"))).toBe(false);
    const [above, below] = spacers(table);
    expect(above + below + middle.length * 32).toBe(5000 * 32);
  });

  it("draws a short list whole, without spacers", () => {
    render(<StatementLinesList lines={lines.slice(0, 3)} empty="Nothing" label="Lines" />);
    const table = screen.getByRole("table", { name: "Lines" });
    expect(drawn(table)).toHaveLength(3);
    expect(spacers(table)).toEqual([]);
  });
});
