// Toasts stand below the navigation bar at the top right, where the records
// pages keep their page buttons: a toast must leave those buttons free, and a
// very long text from the server must not make one taller than the window.

import { describe, expect, it } from "vitest";
import { deleteByMenu, toast, setUpPaymentsPage } from "./paymentsPage.ts";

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
    // A toast lives four seconds, which a busy machine can spend between two
    // steps of the test: the page itself measures the toast and the buttons
    // in the task that draws a new one, a refused delete's.
    const measured = page.evaluate(
      () =>
        new Promise<{ shown: DOMRect; buttons: DOMRect } | null>((resolve) => {
          const measure = () => {
            const shown = [...document.querySelectorAll("[data-sonner-toast]")].find((node) =>
              node.textContent?.includes("Record is locked"),
            );
            if (!shown) return false;
            const buttons = document.querySelector('button[aria-label="Go to next page"]');
            resolve(
              buttons
                ? { shown: shown.getBoundingClientRect().toJSON(), buttons: buttons.getBoundingClientRect().toJSON() }
                : null,
            );
            return true;
          };
          const watch = new MutationObserver(() => {
            if (measure()) watch.disconnect();
          });
          watch.observe(document.body, { childList: true, subtree: true, characterData: true });
        }),
    );
    env.e2e.server.hooks.failCommands("Record is locked", { commands: ["delete_bank_payment"], times: 1 });
    await deleteByMenu(page, seeded[seeded.length - 1].id);
    const rects = await measured;
    if (!rects) throw new Error("page button not drawn");
    const { shown, buttons } = rects;
    const overlaps =
      shown.x < buttons.x + buttons.width &&
      buttons.x < shown.x + shown.width &&
      shown.y < buttons.y + buttons.height &&
      buttons.y < shown.y + shown.height;
    expect(overlaps).toBe(false);
  });

  it("cuts a server's 5,000-character refusal to a few lines that wrap inside the toast", async () => {
    const payment = await seed({ pvNo: "77", amount: 5 });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1280, height: 720 });
    const refusal = `Record is locked by ${"x".repeat(2500)} ${"y".repeat(2500)}`;
    env.e2e.server.hooks.failCommands(refusal, { commands: ["delete_bank_payment"], times: 1 });
    await deleteByMenu(page, payment.id);
    const shown = await toast(page, "Record is locked by").boundingBox();
    if (!shown) throw new Error("toast not drawn");
    expect(shown.height).toBeLessThan(250);
    expect(shown.x + shown.width).toBeLessThanOrEqual(1280);
  });
});
