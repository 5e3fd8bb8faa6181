// The mark of an empty cell in a records table scrolled sideways, in Chromium
// against the stand-in server: an empty cell passing beneath the pinned row
// buttons column draws nothing of its red line over that column.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { cell, row, setUpPaymentsPage } from "./paymentsPage.ts";

const { openPayments, seed } = setUpPaymentsPage();

/** Pixels of a window area that are clearly red, counted from a screenshot decoded in the page. */
async function redPixels(page: Page, clip: { x: number; y: number; width: number; height: number }): Promise<number> {
  const shot = await page.screenshot({ clip });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    const { data: pixels } = context.getImageData(0, 0, image.width, image.height);
    let red = 0;
    for (let index = 0; index < pixels.length; index += 4) {
      if (pixels[index] > 170 && pixels[index + 1] < 140 && pixels[index + 2] < 140) red++;
    }
    return red;
  }, shot.toString("base64"));
}

describe("an empty cell beneath the pinned row buttons", () => {
  it("draws its red line only left of the pinned column", async () => {
    // A transfer has no cheque number or cheque date: both cells are marked empty.
    const transfer = await seed({ pvNo: "1", amount: 10, paymentType: "TT", ref: "TT/1" });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1024, height: 720 });
    const shown = row(page, transfer.id);
    const empty = cell(shown, "chequeDate");
    await empty.waitFor();
    expect(await empty.getAttribute("data-empty")).toBe("");

    // The table scrolled so that the empty cell runs 40 pixels under the pinned column.
    await page.evaluate((id) => {
      const scroller = document.querySelector("[data-table-scroll]")!;
      const line = scroller.querySelector(`tr[data-row-id="${id}"]`)!;
      const marked = line.querySelector('td[data-column-id="chequeDate"]')!.getBoundingClientRect();
      const pinned = line.querySelector('td[data-column-id="actions"]')!.getBoundingClientRect();
      scroller.scrollLeft += marked.right - (pinned.left + 40);
    }, String(transfer.id));
    const pinned = (await cell(shown, "actions").boundingBox())!;
    const marked = (await empty.boundingBox())!;
    expect(marked.x + marked.width).toBeGreaterThan(pinned.x + 20);

    // Left of the pinned column the line shows; over the column's own area, none of it.
    const beside = { x: pinned.x - 30, y: pinned.y, width: 24, height: pinned.height };
    expect(await redPixels(page, beside)).toBeGreaterThan(0);
    const over = { x: pinned.x + 2, y: pinned.y, width: pinned.width - 4, height: pinned.height };
    expect(await redPixels(page, over)).toBe(0);
  });
});
