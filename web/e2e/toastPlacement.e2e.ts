// Toasts stand below the navigation bar at the top right, where the records
// pages keep their page buttons: a toast must leave those buttons free.

import { describe, expect, it } from "vitest";
import { toast, setUpPaymentsPage } from "./paymentsPage.ts";

const { openPayments, seed } = setUpPaymentsPage();

describe("a toast on the bank payments page", () => {
  it.each([
    [1280, 720],
    [1440, 900],
  ])("leaves the table's page buttons free in a %ix%i window", async (width, height) => {
    for (let index = 1; index <= 40; index++) await seed({ pvNo: String(index), amount: index });
    const { page } = await openPayments();
    await page.setViewportSize({ width, height });
    await toast(page, "Welcome back").waitFor();
    const shown = await toast(page, "Welcome back").boundingBox();
    const buttons = await page.getByRole("button", { name: "Go to next page" }).boundingBox();
    if (!shown || !buttons) throw new Error("toast or page button not drawn");
    const overlaps =
      shown.x < buttons.x + buttons.width &&
      buttons.x < shown.x + shown.width &&
      shown.y < buttons.y + buttons.height &&
      buttons.y < shown.y + shown.height;
    expect(overlaps).toBe(false);
  });
});
