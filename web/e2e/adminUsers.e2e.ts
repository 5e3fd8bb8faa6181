// The users page in Chromium against the stand-in server: an administrator
// creates a user (the PIN field keeping digits only), the user signs in in a
// second window, and the payments page there follows the columns and the
// delete right the administrator sets; the open page follows another
// administrator's changes, and a permission saved over them keeps them; the
// guards on the last administrator and on one's own account are refused with
// the server's texts; a deletion goes ahead only after OK in the native
// message box.

import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { TABLE_DEFINITIONS } from "../lib/domainConstants.ts";
import type { App } from "./harness.ts";
import type { NativeCall } from "./nativeDouble.ts";
import { ADMIN, YEAR, cell, deleteSelected, row, setUpPaymentsPage, type PaymentsWindow } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storedPayments } = setUpPaymentsPage();

const CLERK = { name: "Omar Clerk", pin: "2580" };
const PAYMENT_COLUMNS = TABLE_DEFINITIONS["bank-payments"].columns.map((column) => column.id);

interface UsersWindow extends PaymentsWindow {
  /** Calls of the native message box. */
  questions: NativeCall[];
  /** What the next question is answered with. */
  answer: { value: "Ok" | "Cancel" };
}

const extraApps: App[] = [];

afterEach(async () => {
  for (const app of extraApps.splice(0)) {
    expect(app.pageErrors).toEqual([]);
    await app.close();
  }
  const users = env.e2e.server.store.data.users;
  env.e2e.server.store.data.users = users.filter((user) => user.name === ADMIN.name);
  for (const user of env.e2e.server.store.data.users) Object.assign(user, { permissions: [], isActive: true, role: "ADMIN" });
});

/** The administrator's window on the users page, reached through the sidebar, with the message box answered. */
async function openUsers(): Promise<UsersWindow> {
  const window = await openPayments();
  const native = window.app.native;
  const questions: NativeCall[] = [];
  const answer = { value: "Ok" as "Ok" | "Cancel" };
  const base = native.handle.bind(native);
  native.handle = (command, args) => {
    if (command !== "plugin:dialog|message") return base(command, args);
    questions.push({ command, args });
    return { ok: true, value: answer.value };
  };
  await window.page.getByRole("link", { name: "Users & Permissions" }).click();
  await window.page.waitForURL((url) => url.pathname === "/admin/users");
  await window.page.getByRole("heading", { name: "User & Permission Management" }).waitFor();
  return { ...window, questions, answer };
}

/** A second browser context signed in with the PIN, on the payments page. */
async function signInElsewhere(pin: string): Promise<Page> {
  const app = await env.e2e.newApp();
  extraApps.push(app);
  app.native.connectTo(env.e2e.server.wsUrl);
  await app.open(`/login?returnUrl=${encodeURIComponent("/bank-payments")}`);
  await app.page.getByLabel("4-Digit PIN").fill(pin);
  await app.page.getByRole("button", { name: "Sign In" }).click();
  await app.page.waitForURL((url) => url.pathname === "/bank-payments");
  return app.page;
}

const userRow = (page: Page, name: string) => page.locator("[data-user-id]").filter({ hasText: name });
const columnBox = (page: Page, id: string) =>
  page.getByRole("tabpanel").locator(`[data-column-id="${id}"]`).getByRole("checkbox");
const storedUser = (name: string) => env.e2e.server.store.data.users.find((user) => user.name === name);

/** The items of a row's action menu, read with the menu open, then closed again with Escape. */
async function rowMenuItems(page: Page, id: unknown): Promise<string[]> {
  await cell(row(page, id), "actions").getByRole("button", { name: "Row actions" }).click();
  const menu = page.getByRole("menu");
  await menu.getByRole("menuitem").first().waitFor();
  const items = await menu.getByRole("menuitem").allTextContents();
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });
  return items;
}

async function createUser(page: Page, name: string, pin: string, role: "User" | "Admin" = "User"): Promise<void> {
  await page.getByRole("button", { name: "Add user" }).click();
  await page.getByPlaceholder("User Name").fill(name);
  await page.getByPlaceholder("4-Digit PIN", { exact: true }).fill(pin);
  await page.getByLabel("Role").selectOption({ label: role });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await toastShown(page, "User created successfully");
}

describe("a new user's permissions", () => {
  it("are created from the keyboard as every column shown and no delete right", async () => {
    const admin = await openUsers();
    const { page } = admin;

    // The form, from the keyboard: letters typed into the PIN are dropped at once; three digits are refused.
    await page.getByRole("button", { name: "Add user" }).click();
    await page.getByPlaceholder("User Name").fill(CLERK.name);
    await page.getByPlaceholder("4-Digit PIN", { exact: true }).focus();
    await page.keyboard.type("2a5b8");
    expect(await page.getByPlaceholder("4-Digit PIN", { exact: true }).inputValue()).toBe("258");
    await page.keyboard.press("Enter");
    await toastShown(page, "Please fill in all fields with a 4-digit PIN");
    expect(admin.commands("create_user")).toEqual([]);
    await page.keyboard.type("0");
    await page.keyboard.press("Enter");
    await toastShown(page, "User created successfully");
    // The form closes and the keyboard carries on from the "+" button.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Add user");
    const sent = admin.commands("create_user")[0];
    expect(sent.request).toEqual({ name: CLERK.name, pin: CLERK.pin, role: "USER", isActive: true });
    // The new user is selected; without a permission every column shows ticked.
    await expect.poll(() => userRow(page, CLERK.name).getAttribute("aria-current")).toBe("true");
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("20 of 20 columns visible");
  });

  // Two windows and two reloads of the payments page: honest work that a busy machine makes slow, within the
  // suite's two minutes a test.
  it("are followed by the payments page of the user's own window: the columns and the delete right", async () => {
    const seeded = await seed({
      pvNo: "501",
      chequeNo: "9001",
      amount: 740,
      favoredTo: "Desert Supplies",
      description: "Paper",
    });
    await env.e2e.server.hooks.createUser({ ...CLERK, role: "USER" });
    const admin = await openUsers();
    const { page } = admin;
    await userRow(page, CLERK.name).locator("button").first().click();
    await expect.poll(() => userRow(page, CLERK.name).getAttribute("aria-current")).toBe("true");
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("20 of 20 columns visible");

    // The user's window: every column, and no selection (no delete right).
    const clerk = await signInElsewhere(CLERK.pin);
    await row(clerk, seeded.id).waitFor();
    expect(await cell(row(clerk, seeded.id), "amount").count()).toBe(1);
    expect(await cell(row(clerk, seeded.id), "select").count()).toBe(0);
    // Nor does the row menu offer Delete.
    expect(await rowMenuItems(clerk, seeded.id)).toEqual(["View History"]);
    expect(storedPayments()).toHaveLength(1);

    // Unticking AMOUNT saves the whole list less that column.
    await columnBox(page, "amount").click();
    await toastShown(page, "Permissions updated");
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("19 of 20 columns visible");
    expect(storedUser(CLERK.name)?.permissions).toEqual([
      { tableId: "bank-payments", allowedColumns: PAYMENT_COLUMNS.filter((id) => id !== "amount"), canDelete: false },
    ]);

    // Keyboard: Space on a focused box toggles it too.
    await columnBox(page, "description").focus();
    await page.keyboard.press("Space");
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("18 of 20 columns visible");
    // The box keeps the focus through the save, so the keyboard goes on from it.
    await page.keyboard.press("Space");
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("19 of 20 columns visible");
    await page.keyboard.press("Space");
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("18 of 20 columns visible");
    await page.getByRole("button", { name: "Can Delete" }).click();
    await toastShown(page, "Delete permission granted");
    expect(storedUser(CLERK.name)?.permissions?.[0]).toMatchObject({ canDelete: true });

    // The records page reads the user's permissions when it loads.
    await clerk.reload();
    await row(clerk, seeded.id).waitFor();
    expect(await cell(row(clerk, seeded.id), "amount").count()).toBe(0);
    expect(await cell(row(clerk, seeded.id), "description").count()).toBe(0);
    expect(await cell(row(clerk, seeded.id), "pvNo").textContent()).toBe("501");

    // An edit of a shown column keeps the hidden values stored.
    await cell(row(clerk, seeded.id), "favoredTo").click();
    const form = clerk.locator('tr[data-row-form="edit"]');
    const favored = cell(form, "favoredTo").locator("input").first();
    await favored.fill("Desert Supplies LLC");
    await favored.press("Enter");
    await toastShown(clerk, "Saved");
    await expect.poll(() => storedPayments()[0]?.favoredTo).toBe("Desert Supplies LLC");
    expect(storedPayments()[0]).toMatchObject({ amount: 740, description: "Paper", year: YEAR });

    // With the delete right the row menu offers Delete, the selection is offered and the batch delete goes through.
    await cell(row(clerk, seeded.id), "select").waitFor();
    expect(await rowMenuItems(clerk, seeded.id)).toEqual(["View History", "Delete"]);
    await deleteSelected(clerk, [seeded.id]);
    await toastShown(clerk, "1 bank payments deleted successfully");
    expect(storedPayments()).toEqual([]);

    // Revoked again: after a reload the selection is gone.
    await page.getByRole("button", { name: "Can Delete" }).click();
    await toastShown(page, "Delete permission revoked");
    await seed({ pvNo: "502", chequeNo: "9002", amount: 5 });
    await clerk.reload();
    await clerk.locator("tbody tr[data-row-id]").first().waitFor();
    expect(await clerk.locator('td[data-column-id="select"]').count()).toBe(0);
  });
});

describe("typed text on the users page", () => {
  it("is not left behind by the sidebar without a question: the new user's form and a new PIN", async () => {
    const admin = await openUsers();
    const { page } = admin;
    const question = page.getByRole("alertdialog", { name: "Discard changes?" });
    const leave = () => page.getByRole("link", { name: "Master Data" }).click();

    await page.getByRole("button", { name: "Add user" }).click();
    await page.getByPlaceholder("User Name").fill(CLERK.name);
    await leave();
    await question.getByRole("button", { name: "Keep editing" }).click();
    await question.waitFor({ state: "detached" });
    expect(new URL(page.url()).pathname).toBe("/admin/users");
    expect(await page.getByPlaceholder("User Name").inputValue()).toBe(CLERK.name);
    await page.getByRole("button", { name: "Cancel" }).click();

    await page.getByLabel("New PIN").fill("97");
    await leave();
    await question.getByRole("button", { name: "Keep editing" }).click();
    await question.waitFor({ state: "detached" });
    expect(await page.getByLabel("New PIN").inputValue()).toBe("97");
    await leave();
    await question.getByRole("button", { name: "Discard" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/master-data");
    expect(admin.commands("create_user")).toEqual([]);
    expect(admin.commands("update_user")).toEqual([]);
  });

  it("is not left behind by choosing another user without a question, nor by another administrator's change: a new PIN", async () => {
    const clerk = await env.e2e.server.hooks.createUser({ name: CLERK.name, pin: CLERK.pin });
    const admin = await openUsers();
    const { page } = admin;
    const question = page.getByRole("alertdialog", { name: "Discard changes?" });
    const pick = (name: string) => userRow(page, name).locator("button").first().click();
    const tab = (name: string) => page.getByRole("tab", { name }).click();
    await pick(CLERK.name);
    await expect.poll(() => userRow(page, CLERK.name).getAttribute("aria-current")).toBe("true");
    await page.getByLabel("New PIN").fill("97");

    // Another administrator, on a connection of its own, sets the clerk's receipts columns and delete right and
    // makes the clerk an administrator: the open page follows, keeping the PIN typed.
    const receipts = { tableId: "bank-receipts", allowedColumns: ["date", "amount"], canDelete: true };
    await env.seeder.call("save_user_permissions", { request: { userId: clerk.id, permissions: [receipts] } });
    await env.seeder.call("update_user", { id: clerk.id, request: { role: "ADMIN" } });
    await expect.poll(() => userRow(page, CLERK.name).textContent()).toContain("ADMIN • Active");
    await tab("Bank Receipts");
    const receiptColumns = TABLE_DEFINITIONS["bank-receipts"].columns.length;
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe(`2 of ${receiptColumns} columns visible`);
    expect(await page.getByRole("button", { name: "Can Delete" }).getAttribute("aria-pressed")).toBe("true");
    expect(await page.getByLabel("New PIN").inputValue()).toBe("97");

    // A column unticked on another table keeps the receipts permission the other administrator saved.
    await tab("Bank Payments");
    await columnBox(page, "amount").click();
    await toastShown(page, "Permissions updated");
    expect(storedUser(CLERK.name)?.permissions).toEqual([
      receipts,
      { tableId: "bank-payments", allowedColumns: PAYMENT_COLUMNS.filter((id) => id !== "amount"), canDelete: false },
    ]);

    await pick(ADMIN.name);
    await question.getByRole("button", { name: "Keep editing" }).click();
    await question.waitFor({ state: "detached" });
    expect(await userRow(page, CLERK.name).getAttribute("aria-current")).toBe("true");
    expect(await page.getByLabel("New PIN").inputValue()).toBe("97");

    await pick(ADMIN.name);
    await question.getByRole("button", { name: "Discard" }).click();
    await expect.poll(() => userRow(page, ADMIN.name).getAttribute("aria-current")).toBe("true");
    expect(await page.getByLabel("New PIN").inputValue()).toBe("");
    expect(admin.commands("update_user")).toEqual([]);
  });

  it("is not left behind by creating another user without a question: a new PIN", async () => {
    const admin = await openUsers();
    const { page } = admin;
    const question = page.getByRole("alertdialog", { name: "Discard changes?" });
    await expect.poll(() => userRow(page, ADMIN.name).getAttribute("aria-current")).toBe("true");
    await page.getByLabel("New PIN").fill("97");
    await createUser(page, CLERK.name, CLERK.pin);
    await question.getByRole("button", { name: "Keep editing" }).click();
    await question.waitFor({ state: "detached" });
    // The new user is made and listed; the one whose PIN was being typed stays chosen.
    await userRow(page, CLERK.name).waitFor();
    expect(await userRow(page, ADMIN.name).getAttribute("aria-current")).toBe("true");
    expect(await page.getByLabel("New PIN").inputValue()).toBe("97");
    expect(admin.commands("create_user")).toHaveLength(1);
  });
});

describe("hostile names from the server", () => {
  it("are shown as text and kept inside their cards", async () => {
    const markup = '<img src=x onerror="window.__hit=1"><b>Bold</b>';
    const long = "L".repeat(5000);
    await env.e2e.server.hooks.createUser({ name: markup, pin: "1111" });
    await env.e2e.server.hooks.createUser({ name: long, pin: "2222" });
    const { page } = await openUsers();
    await userRow(page, markup)
      .getByRole("button", { name: `Delete ${markup}` })
      .waitFor();
    expect(await page.evaluate(() => (window as { __hit?: number }).__hit)).toBeUndefined();
    expect(await page.locator("[data-user-id] img").count()).toBe(0);

    for (const name of [markup, long]) {
      await userRow(page, name).locator("button").first().click();
      await expect.poll(() => userRow(page, name).getAttribute("aria-current")).toBe("true");
      const spill = await page.evaluate(() => {
        const cards = [...document.querySelectorAll<HTMLElement>(".bg-card")];
        if (cards.length !== 2) return [`${cards.length} cards`];
        return cards.flatMap((card) => {
          const box = card.getBoundingClientRect();
          return [...card.querySelectorAll<HTMLElement>("*")]
            .filter((inner) => inner.getBoundingClientRect().right > box.right + 1)
            .map((inner) => inner.tagName);
        });
      });
      expect(spill).toEqual([]);
    }
  });
});

describe("the program's first window of 800 by 600", () => {
  it("keeps the users' names and states readable beside the permissions", async () => {
    const { page } = await openUsers();
    await page.setViewportSize({ width: 800, height: 600 });
    const row = userRow(page, ADMIN.name);
    // The whole name shows, not its first letter and an ellipsis.
    const cut = await row
      .getByText(ADMIN.name, { exact: true })
      .evaluate((name) => name.scrollWidth > name.clientWidth || name.clientWidth === 0);
    expect(cut).toBe(false);
    const state = await row.getByText("ADMIN • Active").boundingBox();
    if (!state) throw new Error("user row not drawn");
    // One line for the state, not a word per line.
    expect(state.height).toBeLessThan(24);
    const cards = await page.locator(".bg-card").evaluateAll((all) => all.map((card) => card.getBoundingClientRect().right));
    expect(Math.max(...cards)).toBeLessThanOrEqual(800);
  });
});

describe("the dark theme", () => {
  it("tells a ticked column from an unticked one", async () => {
    await env.e2e.server.hooks.createUser({
      name: CLERK.name,
      pin: CLERK.pin,
      permissions: [{ tableId: "bank-payments", allowedColumns: ["amount"], canDelete: false }],
    });
    const app = await env.e2e.newApp({ colorScheme: "dark" });
    extraApps.push(app);
    app.native.connectTo(env.e2e.server.wsUrl);
    await app.open(`/login?returnUrl=${encodeURIComponent("/admin/users")}`);
    const { page } = app;
    await page.getByLabel("4-Digit PIN").fill(ADMIN.pin);
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/users");
    await userRow(page, CLERK.name).locator("button").first().click();
    await expect.poll(() => page.getByTestId("visible-count").textContent()).toBe("1 of 20 columns visible");
    const look = (id: string) =>
      columnBox(page, id).evaluate((box) => {
        const style = getComputedStyle(box);
        return { fill: style.backgroundColor, mark: getComputedStyle(box.querySelector("svg") ?? box).color };
      });
    const ticked = await look("amount");
    const unticked = await look("pvNo");
    expect(ticked.fill).not.toBe(unticked.fill);
    // The tick stands out from the box it is drawn in.
    expect(ticked.mark).not.toBe(ticked.fill);
  });
});

describe("the guards", () => {
  it("refuse the last administrator's own deletion, demotion and deactivation, and one's own deletion", async () => {
    const admin = await openUsers();
    const { page } = admin;
    const last = "At least one active administrator must remain";

    await userRow(page, ADMIN.name)
      .getByRole("button", { name: `Delete ${ADMIN.name}` })
      .click();
    await toastShown(page, last);
    expect(admin.questions[0].args).toMatchObject({
      message: "Are you sure you want to delete this user?",
      buttons: "OkCancel",
    });

    await page.getByRole("button", { name: "Make User" }).click();
    await toastShown(page, last);
    await page.getByRole("button", { name: "Deactivate" }).click();
    await expect.poll(() => admin.commands("update_user").length).toBe(2);
    expect(storedUser(ADMIN.name)).toMatchObject({ role: "ADMIN", isActive: true });
    await expect.poll(() => userRow(page, ADMIN.name).textContent()).toContain("ADMIN • Active");

    // With a second administrator the last-administrator rule no longer holds, but one's own account is kept.
    await createUser(page, "Second Admin", "8642", "Admin");
    await userRow(page, ADMIN.name)
      .getByRole("button", { name: `Delete ${ADMIN.name}` })
      .click();
    await toastShown(page, "You cannot delete your own account");
    expect(storedUser(ADMIN.name)).toBeDefined();
  });

  it("delete a user only after OK, selecting the next user when the selected one goes", async () => {
    const admin = await openUsers();
    const { page } = admin;
    await createUser(page, CLERK.name, CLERK.pin);
    await createUser(page, "Lina Audit", "1357");

    admin.answer.value = "Cancel";
    await userRow(page, CLERK.name)
      .getByRole("button", { name: `Delete ${CLERK.name}` })
      .click();
    await expect.poll(() => admin.questions.length).toBe(1);
    expect(admin.commands("delete_user")).toEqual([]);
    expect(storedUser(CLERK.name)).toBeDefined();

    // The selected user (Lina, just created) is deleted: the first remaining user is selected.
    admin.answer.value = "Ok";
    await userRow(page, "Lina Audit").getByRole("button", { name: "Delete Lina Audit" }).click();
    await toastShown(page, "User deleted");
    await userRow(page, "Lina Audit").waitFor({ state: "detached" });
    expect(storedUser("Lina Audit")).toBeUndefined();
    await expect.poll(() => userRow(page, ADMIN.name).getAttribute("aria-current")).toBe("true");
  });
});

describe("a user without the delete right", () => {
  const day = (monthDay: string) => `${YEAR}-${monthDay}`;
  const pages = [
    {
      route: "/bank-payments",
      entityType: "BANK_PAYMENT",
      create: "create_bank_payment",
      request: { pvNo: "601", chequeNo: "9101", amount: 12, favoredTo: "Gulf Paper" },
    },
    {
      route: "/bank-receipts",
      entityType: "BANK_RECEIPT",
      create: "create_bank_receipt",
      request: {
        paymentType: "CHEQUE",
        chequeNo: "000777",
        chequeDate: day("03-01"),
        party: "Oasis Stationery",
        amount: 90,
        depDate: day("03-02"),
      },
    },
    {
      route: "/bank-daily-deposits",
      entityType: "BANK_DEPOSIT",
      create: "create_bank_daily_deposit",
      request: { id: crypto.randomUUID(), date: day("03-10"), amount: 40 },
    },
  ];

  it.each(pages)("is offered no Delete on $route, neither in the row menu nor by selection", async (under) => {
    await env.e2e.server.hooks.createUser({ name: CLERK.name, pin: CLERK.pin, role: "USER" });
    const seeded = (await env.seeder.call(under.create, { request: { year: YEAR, ...under.request } })) as {
      id: string;
    };
    try {
      const clerk = await signInElsewhere(CLERK.pin);
      await clerk.goto(under.route);
      await row(clerk, seeded.id).waitFor();
      // The answer to the delete right has come once the table asked for it.
      await expect.poll(() => clerk.locator('td[data-column-id="select"]').count()).toBe(0);
      expect(await rowMenuItems(clerk, seeded.id)).toEqual(["View History"]);
      // Delete and Backspace on a row do nothing either.
      await cell(row(clerk, seeded.id), "actions").getByRole("button", { name: "Row actions" }).focus();
      await clerk.keyboard.press("Delete");
      await clerk.keyboard.press("Backspace");
      expect(env.e2e.server.store.data.records[under.entityType]?.some((r) => r.id === seeded.id)).toBe(true);
    } finally {
      env.e2e.server.store.data.records[under.entityType] = [];
    }
  });
});
