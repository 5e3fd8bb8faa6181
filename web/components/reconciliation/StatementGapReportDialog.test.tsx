// The missing dates report over many months of gaps: it draws only the
// month boxes near the view and stands in for the rest, and the total counts
// every month, drawn or not.

import "@/tests/domStubs";
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { StatementImport, StatementRow } from "@/lib/types";
import { StatementGapReportDialog } from "./StatementGapReportDialog";

/** One line on the 1st of every month for ten years, each its own file: the rest of each month is missing. */
const MONTHS = 120;
const ROWS: StatementRow[] = Array.from({ length: MONTHS }, (_, index) => {
  const day = new Date(Date.UTC(2016, index, 1)).toISOString();
  return {
    statement: { id: `l${index}`, date: day, valueDate: day, txnType: "Credit", importBatchId: `b${index}`, sourceFile: "" },
    link: null,
  };
});
const IMPORTS: StatementImport[] = [];

const drawnMonths = () => [...document.querySelectorAll("section[data-month]")].map((box) => box.getAttribute("data-month"));

describe("the missing dates report", () => {
  it("draws only the months near the view of many months of gaps", () => {
    render(<StatementGapReportDialog rows={ROWS} imports={IMPORTS} open onOpenChange={() => undefined} />);
    const first = drawnMonths();
    expect(first.length).toBeGreaterThan(3);
    expect(first.length).toBeLessThan(40);
    expect(first[0]).toBe("2016-01");
    // Every month but the last has the days after its 1st missing.
    const missing = ROWS.slice(0, -1).reduce((sum, row) => {
      const start = new Date(row.statement.valueDate!);
      const daysInMonth = new Date(Date.UTC(start.getUTCFullYear(), start.getUTCMonth() + 1, 0)).getUTCDate();
      return sum + daysInMonth - 1;
    }, 0);
    expect(screen.getByText(`${missing} missing dates in total.`)).toBeTruthy();

    const box = screen.getByTestId("missing-months");
    box.scrollTop = 100 * 96;
    fireEvent.scroll(box);
    const scrolled = drawnMonths();
    expect(scrolled).toContain("2024-05");
    expect(scrolled).not.toContain("2016-01");
    expect(scrolled.length).toBeLessThan(40);
  });
});
