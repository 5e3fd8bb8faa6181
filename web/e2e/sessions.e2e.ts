// One window, one user after another: signing out (the bar's button, the
// shortcut) or losing the session to the gate leaves nothing of the first
// user for the next one who signs in on the same page: not the action items,
// not the unseen activity, not the permissions the alerts are filtered by.
// The server answers the lists slowly, so a list kept from the first user
// would be on screen while the next user's own is read. Missed notifications
// are caught up once per sign-in, after it, also by PIN.

import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { TestClient } from "../../test-server/src/index.ts";
import { startE2E, type App, type E2E } from "./harness.ts";
import { toastShown } from "./toasts.ts";

const ADMIN = { name: "Sami Admin", pin: "1357", role: "ADMIN" as const };
const CLERK = {
  name: "Pari Payables",
  pin: "2468",
  role: "USER" as const,
  permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete: true }],
};
/** Each test signs in and out several times, each a few round trips through the sign-in page. */
const SEVERAL_SIGN_INS_MS = 180_000;

let e2e: E2E;
let seeder: TestClient;
const apps: App[] = [];
const hooks = () => e2e.server.hooks;

beforeAll(async () => {
  e2e = await startE2E();
  await e2e.server.hooks.createUser(ADMIN);
  await e2e.server.hooks.createUser(CLERK);
  seeder = await TestClient.connectAuthed(e2e.server.wsUrl);
  await seeder.call("login", { pin: ADMIN.pin });
});
afterAll(async () => {
  seeder?.close();
  await e2e?.close();
});
// Nothing outstanding or pending for the administrator at the start of a test.
beforeEach(async () => {
  e2e.server.hooks.clearReplyRules();
  const items: { id: string }[] = await seeder.call("get_action_items", { limit: 500 });
  await seeder.call("clear_action_items", { ids: items.map((item) => item.id) });
  const pending: { id: string }[] = await seeder.call("get_pending_notifications", { limit: 500 });
  await seeder.call("mark_notifications_read", { ids: pending.map((n) => n.id) });
});
afterEach(async () => {
  e2e.server.hooks.clearReplyRules();
  for (const app of apps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
});

interface Window {
  app: App;
  page: Page;
  /** The names of the commands the page sent, in order. */
  sent: string[];
}

async function openWindow(): Promise<Window> {
  const app = await e2e.newApp();
  apps.push(app);
  const sent: string[] = [];
  app.page.on("websocket", (socket) => {
    socket.on("framesent", ({ payload }) => {
      try {
        const frame = JSON.parse(String(payload));
        if (typeof frame.command === "string") sent.push(frame.command);
      } catch {
        // not a command frame
      }
    });
  });
  app.native.connectTo(e2e.server.wsUrl);
  await app.open("/login?returnUrl=%2Fdashboard");
  return { app, page: app.page, sent };
}

/** Signs in by PIN on the login page and waits for the page it returns to, with the user in the bar. */
async function signIn(page: Page, user: { name: string; pin: string }): Promise<void> {
  await page.getByLabel("4-Digit PIN").fill(user.pin);
  await page.getByRole("button", { name: "Sign In" }).click();
  await page.waitForURL((url) => url.pathname !== "/login");
  await expect.poll(() => page.getByTestId("navbar-user").textContent()).toContain(user.name);
}

const inboxBadge = (page: Page) => page.getByTestId("notifications-badge");
const activityBadge = (page: Page) => page.locator('[data-slot="activity-badge"]');
const panel = (page: Page) => page.getByTestId("notifications-panel");

/** The ways a session ends in the window: the bar's button, the shortcut, or the gate finding it ended elsewhere. */
const ENDINGS: [string, (page: Page) => Promise<void>][] = [
  ["the bar's Log out button", (page) => page.getByRole("button", { name: "Log out" }).click()],
  ["the sign-out shortcut", (page) => page.keyboard.press("Alt+KeyL")],
  [
    "the gate, for a session ended elsewhere",
    async (page) => {
      const session = await page.evaluate(() => JSON.parse(localStorage.getItem("velk:session") ?? "null"));
      // Another socket, signed in as nobody, ends the window's session.
      const elsewhere = await TestClient.connectAuthed(e2e.server.wsUrl);
      await elsewhere.call("logout", { session_token: session.token });
      elsewhere.close();
      await page.getByRole("link", { name: "Bank Payments" }).click();
    },
  ],
];

describe("the next user on the same page", () => {
  it.each(ENDINGS)(
    "sees nothing of the last user's inbox or activity after %s",
    async (way, endSession) => {
      // Titles of this test's own: the clerk has not marked the earlier tests' items done.
      const receiptsItem = `Receipt bounced (${way})`;
      const paymentsItem = `Cheque due (${way})`;
      hooks().raiseActionItem({ kind: "PAYMENT_ACTION_NEEDED", title: receiptsItem, payload: { table: "BankReceipt" } });
      hooks().raiseActionItem({ kind: "PAYMENT_ACTION_NEEDED", title: paymentsItem, payload: { table: "BankPayment" } });
      const { page } = await openWindow();
      await signIn(page, ADMIN);
      await expect.poll(() => inboxBadge(page).textContent()).toBe("2");
      // A change made elsewhere while the panel is closed counts as unseen activity.
      await seeder.call("create_bank_payment", {
        request: { year: new Date().getFullYear(), paymentType: "CASH", amount: 40, favoredTo: "Stationers" },
      });
      await expect.poll(() => activityBadge(page).textContent()).toBe("1");

      await endSession(page);
      await page.waitForURL((url) => url.pathname === "/login");
      const answer = hooks().holdReplies({ commands: ["get_action_items", "get_recent_activities"] });
      await signIn(page, CLERK);

      // The clerk's own list is still on its way: nothing of the administrator's stands in for it.
      expect(await inboxBadge(page).count()).toBe(0);
      expect(await activityBadge(page).count()).toBe(0);
      expect(await page.getByTestId("notifications-button").getAttribute("aria-label")).toBe("Notifications");
      await page.getByTestId("notifications-button").click();
      expect(await panel(page).getByText(receiptsItem).count()).toBe(0);

      // Then the clerk's own: the payments item, never the receipts one.
      answer();
      await panel(page).getByText(paymentsItem).waitFor();
      expect(await panel(page).getByText(receiptsItem).count()).toBe(0);
      expect(await activityBadge(page).count()).toBe(0);
    },
    SEVERAL_SIGN_INS_MS,
  );

  it(
    "is shown the alerts the last user could not see, and not the other way round",
    async () => {
      const { page, app } = await openWindow();
      // The clerk comes back to an open session: the window reads the user as it connects.
      await signIn(page, CLERK);
      await page.reload();
      await expect.poll(() => page.getByTestId("navbar-user").textContent()).toContain(CLERK.name);
      await page.getByRole("button", { name: "Log out" }).click();
      await page.waitForURL((url) => url.pathname === "/login");

      // The administrator signs in on the same connection.
      await signIn(page, ADMIN);
      const receiptAlert = (recordId: string) => ({
        alerts: [{ table: "BankReceipt", alertType: "bounced", recordId, message: `Receipt ${recordId} bounced` }],
      });
      hooks().push("PAYMENT_ACTION_NEEDED", receiptAlert("R-1"));
      hooks().push("REMINDER_TRIGGERED", { name: "Deposits", message: "Enter today's deposits", tableId: "BankDailyDeposit" });
      await toastShown(page, "Enter today's deposits");
      await expect
        .poll(() => app.native.notifications())
        .toEqual([
          { title: "Payment Action Needed", body: "Receipt R-1 bounced" },
          { title: "Deposits", body: "Enter today's deposits" },
        ]);

      // And back to the clerk: a receipts alert is not for them.
      await page.getByRole("button", { name: "Log out" }).click();
      await page.waitForURL((url) => url.pathname === "/login");
      await signIn(page, CLERK);
      hooks().push("PAYMENT_ACTION_NEEDED", receiptAlert("R-2"));
      hooks().push("PAYMENT_ACTION_NEEDED", {
        alerts: [{ table: "BankPayment", alertType: "due", recordId: "P-3", message: "Cheque P-3 is due" }],
      });
      await expect.poll(() => app.native.notifications().length).toBe(3);
      expect(app.native.notifications()[2]).toEqual({ title: "Payment Action Needed", body: "Cheque P-3 is due" });
    },
    SEVERAL_SIGN_INS_MS,
  );

  it(
    "is caught up on the notifications missed while away once signed in by PIN, once per sign-in",
    async () => {
      // Sent while nobody was signed in on the window: they wait as pending for the administrator.
      for (const body of ["PV-1 is due", "PV-2 is due"])
        hooks().sendNotification({ title: "Cheque due", body, dedupKey: body });
      const { page, app, sent } = await openWindow();
      await page.getByLabel("4-Digit PIN").waitFor();
      expect(sent).not.toContain("get_pending_notifications");

      await signIn(page, ADMIN);
      const summary = { title: "2 items need action", body: "PV-1 is due · PV-2 is due — open the notifications panel" };
      // The toast first: it lives four seconds, the desktop notice stays on record.
      await toastShown(page, "PV-1 is due · PV-2 is due");
      await expect.poll(() => app.native.notifications()).toEqual([summary]);
      expect(sent.filter((command) => command === "get_pending_notifications")).toHaveLength(1);
      expect(sent.indexOf("get_pending_notifications")).toBeGreaterThan(sent.indexOf("login"));
      await expect.poll(() => seeder.call("get_pending_notifications", { limit: 50 })).toEqual([]);

      // Signing in again catches up again, with nothing left to show.
      await page.getByRole("button", { name: "Log out" }).click();
      await page.waitForURL((url) => url.pathname === "/login");
      await signIn(page, ADMIN);
      await expect.poll(() => sent.filter((command) => command === "get_pending_notifications").length).toBe(2);
      expect(app.native.notifications()).toEqual([summary]);
    },
    SEVERAL_SIGN_INS_MS,
  );
});
