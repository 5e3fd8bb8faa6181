// The row form under the table's pinned row-buttons column, in windows
// narrower than the table: a field reached with Tab is shown whole, left of
// the pinned column, and nothing of a field is drawn over the row's buttons.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { cell, editRow, row, setUpPaymentsPage } from "./paymentsPage.ts";

const { openPayments, seed } = setUpPaymentsPage();

/** The focused field's column, its horizontal extent, and where the pinned buttons column starts. */
const focusedField = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement as HTMLElement;
    const box = element.getBoundingClientRect();
    const pinned = element.closest("tr")?.querySelector('td[data-column-id="actions"]')?.getBoundingClientRect();
    return {
      column: element.closest("td[data-column-id]")?.getAttribute("data-column-id") ?? "",
      right: Math.round(box.right),
      pinnedLeft: Math.round(pinned?.left ?? Number.POSITIVE_INFINITY),
    };
  });

describe("a row form in a window narrower than the table", () => {
  it.each([1024, 1280])("Tab shows every field whole, left of the row's buttons (window %i px wide)", async (width) => {
    const stored = await seed({ pvNo: "1", amount: 10, ref: "R1" });
    const { page } = await openPayments();
    await page.setViewportSize({ width, height: 720 });
    await cell(row(page, stored.id), "pvNo").click();
    await editRow(page).waitFor();

    const hidden: string[] = [];
    for (;;) {
      const field = await focusedField(page);
      if (field.column === "actions" || field.column === "") break;
      if (field.right > field.pinnedLeft + 1)
        hidden.push(`${field.column} ends at ${field.right}, buttons start at ${field.pinnedLeft}`);
      await page.keyboard.press("Tab");
    }
    expect(hidden).toEqual([]);
  });

  it("the row's Cancel button is not covered by the calendar button of the date field beside it", async () => {
    const stored = await seed({ pvNo: "2", amount: 20 });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1024, height: 720 });
    await cell(row(page, stored.id), "chequeDate").click();
    const form = editRow(page);
    await form.waitFor();
    const cancel = cell(form, "actions").getByRole("button", { name: "Cancel" });
    const box = await cancel.boundingBox();
    if (!box) throw new Error("no Cancel button");
    const topmostIsCancel = await cancel.evaluate(
      (button, point) => {
        const hit = document.elementFromPoint(point.x, point.y);
        return hit !== null && button.contains(hit);
      },
      { x: box.x + box.width / 2, y: box.y + box.height / 2 },
    );
    expect(topmostIsCancel).toBe(true);
  });
});
