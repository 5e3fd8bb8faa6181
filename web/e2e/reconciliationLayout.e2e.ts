// The reconciliation page in small and large windows, in Chromium against the
// stand-in server: the month dividers' labels stay in view in a table wider
// than the window, every page's last line lies inside the table with the
// dividers and gap rows above it, and the connection badge at the bottom
// left covers neither the page count nor the table's horizontal scroll bar,
// and a toast leaves the page buttons free.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { YEAR, day, setUpReconciliationPage } from "./reconciliationPage.ts";
import { holdToast, placementOf } from "./toasts.ts";

const ADMIN = { name: "Lena Ledger", pin: "1618", role: "ADMIN" as const };
const { env, openReconciliation } = setUpReconciliationPage(ADMIN);

/** January and February, a line a day on their first 28 days, in one statement file. */
async function seedTwoMonths(): Promise<void> {
  const lines = ["01", "02"].flatMap((month) =>
    Array.from({ length: 28 }, (_, index) => {
      const monthDay = `${month}-${String(index + 1).padStart(2, "0")}`;
      return {
        id: `${month}${index + 1}`,
        date: day(monthDay),
        valueDate: day(monthDay),
        txnType: "Credit",
        description: `TRANSFER ${monthDay}`,
        credit: 100 + index,
      };
    }),
  );
  const response = await fetch(`${env.e2e.server.url}/__test/statements`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ sourceFile: "two-months.xlsx", periodFrom: day("01-01"), periodTo: day("02-28"), lines }),
  });
  expect(response.status).toBe(200);
}

/**
 * January to June, one statement file a month covering its days 1 to 20 with
 * a line every third day from the 2nd: a month divider and a gap row (the
 * month's last days) every seven lines, more than one small window's page.
 */
async function seedSixMonths(): Promise<number> {
  const months = ["01", "02", "03", "04", "05", "06"];
  for (const month of months) {
    const lines = [2, 5, 8, 11, 14, 17, 20].map((monthDay) => {
      const date = day(`${month}-${String(monthDay).padStart(2, "0")}`);
      return {
        id: `${month}-${monthDay}`,
        date,
        valueDate: date,
        txnType: "Credit",
        description: `TRANSFER ${date}`,
        credit: 50,
      };
    });
    const response = await fetch(`${env.e2e.server.url}/__test/statements`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        sourceFile: `${month}.xlsx`,
        periodFrom: day(`${month}-01`),
        periodTo: day(`${month}-20`),
        lines,
      }),
    });
    expect(response.status).toBe(200);
  }
  return months.length * 7;
}

/** The lines drawn on the page, and how far the last drawn row reaches below the table's visible area. */
const pageFit = (page: Page) =>
  page.evaluate(() => {
    const scroller = document.querySelector("[data-table-id=bank-reconciliation] [data-table-scroll]")!;
    const rows = [...scroller.querySelectorAll<HTMLElement>("tbody tr")];
    const visibleBottom = scroller.getBoundingClientRect().top + scroller.clientTop + scroller.clientHeight;
    return {
      lines: rows.filter((row) => row.dataset.rowId).map((row) => row.dataset.rowId!),
      spacers: rows.filter((row) => !row.dataset.rowId).length,
      overhang: rows[rows.length - 1].getBoundingClientRect().bottom - visibleBottom,
      scrolled: scroller.scrollTop,
    };
  });

interface Extent {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The visible part of the lines table and the drawn text of its first month divider. */
const dividerPlace = (page: Page) =>
  page.evaluate(() => {
    const scroller = document.querySelector("[data-table-id=bank-reconciliation] [data-table-scroll]")!;
    const cell = document.querySelector("tbody tr[data-divider] td")!;
    const label = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT).nextNode()!;
    const range = document.createRange();
    range.selectNodeContents(label);
    const text = range.getBoundingClientRect();
    const left = scroller.getBoundingClientRect().left + scroller.clientLeft;
    return {
      view: { left, right: left + scroller.clientWidth },
      text: { left: text.left, right: text.right },
      wider: scroller.scrollWidth > scroller.clientWidth,
    };
  });

const overlaps = (a: Extent, b: Extent) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

const extentOf = (box: { x: number; y: number; width: number; height: number }): Extent => ({
  left: box.x,
  right: box.x + box.width,
  top: box.y,
  bottom: box.y + box.height,
});

describe("the statement lines table in a small window", () => {
  it("keeps a month divider's label in view, also when scrolled sideways", async () => {
    await seedTwoMonths();
    const { page } = await openReconciliation();
    await page.setViewportSize({ width: 800, height: 600 });
    await page.locator("tbody tr[data-divider]").first().waitFor();
    expect(await page.locator("tbody tr[data-divider]").first().textContent()).toBe(`— Feb ${YEAR} —`);

    for (const end of ["start", "end"]) {
      await page
        .locator("[data-table-id=bank-reconciliation] [data-table-scroll]")
        .evaluate((scroller, to) => scroller.scrollTo({ left: to === "end" ? scroller.scrollWidth : 0 }), end);
      const { view, text, wider } = await dividerPlace(page);
      expect(wider).toBe(true);
      expect(text.left, `label's left edge, scrolled to the ${end}`).toBeGreaterThanOrEqual(view.left);
      expect(text.right, `label's right edge, scrolled to the ${end}`).toBeLessThanOrEqual(view.right);
    }
  });

  it.each([
    [800, 600],
    [1280, 800],
  ])("fits every page's lines with their month dividers and gap rows inside the table (%ix%i)", async (width, height) => {
    const total = await seedSixMonths();
    // The window has its size from the start: a resize after the page count was read could change the count.
    const { page } = await openReconciliation({ viewport: { width, height } });
    const position = page.getByTestId("page-position");
    await page.locator("tbody tr[data-row-id]").first().waitFor();
    await expect.poll(() => position.textContent()).toMatch(/^Page 1 of \d+$/);
    const pages = Number((await position.textContent())!.split(" of ")[1]);

    const shown: string[] = [];
    for (let index = 1; index <= pages; index++) {
      await expect.poll(() => position.textContent()).toBe(`Page ${index} of ${pages}`);
      const fit = await pageFit(page);
      expect(fit.spacers, `page ${index} has a divider or gap row`).toBeGreaterThan(0);
      expect(fit.overhang, `page ${index}: the last line's bottom below the table's edge`).toBeLessThanOrEqual(0);
      expect(fit.scrolled).toBe(0);
      shown.push(...fit.lines);
      if (index < pages) await page.getByRole("button", { name: "Go to next page" }).click();
    }
    // Every line on one page, none twice.
    expect(shown.length).toBe(total);
    expect(new Set(shown).size).toBe(total);
  });

  it.each([
    [800, 600],
    [1280, 800],
  ])("leaves the page count and the scroll bar free of the connection badge (%ix%i)", async (width, height) => {
    await seedTwoMonths();
    const { page } = await openReconciliation();
    await page.setViewportSize({ width, height });
    const count = page.getByText(/^Page 1 of \d+$/);
    await count.waitFor();
    const badge = page.getByTestId("server-connection-indicator");
    await badge.getByText("Connected").waitFor();

    const badgeBox = extentOf((await badge.boundingBox())!);
    const countBox = extentOf((await count.boundingBox())!);
    // The table's box holds its horizontal scroll bar along its lower edge.
    const tableBox = extentOf((await page.locator("[data-table-id=bank-reconciliation] [data-table-scroll]").boundingBox())!);
    expect(overlaps(badgeBox, countBox)).toBe(false);
    expect(overlaps(badgeBox, tableBox)).toBe(false);
  });
});

describe("a toast over the statement lines table", () => {
  const TEXT = "Import the February statement";

  it.each([
    [800, 600],
    [1600, 1000],
  ])("leaves the page buttons free (%ix%i)", async (width, height) => {
    await seedTwoMonths();
    const { page } = await openReconciliation();
    await page.setViewportSize({ width, height });
    await page.getByText(/^Page 1 of \d+$/).waitFor();
    const held = await holdToast(page, TEXT);
    env.e2e.server.hooks.push("NOTIFICATION", { title: "Statement due", body: TEXT, dedupKey: `statement-due-${width}` });
    await held();
    await expect
      .poll(async () => (await placementOf(page, TEXT, { pager: 'button[aria-label^="Go to"]' })).elements.pager.covered)
      .toBe(false);
  });
});
