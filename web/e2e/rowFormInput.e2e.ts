// What a user types into the payments row form in Chromium against the
// stand-in server: dates the calendar lacks or that are not complete, amounts
// that are not numbers or too large, years typed in full, a marked field on a
// row left unchanged, and the keys of a date field's calendar. Nothing
// unreadable is ever sent, and no keys spill into the next field.

import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TWO_DIGIT_YEAR, YEAR, addRow, cell, editRow, field, row, setUpPaymentsPage } from "./paymentsPage.ts";
import { toast, toastShown } from "./toasts.ts";

const { openPayments, seed, storedPayments } = setUpPaymentsPage();

const NEED_ATTENTION = "Some fields need attention";

/** The message pinned above a field of the form. */
const fieldMessage = (page: Page, text: string) => page.getByRole("tooltip").filter({ hasText: text }).first();

/** The name and a short text of the focused element. */
const focused = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    const column = element?.closest("td[data-column-id]")?.getAttribute("data-column-id");
    return column ?? element?.getAttribute("aria-label") ?? element?.tagName ?? "";
  });

/** Clicks into a field and lets its select-on-focus run first, so typing never races it. */
async function clickInto(input: Locator): Promise<void> {
  await input.click();
  await input.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function newRow(page: Page): Promise<Locator> {
  await page.getByRole("button", { name: "Add Record" }).click();
  const form = addRow(page);
  await field(form, "pvNo").waitFor();
  return form;
}

describe("dates that are not dates", () => {
  it.each([
    ["a day the calendar lacks", "310226", "31/02/26", "Invalid date"],
    ["a day and month that do not exist", "999926", "99/99/26", "Invalid date"],
    ["a date not complete", "1203", "12/03/", "Invalid date format - expected DD/MM/YY"],
  ])("%s blocks the save of a new row and nothing is sent", async (_name, digits, shown, message) => {
    const window = await openPayments();
    const { page } = window;
    const form = await newRow(page);
    await field(form, "pvNo").fill("5");
    await field(form, "amount").fill("10");
    const date = field(form, "chequeDate");
    await clickInto(date);
    await date.pressSequentially(digits);
    await date.press("Enter");

    await toastShown(page, NEED_ATTENTION);
    await fieldMessage(page, message).waitFor();
    expect(await date.inputValue()).toBe(shown);
    expect(await date.getAttribute("aria-invalid")).toBe("true");
    expect(window.commands("create_bank_payment")).toEqual([]);
    expect(await form.count()).toBe(1);
    expect(storedPayments()).toEqual([]);
  });

  it.each([
    ["cleared, then typed anew", true],
    ["typed over", false],
  ])("a stored date %s as one the calendar lacks is kept, and nothing is sent", async (_name, clearFirst) => {
    const stored = await seed({ pvNo: "8", chequeDate: `${YEAR}-04-10`, amount: 25 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "chequeDate").click();
    const form = editRow(page);
    const date = field(form, "chequeDate");
    await expect.poll(() => date.inputValue()).toBe(`10/04/${TWO_DIGIT_YEAR}`);
    await date.press("ControlOrMeta+a");
    if (clearFirst) await date.press("Backspace");
    await date.pressSequentially("310226");
    expect(await date.inputValue()).toBe("31/02/26");

    // Leaving the field inside the row, then Enter: each is refused.
    await date.press("Tab");
    await toastShown(page, NEED_ATTENTION);
    await field(form, "ref").press("Enter");
    await fieldMessage(page, "Invalid date").waitFor();
    expect(await form.count()).toBe(1);
    expect(await date.inputValue()).toBe("31/02/26");
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(storedPayments()[0].chequeDate).toBe(`${YEAR}-04-10T00:00:00.000Z`);

    // Emptying the field is what clears a stored date.
    await clickInto(date);
    await date.press("ControlOrMeta+a");
    await date.press("Backspace");
    await date.press("Enter");
    await toastShown(page, "Saved");
    expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
      expect.objectContaining({ chequeDate: null }),
    ]);
    expect(storedPayments()[0].chequeDate).toBeNull();
  });
});

describe("amounts that are not numbers or are too large", () => {
  it.each([
    ["12e", "Amount must be a number"],
    ["1e309", "Amount must be a number"],
    ["١٢٣", "Amount must be a number"],
    ["AED 1,234.50", "Amount must be a number"],
    ["1.2.3", "Amount must be a number"],
    // A number cannot hold it to the cent: it would be stored as 99,999,999,999,999.98.
    ["99999999999999.99", "Amount is too large"],
  ])(
    "%j is kept as typed and refused with %j; once put right as the table shows amounts, it is sent",
    async (typed, message) => {
      const window = await openPayments();
      const { page } = window;
      const form = await newRow(page);
      await field(form, "pvNo").fill("6");
      const amount = field(form, "amount");
      await clickInto(amount);
      // Pasted over the 0 a new row starts with, as a user would.
      await amount.press("ControlOrMeta+a");
      await page.keyboard.insertText(typed);
      await amount.press("Enter");

      await toastShown(page, NEED_ATTENTION);
      await fieldMessage(page, message).waitFor();
      expect(await amount.inputValue()).toBe(typed);
      expect(window.commands("create_bank_payment")).toEqual([]);
      expect(storedPayments()).toEqual([]);

      await amount.press("ControlOrMeta+a");
      await page.keyboard.insertText("1,234.50");
      await amount.press("Enter");
      await toastShown(page, "Created");
      expect(
        window.commands("create_bank_payment").map((params) => (params.request as Record<string, unknown>).amount),
      ).toEqual([1234.5]);
    },
  );
});

describe("years typed in full", () => {
  it("reads a four-digit year as typed and moves on only after it, spilling nothing; six digits and Tab keep a two-digit year", async () => {
    const window = await openPayments();
    const { page } = window;
    const form = await newRow(page);
    await field(form, "pvNo").fill("9");

    const pvDate = field(form, "pvDate");
    await clickInto(pvDate);
    await pvDate.pressSequentially(`2003${YEAR}`);
    expect(await pvDate.inputValue()).toBe(`20/03/${TWO_DIGIT_YEAR}`);
    expect(await pvDate.getAttribute("aria-invalid")).toBeNull();
    expect(await focused(page)).toBe("chequeNo");
    expect(await field(form, "chequeNo").inputValue()).toBe("");

    // Six digits whose year begins with 20 wait for more; Tab takes them as 2020.
    const chequeDate = field(form, "chequeDate");
    await clickInto(chequeDate);
    await chequeDate.pressSequentially("200320");
    expect(await focused(page)).toBe("chequeDate");
    await chequeDate.press("Tab");
    expect(await chequeDate.inputValue()).toBe("20/03/20");
    expect(await focused(page)).toBe("ref");
    expect(await field(form, "ref").inputValue()).toBe("");

    await field(form, "ref").press("Enter");
    await toastShown(page, "Created");
    const request = window.commands("create_bank_payment")[0].request as Record<string, unknown>;
    expect(request).toMatchObject({
      pvDate: `${YEAR}-03-20T00:00:00.000Z`,
      chequeDate: "2020-03-20T00:00:00.000Z",
      chequeNo: "",
      ref: "",
    });
  });
});

describe("a marked field on a row left unchanged", () => {
  it("says that fields need attention instead of closing, on Enter and on leaving the row", async () => {
    const stored = await seed({ pvNo: "12", pvDate: `${YEAR - 1}-12-30`, amount: 40 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "pvDate").click();
    const form = editRow(page);
    await field(form, "pvDate").press("Tab");
    await fieldMessage(page, `Date must be within the selected year ${YEAR}`).waitFor();

    await field(form, "chequeNo").press("Enter");
    await toastShown(page, NEED_ATTENTION);
    expect(await form.count()).toBe(1);

    // A refusal while the toast shows renews it: the leave's own refusal is seen once the first has gone.
    await toast(page, NEED_ATTENTION).waitFor({ state: "detached" });
    await page.getByRole("heading", { name: "Bank Payments" }).click();
    await toastShown(page, NEED_ATTENTION);
    expect(await form.count()).toBe(1);
    expect(window.commands("update_bank_payment")).toEqual([]);

    // Escape still closes it: nothing was changed.
    await field(form, "chequeNo").press("Escape");
    await form.waitFor({ state: "detached" });
  });
});

describe("a date field's calendar", () => {
  async function openCalendar(page: Page, form: Locator, name: string): Promise<void> {
    await cell(form, name).hover();
    await cell(form, name).getByRole("button", { name: "Open calendar" }).click();
    await page.getByRole("grid").waitFor();
  }

  it("moves among its buttons with Tab and Shift+Tab, closes on the day already picked, and gives the field back on Escape", async () => {
    const stored = await seed({ pvNo: "14", pvDate: `${YEAR}-03-10`, amount: 5 });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "pvDate").click();
    const form = editRow(page);
    await openCalendar(page, form, "pvDate");

    const day = new RegExp(`March 10th, ${YEAR}`);
    expect(await focused(page)).toMatch(day);
    const steps: string[] = [];
    for (const key of ["Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      steps.push(await focused(page));
    }
    expect(steps[0]).toMatch(/Previous Month/i);
    expect(steps[1]).toMatch(/Next Month/i);
    expect(steps[2]).toMatch(day);
    expect(steps[3]).toMatch(/Next Month/i);
    expect(steps[4]).toMatch(/Previous Month/i);

    // Escape closes the calendar alone; the field has the focus again.
    await page.keyboard.press("Escape");
    await page.getByRole("grid").waitFor({ state: "detached" });
    await expect.poll(() => focused(page)).toBe("pvDate");
    expect(await form.count()).toBe(1);

    // Picking the day already selected closes the calendar and moves on.
    await openCalendar(page, form, "pvDate");
    await page.getByRole("button", { name: day }).click();
    await page.getByRole("grid").waitFor({ state: "detached" });
    expect(await field(form, "pvDate").inputValue()).toBe(`10/03/${TWO_DIGIT_YEAR}`);
    await expect.poll(() => focused(page)).toBe("chequeNo");
    expect(window.commands("update_bank_payment")).toEqual([]);
  });
});
