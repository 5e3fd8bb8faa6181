// A flag column's value filter reads stored flags by the rule the table's
// tick boxes follow: every row shown ticked is found by one choice.

import { describe, expect, it } from "vitest";
import { cell, row, setUpPaymentsPage } from "./paymentsPage.ts";

const { openPayments, seed } = setUpPaymentsPage();

describe("the value filter of a flag column", () => {
  it("offers a set flag once, and choosing it keeps every ticked row", async () => {
    const written = ["Yes", "1", "y", "TRUE"];
    const ticked = [];
    for (const [index, bankEntry] of written.entries())
      ticked.push(await seed({ pvNo: String(index + 1), amount: 1, bankEntry }));
    await seed({ pvNo: "9", amount: 1, bankEntry: "" });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    for (const stored of ticked)
      expect(await cell(row(page, stored.id), "bankEntry").getByRole("checkbox").isChecked()).toBe(true);

    const header = page.locator('thead th[data-column-id="bankEntry"]');
    await header.hover();
    await header.getByRole("button", { name: "Filter column" }).click();
    const list = page.locator("[data-radix-popper-content-wrapper]").last();
    await page.getByLabel("Search values").waitFor();
    const entries = (await list.getByRole("checkbox").count()) || (await list.getByRole("option").count());
    // One entry for a set flag and one for an empty one.
    expect(entries).toBe(2);
    await list.getByText("Yes", { exact: true }).click();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator("tbody tr[data-row-id]").count()).toBe(ticked.length);
  });
});
