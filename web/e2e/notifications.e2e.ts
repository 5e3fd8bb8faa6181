// Notifications and the action inbox as a bookkeeper meets them: server
// notifications become one operating-system notification and one toast per
// key, action items are listed in the navigation bar's inbox and open their
// record.

import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { ADMIN, addRow, field, row, setUpPaymentsPage } from "./paymentsPage.ts";
import { toastShown, toastsShown } from "./toasts.ts";

const inboxButton = (page: Page) => page.getByTestId("notifications-button");
const badge = (page: Page) => page.getByTestId("notifications-badge");
const panel = (page: Page) => page.getByTestId("notifications-panel");
const card = (page: Page, title: string) => panel(page).getByTestId("action-item").filter({ hasText: title });

describe("notifications and the action inbox", () => {
  const { env, openPayments, seed } = setUpPaymentsPage();

  // Each test starts with nothing outstanding for the administrator.
  beforeEach(async () => {
    const items: { id: string }[] = await env.seeder.call("get_action_items", { limit: 500 });
    await env.seeder.call("clear_action_items", { ids: items.map((item) => item.id) });
    const pending: { id: string }[] = await env.seeder.call("get_pending_notifications", { limit: 500 });
    await env.seeder.call("mark_notifications_read", { ids: pending.map((n) => n.id) });
  });

  it("shows a notification pushed twice with one key once, as a toast and in the inbox", async () => {
    const { app, page } = await openPayments();
    const hooks = env.e2e.server.hooks;
    hooks.raiseActionItem({
      kind: "PAYMENT_ACTION_NEEDED",
      title: "Cheque PV-77 is due today",
      body: "Deposit the cheque before 3 pm",
    });
    const notification = { title: "Cheque due", body: "PV-77 is due today", dedupKey: "cheque-due:pv-77" };
    hooks.sendNotification(notification);
    hooks.sendNotification(notification);

    await expect.poll(() => badge(page).textContent()).toBe("1");
    await toastShown(page, "PV-77 is due today");
    expect(await inboxButton(page).getAttribute("aria-label")).toBe("1 item need action");

    await inboxButton(page).click();
    await panel(page).getByText("1 entry need action today").waitFor();
    expect(await panel(page).getByTestId("action-item").count()).toBe(1);
    await card(page, "Cheque PV-77 is due today").getByText("Deposit the cheque before 3 pm").waitFor();
    expect(await card(page, "Cheque PV-77 is due today").getByText("Action needed").count()).toBe(1);

    // Another notification with its own key is shown too; by then the second push of the first key was handled.
    hooks.sendNotification({ title: "Receipt bounced", body: "R-12 came back", dedupKey: "bounce:r-12" });
    await toastShown(page, "R-12 came back");
    // The system notification goes over the bridge and may land just after the toast.
    await expect
      .poll(() => app.native.notifications())
      .toEqual([
        { title: "Cheque due", body: "PV-77 is due today" },
        { title: "Receipt bounced", body: "R-12 came back" },
      ]);
    // The first key's second push drew no second toast, even one that came and went.
    expect(await toastsShown(page, "PV-77 is due today")).toHaveLength(1);
  });

  it("opens an item's record from another page, and offers no way to a table that is not a records page", async () => {
    const payment = await seed({ pvNo: "PV-500", favoredTo: "Gulf Traders", amount: 2500 });
    const { page } = await openPayments();
    const hooks = env.e2e.server.hooks;
    hooks.raiseActionItem({
      kind: "REMINDER_TRIGGERED",
      title: "Elsewhere",
      payload: { table: "//evil.example", recordId: String(payment.id) },
    });
    hooks.raiseActionItem({
      kind: "PAYMENT_ACTION_NEEDED",
      title: "PV-500 needs its bank entry",
      payload: { table: "BankPayment", recordId: String(payment.id) },
    });

    await page.getByRole("link", { name: /^VELK/ }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard");
    await expect.poll(() => badge(page).textContent()).toBe("2");
    await inboxButton(page).click();
    await card(page, "Elsewhere").getByText("Reminder").waitFor();
    expect(await card(page, "Elsewhere").getByRole("button", { name: "Open" }).count()).toBe(0);

    await card(page, "PV-500 needs its bank entry").getByRole("button", { name: "Open" }).click();
    await page.waitForURL((url) => url.pathname === "/bank-payments");
    expect(await panel(page).count()).toBe(0);
    await expect.poll(() => row(page, payment.id).getAttribute("class")).toContain("row-focus-flash");
  });

  it("keeps typed text when an item opens a record, asking first before it leaves the page", async () => {
    const payment = await seed({ pvNo: "PV-600", favoredTo: "Gulf Traders", amount: 900 });
    const { app, page } = await openPayments();
    const hooks = env.e2e.server.hooks;
    hooks.raiseActionItem({
      kind: "OTHER",
      title: "On this page",
      payload: { table: "BankPayment", recordId: String(payment.id) },
    });
    hooks.raiseActionItem({ kind: "OTHER", title: "On the receipts page", payload: { table: "BankReceipt", recordId: "r1" } });
    await page.getByRole("button", { name: "Add Record" }).click();
    await field(addRow(page), "ref").fill("Half typed");

    await inboxButton(page).click();
    await card(page, "On this page").getByRole("button", { name: "Open" }).click();
    await expect.poll(() => row(page, payment.id).getAttribute("class")).toContain("row-focus-flash");
    expect(await field(addRow(page), "ref").inputValue()).toBe("Half typed");

    await inboxButton(page).click();
    await card(page, "On the receipts page").getByRole("button", { name: "Open" }).click();
    const question = page.getByRole("alertdialog").filter({ hasText: "Unsaved Changes" });
    await question.waitFor();
    await question.getByRole("button", { name: "Stay" }).click();
    expect(app.location()).toBe("/bank-payments");
    expect(await field(addRow(page), "ref").inputValue()).toBe("Half typed");
  });

  it("marks items done one by one and all at once, for good on the server", async () => {
    const { page } = await openPayments();
    const hooks = env.e2e.server.hooks;
    for (const title of ["First item", "Second item", "Third item"]) hooks.raiseActionItem({ kind: "OTHER", title });
    await expect.poll(() => badge(page).textContent()).toBe("3");

    await inboxButton(page).click();
    await panel(page).getByText("3 entries need action today").waitFor();
    await card(page, "Second item").getByRole("button", { name: "Done" }).click();
    await panel(page).getByText("2 entries need action today").waitFor();
    await panel(page).getByRole("button", { name: "Refresh" }).click();
    expect(await panel(page).getByTestId("action-item").allTextContents()).toEqual([
      expect.stringContaining("Third item"),
      expect.stringContaining("First item"),
    ]);

    await panel(page).getByRole("button", { name: "Clear all" }).click();
    await panel(page).getByText("Nothing needs action today.").waitFor();
    expect(await badge(page).count()).toBe(0);
    expect(await env.seeder.call("get_action_items")).toEqual([]);
    await page.keyboard.press("Escape");
    expect(await panel(page).count()).toBe(0);
  });

  it("catches up on notifications missed while away in one summary", async () => {
    const { app, page } = await openPayments();
    const shownBefore = app.native.notifications().length;
    env.e2e.server.hooks.closeConnections({ terminate: true });
    // The window is away until it reconnects: these reach nobody and wait as pending.
    for (const body of ["PV-1 is due", "PV-2 is due", "PV-3 is due"]) {
      env.e2e.server.hooks.sendNotification({ title: "Cheque due", body, dedupKey: body });
    }
    await expect
      .poll(() => app.native.notifications().at(-1))
      .toEqual({ title: "3 items need action", body: "PV-1 is due · PV-2 is due · and 1 more — open the notifications panel" });
    await toastShown(page, "and 1 more");
    expect(app.native.notifications().length).toBe(shownBefore + 1);
    // The seeding client was cut off too.
    env.seeder = await TestClient.connectAuthed(env.e2e.server.wsUrl);
    await env.seeder.call("login", { pin: ADMIN.pin });
    await expect.poll(() => env.seeder.call("get_pending_notifications", { limit: 50 })).toEqual([]);
  });
});
