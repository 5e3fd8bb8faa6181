// The reminders page in Chromium against the stand-in server: a rule typed
// in from the keyboard, refused while incomplete, created, tested (toast and
// operating-system notification), fired by the server's checker on its
// interval (the window shows the reminder and its inbox item) and read back
// in its log; then switched off, its editor closed
// with typed work (the question), followed when another administrator
// changes it, saved over that change, and deleted only after OK.

import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import type { NativeCall } from "./nativeDouble.ts";
import { setUpPaymentsPage, type PaymentsWindow } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments } = setUpPaymentsPage();

interface RemindersWindow extends PaymentsWindow {
  /** Native calls of the message box and notification plug-ins. */
  pluginCalls: NativeCall[];
  /** What the next delete question is answered with. */
  answer: { value: "Ok" | "Cancel" };
}

afterEach(() => {
  env.e2e.server.store.data.reminderConfigs = [];
  env.e2e.server.store.data.reminderLogs = [];
  env.e2e.server.hooks.reminders.setInterval(0);
});

/** A signed-in window on the reminders page, reached through the sidebar, with the message box and notifications answered. */
async function openReminders(): Promise<RemindersWindow> {
  const window = await openPayments();
  const native = window.app.native;
  const pluginCalls: NativeCall[] = [];
  const answer = { value: "Ok" as "Ok" | "Cancel" };
  const base = native.handle.bind(native);
  native.handle = (command, args) => {
    if (!command.startsWith("plugin:dialog|") && !command.startsWith("plugin:notification|")) return base(command, args);
    pluginCalls.push({ command, args });
    if (command === "plugin:dialog|message") return { ok: true, value: answer.value };
    if (command === "plugin:notification|is_permission_granted") return { ok: true, value: true };
    return { ok: true, value: null };
  };
  await window.page.getByRole("link", { name: "Reminders" }).click();
  await window.page.waitForURL((url) => url.pathname === "/admin/reminders");
  await window.page.getByRole("heading", { name: "Reminder Rules" }).waitFor();
  return { ...window, pluginCalls, answer };
}

const card = (page: Page, name: string) => page.locator("[data-reminder-id]").filter({ hasText: name });
const dialog = (page: Page) => page.getByRole("dialog");

/** The local time of day `minutes` from now as HH:MM, at most 23:59. */
function timeIn(minutes: number): string {
  const now = new Date();
  const total = Math.min(now.getHours() * 60 + now.getMinutes() + minutes, 23 * 60 + 59);
  return `${String(Math.floor(total / 60)).padStart(2, "0")}:${String(total % 60).padStart(2, "0")}`;
}

const today = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}-${String(now.getDate()).padStart(2, "0")}`;
};

describe("a reminder rule", () => {
  it("is typed in, refused while incomplete, created, tested, fired by the checker and read in its log", async () => {
    const window = await openReminders();
    const { page } = window;
    await page.getByText("No reminder rules configured").waitFor();

    await page.getByRole("button", { name: "New Reminder" }).click();
    await dialog(page).getByRole("heading", { name: "New Reminder Rule" }).waitFor();
    // The name field is first: typed into from the keyboard, then Enter asks to save.
    await page.getByLabel("Rule Name").focus();
    await page.keyboard.type("Daily Deposit Entry");
    await page.keyboard.press("Enter");
    await toastShown(page, "Message is required");
    expect(window.commands("create_reminder_config")).toEqual([]);

    // Read once: the request is checked against what was typed, even when a minute turns meanwhile.
    const triggerTime = timeIn(2);
    await page.getByLabel("Trigger Time").fill(triggerTime);
    await page.getByLabel("Reminder Message").fill("Please complete today's bank daily deposit entries.");
    await page.getByLabel("Repeat Pattern").selectOption("weekly");
    await page.getByRole("button", { name: "Create Reminder" }).click();
    await toastShown(page, "Select at least one day for weekly pattern");
    await page.getByLabel("Repeat Pattern").selectOption("daily");
    await page.getByRole("button", { name: "Create Reminder" }).click();
    await toastShown(page, "Reminder created");
    await dialog(page).waitFor({ state: "detached" });

    const [request] = window.commands("create_reminder_config").map((params) => params.request);
    expect(request).toEqual({
      name: "Daily Deposit Entry",
      tableId: "BankDailyDeposit",
      repeatPattern: "daily",
      triggerTime,
      checkWindowMinutes: 60,
      conditionType: "NO_ENTRY_TODAY",
      conditionConfig: { dateField: "date" },
      message: "Please complete today's bank daily deposit entries.",
      isActive: true,
      targetType: "PERMISSION",
      targetIds: [],
    });
    const rule = card(page, "Daily Deposit Entry");
    for (const text of ["Bank Daily Deposits", "Active", "Daily", "No entries today"])
      await rule.getByText(text, { exact: true }).waitFor();

    // Testing: no deposit today, so the rule would fire.
    await rule.getByRole("button", { name: "Test now" }).click();
    const status = `No entries with date on ${today()}`;
    await toastShown(page, `Condition violated: ${status}`);
    await toastShown(page, 'Reminder "Daily Deposit Entry" would fire now.');
    await expect
      .poll(() => window.pluginCalls.filter((call) => call.command === "plugin:notification|notify").map((call) => call.args))
      .toEqual([
        expect.objectContaining({
          title: "Test Reminder: Daily Deposit Entry",
          body: "Please complete today's bank daily deposit entries.",
        }),
      ]);
    expect(env.e2e.server.store.data.reminderLogs).toEqual([]);

    // The checker, on a short interval, finds the rule in its window and fires it.
    const fired = env.seeder.waitForEvent("REMINDER_TRIGGERED", (data) => data?.name === "Daily Deposit Entry");
    env.e2e.server.hooks.reminders.setInterval(100);
    expect((await fired).data).toEqual({
      name: "Daily Deposit Entry",
      message: "Please complete today's bank daily deposit entries.",
      tableId: "BankDailyDeposit",
    });
    env.e2e.server.hooks.reminders.setInterval(0);
    // The window is told too: a toast and a system notification of the reminder.
    await toastShown(page, "Please complete today's bank daily deposit entries.");
    await expect
      .poll(() =>
        window.pluginCalls.filter((call) => call.command === "plugin:notification|notify").map((call) => call.args.title),
      )
      .toEqual(["Test Reminder: Daily Deposit Entry", "Daily Deposit Entry"]);
    await expect.poll(() => page.getByTestId("notifications-button").getAttribute("aria-label")).toBe("1 item need action");

    // The toasts of the test and of the reminder cover the rule's buttons: the click waits until they have gone.
    await rule.getByRole("button", { name: "View logs" }).click();
    const logs = dialog(page);
    await logs.getByRole("heading", { name: "Reminder Logs" }).waitFor();
    const entry = logs.locator("[data-log-id]");
    await entry.getByText("Triggered", { exact: true }).waitFor();
    expect(await entry.count()).toBe(1);
    expect(await entry.locator("code").textContent()).toContain(`{"status":"${status}"`);
    expect(window.commands("get_reminder_logs")).toEqual([expect.objectContaining({ limit: 50 })]);
  });

  it("is switched off alone, keeps typed work behind a question, follows another administrator's changes, and is deleted only after OK", async () => {
    const created = await env.seeder.call<{ id: string }>("create_reminder_config", {
      request: {
        name: "Receipts narration",
        tableId: "BankReceipt",
        repeatPattern: "weekly",
        repeatDays: ["fri", "mon"],
        triggerTime: "16:30",
        checkWindowMinutes: 30,
        conditionType: "INCOMPLETE_FIELD",
        conditionConfig: { dateField: "depDate", fields: ["narration"], lookbackDays: 3 },
        message: "Fill in the narrations",
        targetType: "ROLES",
        targetIds: ["USER"],
      },
    });
    const window = await openReminders();
    const { page } = window;
    const rule = card(page, "Receipts narration");
    await rule.getByText("Weekly (fri, mon)").waitFor();

    await rule.getByRole("button", { name: /^Active/ }).click();
    await rule.getByRole("button", { name: /^Inactive/ }).waitFor();
    expect(window.commands("update_reminder_config").map(({ id, request }) => ({ id, request }))).toEqual([
      { id: created.id, request: { isActive: false } },
    ]);
    expect(env.e2e.server.store.data.reminderConfigs[0]).toMatchObject({
      isActive: false,
      repeatDays: ["fri", "mon"],
      targetIds: ["USER"],
    });

    // Typed work is not lost to Escape: the question comes, and Stay keeps it.
    await rule.getByRole("button", { name: "Edit" }).click();
    await dialog(page).getByRole("heading", { name: "Edit Reminder Rule" }).waitFor();
    expect(await page.getByLabel("Lookback (days)").inputValue()).toBe("3");
    // Nothing of the fields reaches past the dialog (which the window's engine would scroll, hiding its title).
    expect(await dialog(page).evaluate((box) => box.scrollHeight - box.clientHeight)).toBe(0);
    await page.getByLabel("Rule Name").fill("Receipts narrations");
    await page.keyboard.press("Escape");
    await page.getByRole("alertdialog").getByRole("heading", { name: "Unsaved Changes" }).waitFor();
    await page.getByRole("button", { name: "Stay" }).click();
    expect(await page.getByLabel("Rule Name").inputValue()).toBe("Receipts narrations");
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByRole("button", { name: "Discard" }).click();
    await dialog(page).waitFor({ state: "detached" });
    expect(window.commands("update_reminder_config")).toHaveLength(1);

    // Another administrator, on a connection of its own, changes the rule: the card follows, and Edit opens with it.
    const stored = () => env.e2e.server.store.data.reminderConfigs[0];
    const changeElsewhere = (request: Record<string, unknown>) =>
      env.seeder.call("update_reminder_config", { id: created.id, request: { ...stored(), ...request } });
    await changeElsewhere({ triggerTime: "11:30", message: "Changed by two", isActive: true });
    await rule.getByText("11:30").waitFor();
    await rule.getByText("Changed by two").waitFor();
    await rule.getByRole("button", { name: /^Active/ }).waitFor();
    await rule.getByRole("button", { name: "Edit" }).click();
    await dialog(page).getByRole("heading", { name: "Edit Reminder Rule" }).waitFor();
    expect(await page.getByLabel("Trigger Time").inputValue()).toBe("11:30");
    expect(await page.getByLabel("Reminder Message").inputValue()).toBe("Changed by two");
    // Changed again while the editor is open: the fields left alone follow, the name typed stays.
    await page.getByLabel("Rule Name").fill("Receipts narrations");
    await changeElsewhere({ triggerTime: "12:15", isActive: false });
    await expect.poll(() => page.getByLabel("Trigger Time").inputValue()).toBe("12:15");
    expect(await page.getByRole("checkbox", { name: "Active" }).getAttribute("aria-checked")).toBe("false");
    expect(await page.getByLabel("Rule Name").inputValue()).toBe("Receipts narrations");
    // The save writes the name over the rule as the server holds it.
    await page.getByRole("button", { name: "Save Changes" }).click();
    await toastShown(page, "Reminder updated");
    await dialog(page).waitFor({ state: "detached" });
    expect(stored()).toMatchObject({
      name: "Receipts narrations",
      triggerTime: "12:15",
      message: "Changed by two",
      isActive: false,
      repeatDays: ["fri", "mon"],
    });
    const renamed = card(page, "Receipts narrations");
    await renamed.getByRole("button", { name: /^Inactive/ }).waitFor();

    // Cancel in the question sends nothing; OK deletes.
    window.answer.value = "Cancel";
    await renamed.getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => window.pluginCalls.filter((c) => c.command === "plugin:dialog|message").length).toBe(1);
    expect(window.pluginCalls[0].args).toMatchObject({
      message: 'Delete reminder "Receipts narrations"?',
      buttons: "OkCancel",
    });
    expect(window.commands("delete_reminder_config")).toEqual([]);
    window.answer.value = "Ok";
    await renamed.getByRole("button", { name: "Delete" }).click();
    await toastShown(page, "Reminder deleted");
    await page.getByText("No reminder rules configured").waitFor();
    expect(env.e2e.server.store.data.reminderConfigs).toEqual([]);
  });
});

describe("a reminder rule's numbers and log", () => {
  it("sends a check window and lookback of 0 as 60 and 7, keeps what is typed while the save runs, and shows a failed log read with Retry and an unreadable entry as such", async () => {
    const created = await env.seeder.call<{ id: string }>("create_reminder_config", {
      request: {
        name: "Payments narration",
        tableId: "BankPayment",
        triggerTime: "16:30",
        checkWindowMinutes: 30,
        conditionType: "INCOMPLETE_FIELD",
        conditionConfig: { dateField: "pvDate", fields: ["narration"], lookbackDays: 3 },
        message: "Fill in the narrations",
      },
    });
    const window = await openReminders();
    const { page } = window;
    const rule = card(page, "Payments narration");
    await rule.getByRole("button", { name: "Edit" }).click();
    await dialog(page).getByRole("heading", { name: "Edit Reminder Rule" }).waitFor();
    await page.getByLabel("Check Window (min)").fill("0");
    await page.getByLabel("Lookback (days)").fill("0");
    // A slow save: what is typed while it runs stays in the open dialog, unsaved and guarded by the question.
    const reply = env.e2e.server.hooks.holdReplies({ commands: ["update_reminder_config"], times: 1 });
    await page.getByRole("button", { name: "Save Changes" }).click();
    await expect.poll(() => window.commands("update_reminder_config").length).toBe(1);
    await page.getByLabel("Reminder Message").focus();
    await page.keyboard.press("End");
    await page.keyboard.type(" today");
    reply();
    await toastShown(page, "Reminder updated");
    expect(window.commands("update_reminder_config").map((params) => params.request)).toEqual([
      expect.objectContaining({
        checkWindowMinutes: 60,
        conditionConfig: { dateField: "pvDate", fields: ["narration"], lookbackDays: 7 },
        message: "Fill in the narrations",
      }),
    ]);
    await expect.poll(() => page.getByLabel("Check Window (min)").inputValue()).toBe("60");
    expect(await page.getByLabel("Reminder Message").inputValue()).toBe("Fill in the narrations today");
    await page.keyboard.press("Escape");
    await page.getByRole("alertdialog").getByRole("heading", { name: "Unsaved Changes" }).waitFor();
    await page.getByRole("button", { name: "Discard" }).click();
    await dialog(page).waitFor({ state: "detached" });
    expect(env.e2e.server.store.data.reminderConfigs[0]?.message).toBe("Fill in the narrations");

    // The log: the first read fails, then one stored entry's time cannot be read.
    const stored = (id: string, checkedAt: string, triggered: boolean) => ({
      id,
      configId: created.id,
      triggered,
      checkedAt,
      details: JSON.stringify({ status: `check ${id}` }),
    });
    env.e2e.server.store.data.reminderLogs = [
      stored("l1", "2025-06-16T09:00:00.000Z", false),
      stored("l2", "the day before", true),
      stored("l3", "2025-06-17T09:00:00.000Z", true),
    ];
    env.e2e.server.hooks.failCommands("Database is busy", { commands: ["get_reminder_logs"], times: 1 });
    await rule.getByRole("button", { name: "View logs" }).click();
    const logs = dialog(page);
    await logs.getByText("The logs could not be read from the server.").waitFor();
    await toastShown(page, "Database is busy");
    expect(await logs.getByText(/No logs yet/).count()).toBe(0);

    await logs.getByRole("button", { name: "Retry" }).click();
    await logs.locator("[data-log-unreadable]").getByText("checkedAt: expected an ISO date").waitFor();
    expect(await logs.locator("li").allTextContents()).toEqual([
      expect.stringMatching(/^Triggered.*2025.*check l3/),
      "UnreadableThis entry could not be read.checkedAt: expected an ISO date",
      expect.stringMatching(/^OK.*2025.*check l1/),
    ]);
    expect(window.commands("get_reminder_logs")).toHaveLength(2);
  });
});

describe("a reminder rule's card", () => {
  it("cuts a long rule name to the card's width, whole on hover, and keeps its actions in view", async () => {
    const name = `<b>Deposits</b>${"Reminder".repeat(40)}`;
    await env.seeder.call("create_reminder_config", {
      request: {
        name,
        tableId: "BankDailyDeposit",
        repeatPattern: "daily",
        triggerTime: "10:00",
        checkWindowMinutes: 60,
        conditionType: "NO_ENTRY_TODAY",
        conditionConfig: { dateField: "date" },
        message: "Enter today's deposits.",
        isActive: true,
        targetType: "PERMISSION",
        targetIds: [],
      },
    });
    const { page } = await openReminders();
    const rule = card(page, "Enter today's deposits.");
    const shown = rule.getByText(name, { exact: true });
    expect(await shown.getAttribute("title")).toBe(name);
    expect(await rule.evaluate((node) => node.scrollWidth <= node.clientWidth)).toBe(true);
    const box = await rule.boundingBox();
    const remove = await rule.getByRole("button", { name: "Delete" }).boundingBox();
    expect(box && remove && remove.x + remove.width <= box.x + box.width).toBe(true);
  });
});
