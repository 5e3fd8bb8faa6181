// The row alert tooltip of the records table in Chromium against the stand-in
// server: it never covers the table's header nor a row being edited, and it
// goes as soon as the pointer leaves the rows. With the row's other tooltips
// (the hints of the posting flags' buttons and of Copy narration, the
// messages pinned to a row form's fields) it shows one at a time, and each
// goes when the table is scrolled away from its control.

import type { Locator, Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cell, editRow, field, row, setUpPaymentsPage } from "./paymentsPage.ts";

const { env, openPayments, seed } = setUpPaymentsPage();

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

/** The texts of the tooltips on screen: the row alert's box and the hints and messages drawn by the component kit. */
const shownTooltips = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('[role="tooltip"]')]
      .filter((tip) => tip.checkVisibility({ visibilityProperty: true }))
      .map((tip) => tip.textContent ?? ""),
  );

const isShown = (tip: Locator) => tip.evaluate((element) => element.checkVisibility({ visibilityProperty: true }));

/** Turns the wheel sideways with the pointer over the middle of the table, as a hand scrolls it. */
async function wheelSideways(page: Page, pixels: number): Promise<void> {
  const box = (await page.locator("[data-table-scroll]").boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 });
  await page.mouse.wheel(pixels, 0);
}

describe("the row tooltips", () => {
  const setPosting = (enabled: boolean) => env.seeder.call("save_tally_settings", { request: { enabled } });
  beforeEach(() => setPosting(true));
  afterEach(() => setPosting(false));

  it("show one at a time beside the row alert, and a hint goes when the table is scrolled sideways (800x600)", async () => {
    const payment = await seed({
      pvNo: "7",
      amount: 70,
      chequeNo: "107",
      bankEntry: "Yes",
      narration: "CHQ# 107 paid to Oasis Stationery",
    });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 800, height: 600 });
    const line = row(page, payment.id);
    await line.waitFor();

    // The reconciliation flag's button, on a row whose alert says to reconcile: its hint alone.
    const flag = cell(line, "bankReconciled").getByRole("button");
    await flag.scrollIntoViewIfNeeded();
    // Beside its buttons, the row's alert.
    const flagCell = (await cell(line, "bankReconciled").boundingBox())!;
    await page.mouse.move(flagCell.x + 6, flagCell.y + flagCell.height / 2, { steps: 4 });
    await expect.poll(() => shownTooltips(page)).toEqual([expect.stringContaining("Bank entry done")]);
    await pointAt(page, flag);
    const hint = (await flag.getAttribute("aria-label"))!.replace(/^[^:]*: /, "");
    await expect.poll(() => shownTooltips(page)).toEqual([hint]);

    // Then Copy narration, over the same row: its hint alone.
    const copy = cell(line, "narration").getByRole("button", { name: "Copy narration" });
    await copy.scrollIntoViewIfNeeded();
    await pointAt(page, copy);
    await expect.poll(() => shownTooltips(page)).toEqual(["Copy narration"]);

    // The table scrolled sideways under the resting pointer takes the button away, and its hint with it.
    await page.mouse.wheel(-300, 0);
    await expect.poll(() => shownTooltips(page)).not.toContain("Copy narration");
  });

  it("hide a field's message while the table is scrolled sideways away from its field, and show it with the field", async () => {
    const payment = await seed({ pvNo: "8", amount: 80 });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 800, height: 600 });
    await cell(row(page, payment.id), "amount").click();
    const amount = field(editRow(page), "amount");
    await amount.press("Control+a");
    await amount.pressSequentially("12e");
    await amount.press("Enter");
    const message = page.locator('[role="tooltip"]', { hasText: "Amount must be a number" });
    await expect.poll(() => isShown(message)).toBe(true);

    // To the table's right end: the amount lies left of the scroll area, under the side bar.
    await wheelSideways(page, 5000);
    const scroller = (await page.locator("[data-table-scroll]").boundingBox())!;
    await expect
      .poll(async () => (await amount.boundingBox())!.x + (await amount.boundingBox())!.width)
      .toBeLessThan(scroller.x);
    await expect.poll(() => isShown(message)).toBe(false);

    await wheelSideways(page, -5000);
    await amount.scrollIntoViewIfNeeded();
    await expect.poll(() => isShown(message)).toBe(true);
  });
});
