// The bank daily deposits page in Chromium against the stand-in server: a
// deposit added from the keyboard alone, an edit, deletes of one and of
// several rows, the search, changes made by another client, the sales-cash
// limit, and a quick double save that makes one record.

import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import {
  TWO_DIGIT_YEAR,
  YEAR,
  addRow,
  cell,
  deleteByMenu,
  deleteSelected,
  editRow,
  field,
  row,
  setUpRecordsPage,
  type RecordsPageUnderTest,
} from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const DEPOSITS_PAGE: RecordsPageUnderTest = {
  route: "/bank-daily-deposits",
  entityType: "BANK_DEPOSIT",
  createCommand: "create_bank_daily_deposit",
};
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const { env, openPage, seed, stored } = setUpRecordsPage(DEPOSITS_PAGE);

beforeEach(() => {
  delete env.e2e.server.store.data.appSettings.maxSalesCashDateDays;
});

/** A deposit made by another client, as another user of the system would. */
const deposit = (request: Record<string, unknown>) => seed({ id: crypto.randomUUID(), date: `${YEAR}-03-10`, ...request });

/** A signed-in window on the deposits page, with the requests of each command it sent. */
async function depositsWindow() {
  const window = await openPage();
  return { page: window.page, sent: window.commands };
}

/** The add row opened from the keyboard: Add Record focused and pressed with Enter. */
async function openAddRow(page: Page) {
  await page.getByRole("button", { name: "Add Record" }).focus();
  await page.keyboard.press("Enter");
  return addRow(page);
}

const shownIds = (page: Page) =>
  page
    .locator("tbody tr[data-row-id]:not([data-row-form])")
    .evaluateAll((rows) => rows.map((tr) => tr.getAttribute("data-row-id")));

describe("adding a deposit", () => {
  it("is done from the keyboard alone and creates the record under the id drawn when the row opened", async () => {
    const { page, sent } = await depositsWindow();
    const form = await openAddRow(page);
    await expect.poll(() => sent("get_next_slno").length).toBe(1);
    // The date field has the focus and today's date: typed over, it moves on to the sales dates.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("name"))).toBe("date");
    await page.keyboard.type(`1003${TWO_DIGIT_YEAR}`);
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("name"))).toBe("salesCashDate");
    await page.keyboard.type(`0803${TWO_DIGIT_YEAR}`);
    // A comma typed alone at the end goes at once; a further date comes with its comma (as pasted).
    await page.keyboard.type(",");
    expect(await field(form, "salesCashDate").inputValue()).toBe(`08/03/${TWO_DIGIT_YEAR}`);
    await page.keyboard.insertText(`,0903${TWO_DIGIT_YEAR}`);
    expect(await field(form, "salesCashDate").inputValue()).toBe(`08/03/${TWO_DIGIT_YEAR}, 09/03/${TWO_DIGIT_YEAR}`);
    await page.keyboard.press("Tab");
    await page.keyboard.type("Shop takings");
    await page.keyboard.press("Tab");
    // Tab left a remembered-value list; the amount takes the focus.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("name"))).toBe("amount");
    await page.keyboard.type("05");
    expect(await field(form, "amount").inputValue()).toBe("5");
    await page.keyboard.type("0.5");
    await expect
      .poll(() => cell(form, "narration").textContent())
      .toBe(`SALES CASH DT: ${YEAR}-03-08,${YEAR}-03-09 (Shop takings) DEPOSITED ON 10/03/${TWO_DIGIT_YEAR} AED 50.50`);
    // Leaving the last field with every value valid creates the deposit and closes the row.
    await page.keyboard.press("Tab");
    await toastShown(page, "Created");
    await form.waitFor({ state: "detached" });

    const creates = sent("create_bank_daily_deposit");
    expect(creates).toHaveLength(1);
    const request = creates[0].request as Record<string, unknown>;
    expect(request).toEqual({
      id: expect.stringMatching(UUID_V4),
      year: YEAR,
      slNo: "1",
      date: `${YEAR}-03-10T00:00:00.000Z`,
      salesCashDate: `${YEAR}-03-08,${YEAR}-03-09`,
      amount: 50.5,
      description: "Shop takings",
      narration: `SALES CASH DT: ${YEAR}-03-08,${YEAR}-03-09 (Shop takings) DEPOSITED ON 10/03/${TWO_DIGIT_YEAR} AED 50.50`,
      documents: [],
    });
    expect(stored().map((record) => record.id)).toEqual([request.id]);
    const shown = row(page, request.id);
    await expect.poll(() => cell(shown, "amount").textContent()).toBe("50.50");
    expect(await cell(shown, "salesCashDate").textContent()).toBe(`08/03/${TWO_DIGIT_YEAR}09/03/${TWO_DIGIT_YEAR}`);
    expect(await cell(shown, "date").textContent()).toBe(`10/03/${TWO_DIGIT_YEAR}`);
  });

  it("refuses a row without a date with the required-field message, never taking today's", async () => {
    const { page, sent } = await depositsWindow();
    const form = await openAddRow(page);
    await field(form, "date").fill("");
    await field(form, "salesCashDate").fill(`0903${TWO_DIGIT_YEAR}`);
    await field(form, "amount").fill("20");
    await field(form, "amount").press("Enter");
    await page.getByText("Date is required").waitFor();
    await toastShown(page, "Some fields need attention");
    expect(sent("create_bank_daily_deposit")).toEqual([]);
    expect(stored()).toEqual([]);
  });

  it("takes the amount back to 0 with the first Escape and asks before the second drops the row", async () => {
    const { page } = await depositsWindow();
    const form = await openAddRow(page);
    await field(form, "amount").fill("75");
    await field(form, "amount").press("Escape");
    expect(await field(form, "amount").inputValue()).toBe("0");
    expect(await form.count()).toBe(1);
    await field(form, "amount").press("Escape");
    await page.getByRole("alertdialog").waitFor();
  });
});

describe("the sales-cash limit", () => {
  it("refuses sales dates beyond the allowed days with the date and limit named, and accepts the last allowed day", async () => {
    env.e2e.server.store.data.appSettings.maxSalesCashDateDays = "3";
    const { page, sent } = await depositsWindow();
    const form = await openAddRow(page);
    await expect.poll(() => sent("get_app_setting").some((params) => params.key === "maxSalesCashDateDays")).toBe(true);
    await field(form, "date").fill(`1003${TWO_DIGIT_YEAR}`);
    await field(form, "salesCashDate").fill(`0903${TWO_DIGIT_YEAR},0603${TWO_DIGIT_YEAR}`);
    await field(form, "amount").fill("40");
    await field(form, "amount").press("Enter");
    const [early, deposited] = await page.evaluate(
      (year) => [new Date(year, 2, 6).toLocaleDateString(), new Date(year, 2, 10).toLocaleDateString()],
      YEAR,
    );
    expect(early).not.toBe("");
    await page.getByText(`Sales cash date ${early} is 4 days before deposit date (max allowed: 3 days)`).waitFor();
    await page.getByText(`Sales cash date ${early} is 4 days before deposit date`).hover();

    await field(form, "salesCashDate").fill(`1103${TWO_DIGIT_YEAR}`);
    await field(form, "salesCashDate").press("Enter");
    const late = await page.evaluate((year) => new Date(year, 2, 11).toLocaleDateString(), YEAR);
    await page.getByText(`Sales cash date ${late} cannot be after the deposit date ${deposited}`).waitFor();
    expect(sent("create_bank_daily_deposit")).toEqual([]);

    await field(form, "salesCashDate").fill(`0703${TWO_DIGIT_YEAR}`);
    await field(form, "salesCashDate").press("Enter");
    await toastShown(page, "Created");
    expect(stored().map((record) => record.salesCashDate)).toEqual([`${YEAR}-03-07`]);
  });

  it("marks a half-typed list red and keeps it from being saved", async () => {
    const { page, sent } = await depositsWindow();
    const form = await openAddRow(page);
    await field(form, "amount").fill("40");
    await field(form, "salesCashDate").fill(`0103${TWO_DIGIT_YEAR},0203`);
    expect(await field(form, "salesCashDate").inputValue()).toBe(`01/03/${TWO_DIGIT_YEAR}, 02/03/`);
    expect(await field(form, "salesCashDate").getAttribute("aria-invalid")).toBe("true");
    await field(form, "salesCashDate").press("Enter");
    await toastShown(page, "Some fields need attention");
    expect(sent("create_bank_daily_deposit")).toEqual([]);
  });
});

describe("a quick double save", () => {
  it("makes one record: the second save waits for the create and updates what it made", async () => {
    const { page, sent } = await depositsWindow();
    const form = await openAddRow(page);
    await field(form, "date").fill(`1003${TWO_DIGIT_YEAR}`);
    await field(form, "salesCashDate").fill(`0903${TWO_DIGIT_YEAR}`);
    await field(form, "amount").fill("100");
    // The create's reply is held until the second save has come while it is under way.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["create_bank_daily_deposit"], times: 1 });
    await field(form, "amount").press("Enter");
    await field(form, "amount").fill("120");
    await field(form, "amount").press("Enter");
    answer();
    await form.waitFor({ state: "detached" });

    await expect.poll(() => sent("update_bank_daily_deposit").length).toBe(1);
    expect(sent("create_bank_daily_deposit")).toHaveLength(1);
    const id = (sent("create_bank_daily_deposit")[0].request as Record<string, unknown>).id;
    expect(sent("update_bank_daily_deposit")[0]).toMatchObject({ id, request: { amount: 120 } });
    await expect.poll(() => stored().map((record) => [record.id, record.amount])).toEqual([[id, 120]]);
    await expect.poll(() => cell(row(page, id), "amount").textContent()).toBe("120.00");
    expect(await shownIds(page)).toEqual([id]);
  });
});

describe("editing, deleting and searching", () => {
  it("saves an edited cell with only the changed field", async () => {
    const kept = await deposit({ salesCashDate: `${YEAR}-03-09`, amount: 100, description: "Till", narration: "As stored" });
    const { page, sent } = await depositsWindow();
    await cell(row(page, kept.id), "description").click();
    const form = editRow(page);
    await cell(form, "description").getByRole("combobox").fill("Till two");
    await cell(form, "description").getByRole("combobox").press("Enter");
    await toastShown(page, "Saved");
    expect(sent("update_bank_daily_deposit").map(({ id, request }) => ({ id, request }))).toEqual([
      { id: kept.id, request: { description: "Till two" } },
    ]);
    await expect.poll(() => cell(row(page, kept.id), "description").textContent()).toBe("Till two");
    expect(stored()[0]).toMatchObject({ description: "Till two", narration: "As stored", amount: 100 });
  });

  it("keeps an edited row open while sales dates are chosen in its calendar, then saves them", async () => {
    const kept = await deposit({ salesCashDate: `${YEAR}-03-09`, amount: 100, description: "Till", narration: "As stored" });
    const { page, sent } = await depositsWindow();
    await cell(row(page, kept.id), "salesCashDate").click();
    const form = editRow(page);
    await cell(form, "salesCashDate").hover();
    await cell(form, "salesCashDate").getByRole("button", { name: "Open calendar" }).click();
    await page.getByRole("grid").waitFor();
    await page.getByRole("button", { name: new RegExp(`March 7th, ${YEAR}`) }).click();
    expect(await field(form, "salesCashDate").inputValue()).toBe(`07/03/${TWO_DIGIT_YEAR}, 09/03/${TWO_DIGIT_YEAR}`);
    await page.keyboard.press("Escape");
    await page.getByRole("grid").waitFor({ state: "detached" });
    expect(await form.count()).toBe(1);
    await field(form, "salesCashDate").press("Enter");
    await toastShown(page, "Saved");
    expect(sent("update_bank_daily_deposit").map(({ request }) => request)).toEqual([
      { salesCashDate: `${YEAR}-03-07,${YEAR}-03-09` },
    ]);
  });

  it("deletes one row after the confirming click, once the server has deleted it", async () => {
    const kept = await deposit({ amount: 1 });
    const gone = await deposit({ amount: 2 });
    const { page } = await depositsWindow();
    // Held until the row has been looked at while the delete is under way.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["delete_bank_daily_deposit"], times: 1 });
    await deleteByMenu(page, gone.id);
    // Until the server answers, the row stays.
    await page.getByRole("menuitem", { name: "Deleting..." }).waitFor();
    expect(await shownIds(page)).toContain(gone.id);
    answer();
    await toastShown(page, "Bank daily deposit deleted successfully");
    await row(page, gone.id).waitFor({ state: "detached" });
    expect(stored().map((record) => record.id)).toEqual([kept.id]);
  });

  it("deletes the selected rows in one batch", async () => {
    const first = await deposit({ amount: 1 });
    const second = await deposit({ amount: 2 });
    const third = await deposit({ amount: 3 });
    const { page, sent } = await depositsWindow();
    await deleteSelected(page, [first.id, third.id]);
    await toastShown(page, "2 deposits deleted successfully");
    expect(sent("delete_bank_daily_deposits_batch").map((params) => params.ids)).toEqual([
      expect.arrayContaining([first.id, third.id]),
    ]);
    expect(stored().map((record) => record.id)).toEqual([second.id]);
    await expect.poll(() => shownIds(page)).toEqual([second.id]);
  });

  it("finds rows by description, by a sales-cash date and by the amount as shown", async () => {
    const shop = await deposit({ salesCashDate: `${YEAR}-03-01,${YEAR}-03-02`, amount: 1234.5, description: "Main shop" });
    const kiosk = await deposit({ salesCashDate: `${YEAR}-02-14`, amount: 80, description: "Kiosk" });
    const { page } = await depositsWindow();
    const search = page.getByLabel("Search table");
    for (const [text, ids] of [
      ["kiosk", [kiosk.id]],
      [`${YEAR}-03-02`, [shop.id]],
      ["1,234.50", [shop.id]],
      ["nothing like it", []],
    ] as const) {
      await search.fill(text);
      await expect.poll(() => shownIds(page)).toEqual(ids);
    }
    await search.fill("");
    await expect.poll(async () => (await shownIds(page)).length).toBe(2);
  });
});

describe("another client's changes", () => {
  it("reach the table live: a create, an update of a shown field, and a delete", async () => {
    const { page } = await depositsWindow();
    const made = await deposit({ salesCashDate: `${YEAR}-03-09`, amount: 10, description: "From elsewhere" });
    await expect.poll(() => cell(row(page, made.id), "description").textContent()).toBe("From elsewhere");

    await env.seeder.call("update_bank_daily_deposit", { id: made.id, request: { amount: 15 } });
    await expect.poll(() => cell(row(page, made.id), "amount").textContent()).toBe("15.00");
    expect(await shownIds(page)).toEqual([made.id]);

    await env.seeder.call("delete_bank_daily_deposit", { id: made.id });
    await row(page, made.id).waitFor({ state: "detached" });
    expect(await shownIds(page)).toEqual([]);
  });
});
