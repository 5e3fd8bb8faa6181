// The row alert tooltip of the records table in Chromium against the stand-in
// server: it never covers the table's header nor a row being edited, and it
// goes as soon as the pointer leaves the rows.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { cell, editRow, row, setUpPaymentsPage } from "./paymentsPage.ts";

const { openPayments, seed } = setUpPaymentsPage();

const tooltip = (page: Page) => page.locator("[data-row-alert-tooltip]");

/** Whether the tooltip shows, and its box. */
const tooltipState = (page: Page) =>
  tooltip(page).evaluate((box: HTMLElement) => {
    const rect = box.getBoundingClientRect();
    return { shown: box.style.display !== "none", top: rect.top, bottom: rect.bottom };
  });

/** Moves the pointer to the middle of a locator's box in a few steps, as a hand would. */
async function pointAt(page: Page, target: ReturnType<Page["locator"]>): Promise<void> {
  const box = (await target.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 });
}

/** Three payments whose bank entry is made and not reconciled: each row carries an alert. */
async function seedAlertRows() {
  const rows = [];
  for (const index of [1, 2, 3])
    rows.push(await seed({ pvNo: String(index), amount: index * 10, chequeNo: `10${index}`, bankEntry: "Yes" }));
  return rows;
}

describe("the row alert tooltip", () => {
  it.each([
    [1280, 800],
    [800, 600],
  ])("shows below the first row rather than over the header, and leaves with the pointer (%ix%i)", async (width, height) => {
    const [, , newest] = await seedAlertRows();
    const { page } = await openPayments();
    await page.setViewportSize({ width, height });
    const first = row(page, newest.id);
    await first.waitFor();
    expect(await page.locator("tbody tr").first().getAttribute("data-row-id")).toBe(String(newest.id));

    await pointAt(page, cell(first, "pvNo"));
    await expect.poll(async () => (await tooltipState(page)).shown).toBe(true);
    expect(await tooltip(page).textContent()).toContain("Bank entry done");
    const header = (await page.locator("thead").first().boundingBox())!;
    expect((await tooltipState(page)).top).toBeGreaterThanOrEqual(header.y + header.height);

    // Onto the header, then back to the row and out of the table: the box goes each time.
    await pointAt(page, page.locator("thead th").first());
    expect((await tooltipState(page)).shown).toBe(false);
    await pointAt(page, cell(first, "pvNo"));
    await expect.poll(async () => (await tooltipState(page)).shown).toBe(true);
    await pointAt(page, page.getByRole("button", { name: "Add Record" }));
    expect((await tooltipState(page)).shown).toBe(false);
  });

  it("stays away while a row is being edited, over the edited row and its neighbours", async () => {
    const [oldest, middle, newest] = await seedAlertRows();
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1280, height: 800 });
    await cell(row(page, middle.id), "pvNo").click();
    const form = editRow(page);
    await form.waitFor();

    for (const target of [
      cell(form, "pvNo"),
      cell(form, "chequeNo"),
      cell(row(page, newest.id), "pvNo"),
      cell(row(page, oldest.id), "pvNo"),
    ]) {
      await pointAt(page, target);
      expect((await tooltipState(page)).shown).toBe(false);
    }
  });
});
