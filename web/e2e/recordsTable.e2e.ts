// The records table of the bank payments page in Chromium against the
// stand-in server, in a window narrower than the table: a row's menu opens
// where the table is scrolled, and a header too narrow for its label shows
// the whole label as its tooltip.

import type { Locator, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";

const ADMIN = { name: "Pia Payables", pin: "3141", role: "ADMIN" as const };
const YEAR = new Date().getFullYear();

let e2e: E2E;
const apps: App[] = [];

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser(ADMIN);
  const seeder = await TestClient.connectAuthed(e2e.server.wsUrl);
  try {
    await seeder.call("login", { pin: ADMIN.pin });
    for (const [pvNo, favoredTo] of [
      ["501", "Gulf Logistics FZE"],
      ["502", "Desert Rose Catering"],
      ["503", "Falcon IT Services"],
    ]) {
      await seeder.call("create_bank_payment", {
        request: { year: YEAR, paymentType: "TT", pvNo, favoredTo, description: "Freight", amount: 100, status: "PENDING" },
      });
    }
  } finally {
    seeder.close();
  }
});
afterAll(async () => {
  await e2e?.close();
});
afterEach(async () => {
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

/** A full-HD window (the table is wider still), signed in and showing the bank payments page. */
async function openPayments(): Promise<Page> {
  const app = await e2e.newApp();
  apps.push(app);
  await app.page.setViewportSize({ width: 1920, height: 1080 });
  app.native.connectTo(e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
  await app.page.getByLabel("4-Digit PIN").fill(ADMIN.pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/bank-payments");
  await app.page.locator("tbody tr[data-row-id]").first().waitFor();
  return app.page;
}

const scroller = (page: Page) => page.locator("[data-table-scroll]");
const scrollLeft = (page: Page) => scroller(page).evaluate((element) => element.scrollLeft);
const rowOf = (page: Page, pvNo: string) =>
  page.locator("tbody tr[data-row-id]", { has: page.locator(`td[data-column-id="pvNo"]`, { hasText: pvNo }) });
const cell = (scope: Locator, column: string) => scope.locator(`td[data-column-id="${column}"]`);

/** Whether a cell lies wholly inside the table's visible area, left of its row-menu column. */
async function inView(page: Page, target: Locator): Promise<boolean> {
  const area = await scroller(page).boundingBox();
  const menuColumn = await page.locator('thead th[data-column-id="actions"]').boundingBox();
  const box = await target.boundingBox();
  if (!area || !menuColumn || !box) return false;
  return box.x >= area.x && box.x + box.width <= menuColumn.x;
}

describe("a row's menu", () => {
  it("opens where the table is scrolled, with the row's PV number and payee in view", async () => {
    const page = await openPayments();
    const { scrollWidth, clientWidth } = await scroller(page).evaluate((element) => ({
      scrollWidth: element.scrollWidth,
      clientWidth: element.clientWidth,
    }));
    expect(scrollWidth).toBeGreaterThan(clientWidth + 600);

    for (const left of [0, 300]) {
      await scroller(page).evaluate((element, to) => (element.scrollLeft = to), left);
      const row = rowOf(page, "502");
      await cell(row, "actions").getByRole("button", { name: "Row actions" }).click();
      await page.getByRole("menuitem", { name: "Delete" }).click();
      await page.getByRole("menuitem", { name: "Confirm Delete?" }).waitFor();
      expect(await scrollLeft(page)).toBe(left);
      if (left === 0) {
        expect(await inView(page, cell(row, "pvNo"))).toBe(true);
        expect(await inView(page, cell(row, "favoredTo"))).toBe(true);
      }
      // Closing the menu puts the focus back on its button without moving the table either.
      await page.keyboard.press("Escape");
      await page.getByRole("menu").waitFor({ state: "detached" });
      expect(await scrollLeft(page)).toBe(left);
    }
    expect(await page.locator("tbody tr[data-row-id]").count()).toBe(3);
  });
});

describe("the header labels", () => {
  it("show the whole label as a tooltip where the column is too narrow for it, and none where it fits", async () => {
    const page = await openPayments();
    const label = (column: string) =>
      page.locator(`thead th[data-column-id="${column}"] button`, { has: page.locator("span.truncate") });
    const cut = (column: string) =>
      label(column)
        .locator("span.truncate")
        .evaluate((span) => span.scrollWidth > span.clientWidth);

    expect(await cut("slNo")).toBe(true);
    await label("slNo").hover();
    await expect.poll(() => label("slNo").getAttribute("title")).toBe("SL NO");

    expect(await cut("paymentType")).toBe(true);
    await label("paymentType").hover();
    await expect.poll(() => label("paymentType").getAttribute("title")).toBe("PAYMENT TYPE");

    expect(await cut("favoredTo")).toBe(false);
    await label("favoredTo").hover();
    expect(await label("favoredTo").getAttribute("title")).toBeNull();
  });
});
