// The row form of the bank payments page in Chromium against the stand-in
// server, as a bookkeeper moves about with it: leaving a row with unsaved
// values by another page, the working year or sign-out; the payee's ledger
// picker under Enter; saves and clicks that cross from one row to another;
// Escape on the row's buttons and controls.

import type { Locator, Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { YEAR, addRow, cell, editRow, field, row, typeDate, setUpPaymentsPage } from "./paymentsPage.ts";
import { toastShown, toastsShown } from "./toasts.ts";

const LEDGERS = ["Al Noor Trading", "Desert Supplies", "Gulf Traders"];
/** A PV date the working year refuses, as the date field shows it. */
const LAST_YEAR_DAY = `31/12/${String(YEAR - 1).slice(2)}`;

const { env, openPayments, seed, storedPayments } = setUpPaymentsPage();

beforeAll(() => {
  env.e2e.server.store.data.tallyLedgers = LEDGERS.map((name, index) => ({
    id: `ledger-${index}`,
    name,
    parentGroup: "Sundry Creditors",
    closingBalance: null,
  }));
});

const storedPayment = (id: unknown) => storedPayments().find((payment) => payment.id === id);
const question = (page: Page) => page.getByRole("alertdialog", { name: "Unsaved Changes" });
const path = (page: Page) => new URL(page.url()).pathname;
const yearShown = (page: Page) => page.getByTestId("year-selector").textContent();

/** A way out of the page; `left` tells whether the page has gone. */
interface LeaveRoute {
  route: string;
  leave(page: Page): Promise<void>;
  left(page: Page): Promise<boolean>;
}

const pathIs = (expected: string) => async (page: Page) => path(page) === expected;

const LEAVE_ROUTES: LeaveRoute[] = [
  {
    route: "changing the working year",
    async leave(page) {
      await page.getByTestId("year-selector").click();
      await page.getByRole("option", { name: String(YEAR - 1) }).click();
    },
    left: async (page) => (await yearShown(page)) === String(YEAR - 1),
  },
  {
    route: "choosing the year from the keyboard",
    async leave(page) {
      await cell(addRow(page), "bankEntry").getByRole("checkbox").focus();
      await page.keyboard.press("Alt+KeyY");
      // The list opens on the working year; the arrow moves the focus to the year before.
      for (const [year, key] of [
        [YEAR, "ArrowUp"],
        [YEAR - 1, "Enter"],
      ] as const) {
        const option = page.getByRole("option", { name: String(year) });
        await expect.poll(() => option.evaluate((element) => element === document.activeElement)).toBe(true);
        await page.keyboard.press(key);
      }
    },
    left: async (page) => (await yearShown(page)) === String(YEAR - 1),
  },
  {
    route: "a sidebar link",
    leave: (page) => page.getByRole("link", { name: "Server Connection" }).click(),
    left: pathIs("/admin/server"),
  },
  {
    route: "a navigation shortcut",
    async leave(page) {
      // Shortcuts without Ctrl act outside text fields: here from the row's Bank Entry box.
      await cell(addRow(page), "bankEntry").getByRole("checkbox").focus();
      await page.keyboard.press("Alt+KeyH");
    },
    left: pathIs("/dashboard"),
  },
  {
    route: "signing out",
    leave: (page) => page.getByRole("button", { name: "Log out" }).click(),
    left: pathIs("/login"),
  },
];

describe("leaving the page with a new row half filled", () => {
  it.each(LEAVE_ROUTES)("$route asks first: Stay keeps the typed values, Discard leaves", async ({ leave, left }) => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("41");
    await field(form, "ref").fill("Half done");

    await leave(page);
    await question(page).waitFor();
    await question(page).getByRole("button", { name: "Stay" }).click();
    await question(page).waitFor({ state: "detached" });
    expect(await left(page)).toBe(false);
    expect(path(page)).toBe("/bank-payments");
    expect(await yearShown(page)).toBe(String(YEAR));
    expect(await field(form, "pvNo").inputValue()).toBe("41");
    expect(await field(form, "ref").inputValue()).toBe("Half done");

    await leave(page);
    await question(page).getByRole("button", { name: "Discard" }).click();
    await expect.poll(() => left(page)).toBe(true);
    expect(window.commands("create_bank_payment")).toEqual([]);
  });

  it("a year chosen in another window waits: Stay keeps the row and this window's year, Discard follows", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("42");

    const other = await window.app.context.newPage();
    await other.goto("/dashboard");
    await other.getByTestId("year-selector").click();
    await other.getByRole("option", { name: String(YEAR - 1) }).click();
    await expect.poll(() => other.getByTestId("year-selector").textContent()).toBe(String(YEAR - 1));

    await question(page).waitFor();
    await question(page).getByRole("button", { name: "Stay" }).click();
    await question(page).waitFor({ state: "detached" });
    expect(await yearShown(page)).toBe(String(YEAR));
    expect(await field(form, "pvNo").inputValue()).toBe("42");

    await other.getByTestId("year-selector").click();
    await other.getByRole("option", { name: String(YEAR - 2) }).click();
    await question(page).getByRole("button", { name: "Discard" }).click();
    await expect.poll(() => yearShown(page)).toBe(String(YEAR - 2));
    await addRow(page).waitFor({ state: "detached" });
    expect(window.commands("create_bank_payment")).toEqual([]);
  });

  it("Save & Close creates the payment, then goes where the shortcut said", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("42");
    await field(form, "amount").fill("12.5");
    await cell(form, "bankEntry").getByRole("checkbox").focus();
    await page.keyboard.press("Alt+KeyH");
    await question(page).getByRole("button", { name: "Save & Close" }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard");
    expect(window.commands("create_bank_payment")).toHaveLength(1);
    expect(storedPayments()).toMatchObject([{ pvNo: "42", amount: 12.5 }]);
  });

  it("is answered from the keyboard: Escape or Enter stays in the field, Discard is a Shift+Tab away", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await expect.poll(() => field(form, "pvNo").evaluate((input) => input === document.activeElement)).toBe(true);
    await page.keyboard.type("43");
    const box = cell(form, "bankEntry").getByRole("checkbox");
    await box.focus();
    const focusedOn = (target: Locator) => target.evaluate((element) => element === document.activeElement);

    await page.keyboard.press("Alt+KeyH");
    await expect.poll(() => focusedOn(question(page).getByRole("button", { name: "Stay" }))).toBe(true);
    await page.keyboard.press("Escape");
    await question(page).waitFor({ state: "detached" });
    await expect.poll(() => focusedOn(box)).toBe(true);
    expect(path(page)).toBe("/bank-payments");

    await page.keyboard.press("Alt+KeyH");
    await expect.poll(() => focusedOn(question(page).getByRole("button", { name: "Stay" }))).toBe(true);
    await page.keyboard.press("Enter");
    await question(page).waitFor({ state: "detached" });
    await expect.poll(() => focusedOn(box)).toBe(true);
    expect(await field(form, "pvNo").inputValue()).toBe("43");

    await page.keyboard.press("Alt+KeyH");
    await expect.poll(() => focusedOn(question(page).getByRole("button", { name: "Stay" }))).toBe(true);
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    await page.waitForURL((url) => url.pathname === "/dashboard");
    expect(window.commands("create_bank_payment")).toEqual([]);
  });

  it("an untouched new row goes without a question", async () => {
    const { page } = await openPayments();
    await page.getByRole("button", { name: "Add Record" }).click();
    await addRow(page).waitFor();
    await page.getByRole("link", { name: "Server Connection" }).click();
    await page.waitForURL((url) => url.pathname === "/admin/server");
    expect(await question(page).count()).toBe(0);
  });
});

describe("leaving an edited row", () => {
  it("saves a valid edit on the way out without a question", async () => {
    const stored = await seed({ pvNo: "7", amount: 70 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "ref").click();
    await field(editRow(page), "ref").fill("On the way out");
    await cell(editRow(page), "bankEntry").getByRole("checkbox").focus();
    await page.keyboard.press("Alt+KeyH");
    await page.waitForURL((url) => url.pathname === "/dashboard");
    await expect.poll(() => storedPayment(stored.id)?.ref).toBe("On the way out");
    expect(await question(page).count()).toBe(0);
  });

  it("asks when the edit cannot be saved, instead of dropping it", async () => {
    const stored = await seed({ pvNo: "8", amount: 80 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "pvDate").click();
    const form = editRow(page);
    await typeDate(form, "pvDate", LAST_YEAR_DAY);
    await page.getByText(`Date must be within the selected year ${YEAR}`).waitFor();

    await page.getByRole("link", { name: "Server Connection" }).click();
    await question(page).getByRole("button", { name: "Stay" }).click();
    expect(path(page)).toBe("/bank-payments");
    expect(await field(form, "pvDate").inputValue()).toBe(LAST_YEAR_DAY);
    expect(window.commands("update_bank_payment")).toEqual([]);
  });
});

describe("a view change that would hide an edited row that cannot be saved", () => {
  /** Opens the edit of the first payment and leaves an amount in it that cannot be read. */
  async function unsavableEdit(page: Page, id: unknown): Promise<Locator> {
    await cell(row(page, id), "ref").click();
    const form = editRow(page);
    await field(form, "amount").fill("12e");
    await page.keyboard.press("Enter");
    await toastShown(page, "Some fields need attention");
    return form;
  }

  const VIEW_CHANGES: { change: string; apply(page: Page): Promise<void> }[] = [
    {
      change: "a search",
      async apply(page) {
        await page.getByPlaceholder("Search…").click();
        await page.keyboard.type("zz");
      },
    },
    {
      change: "the next page",
      async apply(page) {
        await page.getByRole("button", { name: "Go to next page" }).click();
      },
    },
  ];

  it.each(VIEW_CHANGES)("$change asks first: Stay keeps the edit in view, Discard goes on", async ({ apply }) => {
    // Two pages at the window's page size, and no more rows to draw than that.
    for (let n = 100; n < 120; n += 1) await seed({ pvNo: String(n), amount: n });
    const window = await openPayments();
    const { page } = window;
    const firstId = await page.locator("tbody tr[data-row-id]:not([data-row-form])").first().getAttribute("data-row-id");
    const before = storedPayment(firstId)?.amount;
    const form = await unsavableEdit(page, firstId);

    await apply(page);
    await question(page).getByRole("button", { name: "Stay" }).click();
    await question(page).waitFor({ state: "detached" });
    expect(await field(form, "amount").inputValue()).toBe("12e");
    expect(await form.count()).toBe(1);
    // The refusals of the Enter and of the leave are one toast, not a stack growing over the page buttons.
    expect(await toastsShown(page, "Some fields need attention")).toHaveLength(1);

    await apply(page);
    await question(page).getByRole("button", { name: "Discard" }).click();
    await form.waitFor({ state: "detached" });
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(storedPayment(firstId)?.amount).toBe(before);
  });
});

describe("the payee's ledger picker", () => {
  const ENTER_WITHOUT_TYPING = [
    { how: "clicked into", open: async (page: Page, id: unknown) => cell(row(page, id), "favoredTo").click() },
    {
      how: "tabbed into",
      async open(page: Page, id: unknown) {
        await cell(row(page, id), "ref").click();
        await page.keyboard.press("Tab");
      },
    },
  ];

  it.each(ENTER_WITHOUT_TYPING)("Enter in a field $how without typing keeps the payee", async ({ open }) => {
    const stored = await seed({ pvNo: "30", favoredTo: "Desert Supplies", amount: 5 });
    const window = await openPayments();
    const { page } = window;
    await open(page, stored.id);
    const picker = cell(editRow(page), "favoredTo").getByRole("combobox");
    await expect.poll(() => picker.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.getByRole("listbox").waitFor();
    await page.keyboard.press("Enter");
    await editRow(page).waitFor({ state: "detached" });
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(await cell(row(page, stored.id), "favoredTo").textContent()).toBe("Desert Supplies");
    expect(storedPayment(stored.id)?.favoredTo).toBe("Desert Supplies");
  });

  it("Enter after typing a search takes the first match and saves it", async () => {
    const stored = await seed({ pvNo: "31", favoredTo: "Desert Supplies", amount: 5 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "favoredTo").click();
    const picker = cell(editRow(page), "favoredTo").getByRole("combobox");
    await picker.press("Control+a");
    await picker.pressSequentially("gulf");
    await page.getByRole("option", { name: /Gulf Traders/ }).waitFor();
    await picker.press("Enter");
    await toastShown(page, "Saved");
    const updates = window.commands("update_bank_payment");
    expect(updates).toHaveLength(1);
    expect(updates[0]).toMatchObject({ id: stored.id, request: { favoredTo: "Gulf Traders" } });
  });
});

describe("saves and clicks across rows", () => {
  it("a save closes only the edit it was started for", async () => {
    const first = await seed({ pvNo: "1", amount: 1 });
    const second = await seed({ pvNo: "2", amount: 2 });
    const { page } = await openPayments();
    await cell(row(page, first.id), "ref").click();
    await field(editRow(page), "ref").fill("First saved");
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["update_bank_payment"], times: 1 });
    await field(editRow(page), "ref").press("Enter");

    // The first row's save is still under way when the second row is opened.
    await cell(row(page, second.id), "ref").click();
    const secondForm = page.locator(`tr[data-row-form="edit"][data-row-id="${String(second.id)}"]`);
    await secondForm.waitFor();
    answer();
    await toastShown(page, "Saved");
    await expect.poll(() => cell(row(page, first.id), "ref").textContent()).toBe("First saved");
    expect(await secondForm.count()).toBe(1);
    await field(secondForm, "ref").fill("Second typed");
    expect(await field(secondForm, "ref").inputValue()).toBe("Second typed");
  });

  it("clicking another row while editing saves the first and opens the one clicked", async () => {
    const first = await seed({ pvNo: "3", amount: 3 });
    const second = await seed({ pvNo: "4", amount: 4 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, first.id), "ref").click();
    await field(editRow(page), "ref").fill("Left by a click");
    // The press leaves the first row, whose save then comes back after the click.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["update_bank_payment"], times: 1 });
    await cell(row(page, second.id), "pvNo").click();
    answer();

    await toastShown(page, "Saved");
    await expect.poll(() => cell(row(page, first.id), "ref").textContent()).toBe("Left by a click");
    const secondForm = page.locator(`tr[data-row-form="edit"][data-row-id="${String(second.id)}"]`);
    expect(await secondForm.count()).toBe(1);
    expect(await field(secondForm, "pvNo").evaluate((input) => input === document.activeElement)).toBe(true);
    const updates = window.commands("update_bank_payment");
    expect(updates).toHaveLength(1);
    expect(updates[0]).toMatchObject({ id: first.id, request: { ref: "Left by a click" } });
  });

  it("clicking another row while the first cannot be saved asks; Discard opens the one clicked", async () => {
    const first = await seed({ pvNo: "5", amount: 5 });
    const second = await seed({ pvNo: "6", amount: 6 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, first.id), "pvDate").click();
    const form = editRow(page);
    await typeDate(form, "pvDate", LAST_YEAR_DAY);
    await page.getByText(`Date must be within the selected year ${YEAR}`).waitFor();

    await cell(row(page, second.id), "pvNo").click();
    await question(page).getByRole("button", { name: "Stay" }).click();
    expect(await field(form, "pvDate").inputValue()).toBe(LAST_YEAR_DAY);
    expect(await form.getAttribute("data-row-id")).toBe(String(first.id));

    await cell(row(page, second.id), "pvNo").click();
    await question(page).getByRole("button", { name: "Discard" }).click();
    await page.locator(`tr[data-row-form="edit"][data-row-id="${String(second.id)}"]`).waitFor();
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(storedPayment(first.id)?.pvDate ?? null).toBe(null);
  });
});

describe("Escape on the row's buttons and controls", () => {
  /** Tabs from the last control before the actions (the documents' attach button) to the row's button, as from the keyboard, and waits for its tooltip. */
  async function tabToButton(page: Page, form: Locator, button: "Save" | "Cancel"): Promise<void> {
    await cell(form, "docs").getByRole("button", { name: "Upload attachments (Desktop/Mobile)" }).focus();
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    if (button === "Save") await page.keyboard.press("Shift+Tab");
    const focused = cell(form, "actions").getByRole("button", { name: button });
    await expect.poll(() => focused.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.locator("[data-radix-popper-content-wrapper]", { hasText: `${button} (` }).waitFor();
  }

  it.each(["Save", "Cancel"] as const)("one Escape on the focused %s button cancels the row", async (button) => {
    const stored = await seed({ pvNo: "9", amount: 9 });
    const { page } = await openPayments();
    await cell(row(page, stored.id), "ref").click();
    const form = editRow(page);
    await tabToButton(page, form, button);
    await page.keyboard.press("Escape");
    await form.waitFor({ state: "detached" });
  });

  it.each([
    ["a tick box", "bankReconciled"],
    ["the status select", "status"],
  ])("one Escape on %s asks, while another field shows its message", async (_what, column) => {
    const stored = await seed({ pvNo: "12", amount: 12 });
    const { page } = await openPayments();
    await cell(row(page, stored.id), "ref").click();
    const form = editRow(page);
    await field(form, "amount").fill("12e");
    await page.keyboard.press("Enter");
    await page.locator("[data-radix-popper-content-wrapper]", { hasText: "Amount must be a number" }).waitFor();
    const target = cell(form, column).locator("button, input").first();
    await target.focus();
    await page.keyboard.press("Escape");
    await question(page).waitFor();
  });

  it("one Escape on the Save button of a new row with typed values asks about them", async () => {
    const { page } = await openPayments();
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("11");
    await tabToButton(page, form, "Save");
    await page.keyboard.press("Escape");
    await question(page).waitFor();
  });
});
