// The activity panel in Chromium against the stand-in server: the year's
// changes a page at a time, a change made by a second client arriving live
// (with the badge while the panel is closed), and undoing an entry.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { ADMIN, YEAR, setUpPaymentsPage } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storedPayments } = setUpPaymentsPage();

const CLERK = { name: "Omar Clerk", pin: "2718", role: "USER" as const };

const panel = (page: Page) => page.locator('[data-slot="activity-feed"]');
const entries = (page: Page) => panel(page).locator('[data-slot="activity-entry"]');
const badge = (page: Page) => page.locator('[data-slot="activity-badge"]');

async function openPanel(page: Page) {
  await page.getByRole("button", { name: "Activity Log" }).click();
  await panel(page).waitFor();
}

async function openPanelOn() {
  const window = await openPayments();
  await openPanel(window.page);
  return window;
}

async function clerkClient(): Promise<TestClient> {
  if (!env.e2e.server.store.data.users.some((user) => user.name === CLERK.name)) {
    await env.e2e.server.hooks.createUser(CLERK);
  }
  const client = await TestClient.connectAuthed(env.e2e.server.wsUrl);
  await client.call("login", { pin: CLERK.pin });
  return client;
}

describe("the activity panel", () => {
  it("pages with Load more and lists a second client's change live, badged while closed", async () => {
    env.e2e.server.store.data.audit = [];
    const payments = [];
    for (let n = 1; n <= 31; n += 1) payments.push(await seed({ paymentType: "CASH", favoredTo: `Party ${n}` }));
    const { page } = await openPayments();
    await openPanel(page);
    await panel(page).getByText("31 actions recorded").waitFor();
    await expect.poll(() => entries(page).count()).toBe(30);
    expect(await entries(page).first().textContent()).toContain("Party 31");
    await panel(page).getByRole("button", { name: "Load more" }).click();
    await expect.poll(() => entries(page).count()).toBe(31);
    expect(await entries(page).last().textContent()).toContain("Party 1");
    expect(await panel(page).getByRole("button", { name: "Load more" }).count()).toBe(0);

    const clerk = await clerkClient();
    try {
      await clerk.call("update_bank_payment", { id: payments[4].id, request: { description: "Changed elsewhere" } });
      await panel(page).getByText("32 actions recorded").waitFor();
      const newest = entries(page).first();
      expect(await newest.textContent()).toContain(`${CLERK.name} updated Payment Party 5`);
      await newest.getByRole("button", { name: "Expand" }).click();
      await newest.getByText("Changed elsewhere").waitFor();

      // Closed, the panel still follows the changes and the bar counts them.
      await panel(page).getByRole("button", { name: "Close" }).click();
      await panel(page).waitFor({ state: "detached" });
      await clerk.call("update_bank_payment", { id: payments[5].id, request: { description: "Again" } });
      await clerk.call("update_bank_payment", { id: payments[6].id, request: { description: "Again" } });
      await expect.poll(() => badge(page).textContent()).toBe("2");
      await openPanel(page);
      await expect.poll(() => badge(page).count()).toBe(0);
      await panel(page).getByText("34 actions recorded").waitFor();
    } finally {
      clerk.close();
    }
  });

  it("undoes a record's change from its entry and lists the undo", async () => {
    const payment = await seed({ paymentType: "CASH", favoredTo: "Gulf Logistics", description: "Freight" });
    await env.seeder.call("update_bank_payment", { id: payment.id, request: { description: "Office rent" } });
    const { page } = await openPayments();
    await openPanel(page);
    const updated = entries(page)
      .filter({ hasText: `${ADMIN.name} updated Payment Gulf Logistics` })
      .first();
    await updated.hover();
    await updated.getByRole("button", { name: "Undo" }).click();
    await toastShown(page, "Action undone");
    await expect.poll(() => storedPayments()[0].description).toBe("Freight");
    await expect.poll(() => entries(page).first().textContent()).toContain(`${ADMIN.name} undid Payment Gulf Logistics`);
    // Undone entries and undos offer no undo of their own.
    await entries(page).first().hover();
    expect(await entries(page).first().getByRole("button", { name: "Undo" }).count()).toBe(0);
  });

  it("shows a batch deletion as one card whose Undo All brings every payment back", async () => {
    env.e2e.server.store.data.audit = [];
    const removed = [];
    for (let n = 1; n <= 3; n += 1) removed.push(await seed({ paymentType: "CASH", favoredTo: `Gone ${n}` }));
    await env.seeder.call("delete_bank_payments_batch", { ids: removed.map((payment) => payment.id) });
    const { page } = await openPayments();
    await openPanel(page);
    const card = panel(page).locator('[data-slot="activity-batch"]');
    await card.getByText("deleted").waitFor();
    expect(await card.textContent()).toContain(`${ADMIN.name} deleted 3 Payments`);
    await card.getByRole("button", { name: "Undo All" }).click();
    await toastShown(page, "Batch undone (3 reverted)");
    await expect.poll(() => storedPayments().length).toBe(3);
    await card.getByRole("button", { name: "Redo All" }).waitFor();
  });

  it("cuts a long party name to the panel's width, whole on hover, and keeps the entry's buttons in view", async () => {
    env.e2e.server.store.data.audit = [];
    const party = `<b>Gulf</b>${"Logistics".repeat(40)}`;
    const payment = await seed({ paymentType: "CASH", favoredTo: party, description: "Freight" });
    await env.seeder.call("update_bank_payment", { id: payment.id, request: { description: "Office rent" } });
    const { page } = await openPanelOn();
    const entry = entries(page).first();
    const label = entry.getByText(party, { exact: true });
    expect(await label.getAttribute("title")).toBe(party);
    // Nothing in the entry reaches past its edge, and its buttons stay inside the panel.
    expect(await entry.evaluate((node) => node.scrollWidth <= node.clientWidth)).toBe(true);
    const box = await panel(page).boundingBox();
    for (const name of ["Undo", "Expand"]) {
      const button = await entry.getByRole("button", { name }).boundingBox();
      expect(button && box && button.x + button.width <= box.x + box.width).toBe(true);
    }
  });

  it("lists only the working year and the chosen kind", async () => {
    env.e2e.server.store.data.audit = [];
    await seed({ paymentType: "CASH", favoredTo: "This year" });
    await seed({ paymentType: "CASH", favoredTo: "Last year", year: YEAR - 1 });
    const { page, commands } = await openPayments();
    await openPanel(page);
    await panel(page).getByText("1 action recorded").waitFor();
    expect(await entries(page).first().textContent()).toContain("This year");
    await panel(page).getByRole("combobox", { name: "Activity filter" }).click();
    await page.getByRole("option", { name: "Bank Receipts" }).click();
    await panel(page).getByText("No activity yet").waitFor();
    expect(commands("get_recent_activities").at(-1)).toMatchObject({
      year: YEAR,
      limit: 30,
      offset: 0,
      entityType: "BANK_RECEIPT",
    });
  });
});
