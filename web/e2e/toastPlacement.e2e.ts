// Toasts must leave free what the user works with: the navigation bar's and
// the records pages' header buttons, the table's page buttons, an open menu
// and an open sheet's title; and a very long text from the server must not
// make one taller than the window.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { deleteByMenu, setUpPaymentsPage } from "./paymentsPage.ts";
import { holdToast, placementOf, toast, toastShown } from "./toasts.ts";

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

describe("a toast from the smallest window to full size", () => {
  const SIZES = [
    [800, 600],
    [1024, 768],
    [1920, 1080],
  ];
  const LOCKED = "Record is locked";
  const HEADER_CONTROLS = 'header button, header a[href], header [role="combobox"]';

  /** The payments page at the size, with a refused delete's toast held on screen, alone. */
  async function lockedToast(width: number, height: number) {
    const payment = await seed({ pvNo: "1", amount: 1 });
    const window = await openPayments();
    await window.page.setViewportSize({ width, height });
    // The one toast on screen: the sign-in's welcome has gone.
    await toastShown(window.page, "Welcome back");
    await toast(window.page, "Welcome back").waitFor({ state: "detached" });
    env.e2e.server.hooks.failCommands(LOCKED, { commands: ["delete_bank_payment"], times: 1 });
    const held = await holdToast(window.page, LOCKED);
    await deleteByMenu(window.page, payment.id);
    await held();
    return window;
  }

  it.each(SIZES)("leaves the bar's, the page header's and the page buttons free in a %ix%i window", async (width, height) => {
    const { page } = await lockedToast(width, height);
    const { elements } = await placementOf(page, LOCKED, {
      "header controls": HEADER_CONTROLS,
      "page header buttons": "[data-toolbar] button",
      "page buttons": 'button[aria-label^="Go to"]',
    });
    expect(Object.entries(elements).filter(([, { covered }]) => covered)).toEqual([]);
  });

  /** What opens over the page while the toast shows, and what of it the toast must leave free. */
  const OPENED: [string, (page: Page) => Promise<void>, string][] = [
    [
      "an open theme menu",
      async (page) => {
        await page.getByRole("button", { name: "Toggle theme" }).click();
        await page.getByRole("menu").waitFor();
      },
      '[role="menu"]',
    ],
    [
      "an open sheet's title and buttons",
      async (page) => {
        await page.getByRole("button", { name: "Activity Log" }).click();
        await page.getByRole("dialog", { name: "Activity" }).waitFor();
      },
      '[role="dialog"] h2, [role="dialog"] button',
    ],
  ];

  // Where the dialog leaves the bottom right no room for the toasts.
  it("goes back to the bottom right once a dialog it moved off closes, in an 800x600 window", async () => {
    const { page } = await lockedToast(800, 600);
    const toaster = page.locator("[data-sonner-toaster]");
    const at = async () => `${await toaster.getAttribute("data-y-position")}-${await toaster.getAttribute("data-x-position")}`;
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Page Settings" });
    await dialog.getByRole("button", { name: "Save Settings" }).waitFor();
    await expect
      .poll(async () => (await placementOf(page, LOCKED, { title: '[role="dialog"] h2' })).elements.title.covered)
      .toBe(false);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await expect.poll(at).toBe("bottom-right");
    const { elements } = await placementOf(page, LOCKED, {
      "side bar links": '[data-testid="sidebar"] nav a[href]',
      "header controls": HEADER_CONTROLS,
    });
    expect(Object.entries(elements).filter(([, { covered }]) => covered)).toEqual([]);
  });

  it.each([
    [800, 600],
    [1600, 1000],
  ])("moves off the page buttons a page draws after the toast, in a %ix%i window", async (width, height) => {
    const { page } = await lockedToast(width, height);
    await page.getByTestId("sidebar").getByRole("link", { name: "Bank Reconciliation" }).click();
    await page.getByText(/^Page 1 of \d+$/).waitFor();
    await expect
      .poll(async () => (await placementOf(page, LOCKED, { pager: 'button[aria-label^="Go to"]' })).elements.pager.covered)
      .toBe(false);
  });

  it.each(SIZES.flatMap(([width, height]) => OPENED.map(([what, open, free]) => [what, width, height, open, free] as const)))(
    "moves off %s in a %ix%i window",
    async (_what, width, height, open, free) => {
      const { page } = await lockedToast(width, height);
      await open(page);
      await expect.poll(async () => (await placementOf(page, LOCKED, { free })).elements.free.covered).toBe(false);
    },
  );
});
