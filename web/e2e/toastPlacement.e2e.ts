// Toasts stand below the navigation bar at the top right, where the records
// pages keep their page buttons: a toast must leave those buttons free, and a
// very long text from the server must not make one taller than the window.

import { describe, expect, it } from "vitest";
import { deleteByMenu, setUpPaymentsPage } from "./paymentsPage.ts";
import { placementOf } from "./toasts.ts";

const { env, openPayments, seed } = setUpPaymentsPage();

describe("a toast on the bank payments page", () => {
  it.each([
    [1280, 720],
    [1440, 900],
  ])("leaves the table's page buttons free in a %ix%i window", async (width, height) => {
    const seeded = [];
    for (let index = 1; index <= 40; index++) seeded.push(await seed({ pvNo: String(index), amount: index }));
    const { page } = await openPayments();
    await page.setViewportSize({ width, height });
    // Measured by the page where the toast of a refused delete comes to rest: a busy machine can spend the toast's
    // four seconds in one step of the test.
    const placement = placementOf(page, "Record is locked", { buttons: 'button[aria-label="Go to next page"]' });
    env.e2e.server.hooks.failCommands("Record is locked", { commands: ["delete_bank_payment"], times: 1 });
    await deleteByMenu(page, seeded[seeded.length - 1].id);
    const {
      toast: shown,
      elements: { buttons },
    } = await placement;
    const overlaps =
      shown.x < buttons.x + buttons.width &&
      buttons.x < shown.x + shown.width &&
      shown.y < buttons.y + buttons.height &&
      buttons.y < shown.y + shown.height;
    expect(overlaps).toBe(false);
    expect(buttons.free).toBe(true);
  });

  it("cuts a server's 5,000-character refusal to a few lines that wrap inside the toast", async () => {
    const payment = await seed({ pvNo: "77", amount: 5 });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1280, height: 720 });
    const refusal = `Record is locked by ${"x".repeat(2500)} ${"y".repeat(2500)}`;
    env.e2e.server.hooks.failCommands(refusal, { commands: ["delete_bank_payment"], times: 1 });
    const placement = placementOf(page, "Record is locked by");
    await deleteByMenu(page, payment.id);
    const { toast: shown } = await placement;
    expect(shown.height).toBeLessThan(250);
    expect(shown.x + shown.width).toBeLessThanOrEqual(1280);
  });
});
