// The bank receipts page against the stand-in server: adding a receipt by
// keyboard with its narration filled as the fields come, cell edits that
// never touch the flags, deletes, search, live changes from another client,
// and posting a bank entry from the flag cell.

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
  openAddRow,
  row,
  typeDate,
  withoutClientId,
} from "./paymentsPage.ts";
import { pauseClock } from "./harness.ts";
import { setUpReceiptsPage } from "./receiptsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPage, seed, stored } = setUpReceiptsPage();

const day = (monthDay: string) => `${YEAR}-${monthDay}T00:00:00.000Z`;

const RECEIPT = {
  paymentType: "CHEQUE",
  chequeNo: "000555",
  chequeDate: day("03-01"),
  favouredTo: "Main Account",
  party: "Oasis Stationery",
  amount: 900,
  depDate: day("03-02"),
  status: "PENDING",
};

const shownIds = (page: Page) =>
  page
    .locator("tbody tr[data-row-id]:not([data-row-form])")
    .evaluateAll((rows) => rows.map((r) => r.getAttribute("data-row-id")));

beforeEach(() => {
  env.e2e.server.hooks.tally.reset();
});

describe("adding a receipt", () => {
  it("by keyboard alone: the narration fills in as its fields come, and the create carries no flag", async () => {
    const window = await openPage();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).focus();
    await page.keyboard.press("Enter");
    const form = addRow(page);
    await expect.poll(() => field(form, "chequeNo").evaluate((input) => input === document.activeElement)).toBe(true);

    await page.keyboard.type("321");
    await page.keyboard.press("Tab"); // the payment type
    await page.keyboard.press("Tab");
    await page.keyboard.type("ENBD");
    await page.keyboard.press("Tab");
    await page.keyboard.type(`0104${TWO_DIGIT_YEAR}`); // a complete date moves on to the ledger
    await expect.poll(() => field(form, "chequeNo").inputValue()).toBe("000321");
    await page.keyboard.type("Main Account");
    await page.keyboard.press("Tab");
    await page.keyboard.type("INV-7");
    await page.keyboard.press("Tab");
    await page.keyboard.type("Desert Traders");
    await page.keyboard.press("Tab");
    await page.keyboard.type("04200");
    expect(await field(form, "amount").inputValue()).toBe("4200");
    await page.keyboard.press("Tab");
    await page.keyboard.type(`0204${TWO_DIGIT_YEAR}`);
    const narration = `CHQ# 000321 DT: 01/04/${TWO_DIGIT_YEAR} RECEIVED FROM Desert Traders FOR INV-7 DEPOSITED ON 02/04/${TWO_DIGIT_YEAR} AED 4,200.00`;
    await expect.poll(() => cell(form, "narration").textContent()).toBe(narration);
    await page.keyboard.press("Enter");
    await toastShown(page, "Created");

    const [create] = window.commands("create_bank_receipt").map(withoutClientId);
    expect(create.request).toMatchObject({
      year: YEAR,
      paymentType: "CHEQUE",
      chequeNo: "000321",
      bank: "ENBD",
      chequeDate: day("04-01"),
      favouredTo: "Main Account",
      ref: "INV-7",
      party: "Desert Traders",
      amount: 4200,
      depDate: day("04-02"),
      narration,
    });
    expect(create.request).not.toHaveProperty("bankEntry");
    expect(create.request).not.toHaveProperty("bankReconciled");
    const [created] = stored();
    await expect.poll(() => cell(row(page, created.id), "party").textContent()).toBe("Desert Traders");
    const remembered = window.commands("record_field_memory").map((params) => params.request);
    expect(remembered).toContainEqual(expect.objectContaining({ columnId: "party", linkedValue: "Main Account" }));
  });

  it("the narration the form built follows an amount typed key by key and a realisation date typed last", async () => {
    const window = await openPage();
    const { page } = window;
    const form = await openAddRow(page);
    await field(form, "chequeNo").fill("44");
    await typeDate(form, "chequeDate", `0105${TWO_DIGIT_YEAR}`);
    await cell(form, "party").getByRole("combobox").fill("Oasis Stationery");
    await typeDate(form, "depDate", `0305${TWO_DIGIT_YEAR}`);
    const shown = () => cell(form, "narration").textContent();
    const built = `CHQ# 000044 DT: 01/05/${TWO_DIGIT_YEAR} RECEIVED FROM Oasis Stationery DEPOSITED ON 03/05/${TWO_DIGIT_YEAR}`;
    await field(form, "amount").click();
    await page.keyboard.type("5", { delay: 100 });
    await expect.poll(shown).toBe(`${built} AED 5.00`);
    await page.keyboard.type("00", { delay: 100 });
    await expect.poll(shown).toBe(`${built} AED 500.00`);
    await typeDate(form, "realizationDate", `0605${TWO_DIGIT_YEAR}`);
    const narration = `${built} REALIZED ON 06/05/${TWO_DIGIT_YEAR} AED 500.00`;
    await expect.poll(shown).toBe(narration);
    await page.keyboard.press("Enter");
    await toastShown(page, "Created");

    const [create] = window.commands("create_bank_receipt");
    expect(create.request).toMatchObject({ amount: 500, realizationDate: day("05-06"), narration });
    const [created] = stored();
    expect(created.narration).toBe(narration);
    await expect.poll(() => cell(row(page, created.id), "narration").textContent()).toBe(narration);
  });

  it("refuses a deposit date outside the working year and sends nothing", async () => {
    const window = await openPage();
    const form = await openAddRow(window.page);
    await typeDate(form, "depDate", `0101${String(YEAR - 1).slice(2)}`);
    await field(form, "amount").fill("10");
    await field(form, "amount").press("Enter");
    await toastShown(window.page, "Some fields need attention");
    expect(window.commands("create_bank_receipt")).toEqual([]);
  });
});

describe("editing", () => {
  it("saves only the changed fields from the row form and from an inline select, never the flags", async () => {
    const receipt = await seed({ ...RECEIPT, bankEntry: "Yes" });
    const window = await openPage();
    const { page } = window;

    await cell(row(page, receipt.id), "remarks").click();
    await field(editRow(page), "remarks").fill("Paid in person");
    await field(editRow(page), "remarks").press("Enter");
    await toastShown(page, "Saved");
    await cell(row(page, receipt.id), "status").locator("select").selectOption("COMPLETED");
    await expect.poll(() => stored()[0].status).toBe("COMPLETED");

    expect(window.commands("update_bank_receipt").map(withoutClientId)).toEqual([
      { id: receipt.id, request: { remarks: "Paid in person" } },
      { id: receipt.id, request: { status: "COMPLETED" } },
    ]);
    expect(stored()[0]).toMatchObject({ remarks: "Paid in person", status: "COMPLETED", bankEntry: "Yes" });
  });

  it("while posting is off, a flag box saves its flag alone; Bank Reco waits for a realisation date", async () => {
    const realised = await seed({ ...RECEIPT, realizationDate: day("03-05") });
    const unrealised = await seed({ ...RECEIPT, chequeNo: "000600", bankEntry: "Yes" });
    const window = await openPage();
    const { page } = window;
    const box = (id: unknown, flag: string) => cell(row(page, id), flag).getByRole("checkbox");

    await box(realised.id, "bankEntry").click();
    await box(realised.id, "bankReconciled").click();
    await box(unrealised.id, "bankEntry").click();
    await box(unrealised.id, "bankReconciled").click();
    await toastShown(page, "Cannot check Bank Reconciled if Realized Date is empty");
    await expect.poll(() => window.commands("update_bank_receipt").length).toBe(3);

    expect(window.commands("update_bank_receipt").map(withoutClientId)).toEqual([
      { id: realised.id, request: { bankEntry: "Yes" } },
      { id: realised.id, request: { bankReconciled: "Yes", status: "COMPLETED" } },
      { id: unrealised.id, request: { bankEntry: "" } },
    ]);
    const storedOf = (id: unknown) => stored().find((receipt) => receipt.id === id);
    expect(storedOf(realised.id)).toMatchObject({ bankEntry: "Yes", bankReconciled: "Yes", status: "COMPLETED" });
    expect(storedOf(unrealised.id)).toMatchObject({ bankEntry: "", status: "PENDING" });
    expect(storedOf(unrealised.id)?.bankReconciled ?? "").toBe("");
    expect(await box(realised.id, "bankReconciled").isChecked()).toBe(true);
    expect(await box(unrealised.id, "bankReconciled").isChecked()).toBe(false);

    // The row form's save still carries no flag.
    await cell(row(page, realised.id), "remarks").click();
    await field(editRow(page), "remarks").fill("Checked");
    await field(editRow(page), "remarks").press("Enter");
    await toastShown(page, "Saved");
    expect(window.commands("update_bank_receipt").map(withoutClientId).at(-1)).toEqual({
      id: realised.id,
      request: { remarks: "Checked" },
    });
  });
});

describe("a remark left by Tab, then the amount typed at once", () => {
  it("saves the remark alone while the amount is typed, and the amount when its field is left", async () => {
    const receipt = await seed(RECEIPT);
    const window = await openPage((app) => app.page.clock.install());
    const { page } = window;

    await cell(row(page, receipt.id), "remarks").click();
    const form = editRow(page);
    await field(form, "remarks").pressSequentially("Counter chk");
    // The remark reports its leave 200 ms after its blur, and the focus meets a button of the row on the way: the
    // page's time stands still while the user clicks into the amount and starts typing, however slow the machine.
    await pauseClock(page);
    await page.keyboard.press("Tab");
    await field(form, "amount").click();
    await field(form, "amount").press("ControlOrMeta+a");
    await page.keyboard.type("3");
    await page.clock.resume();
    await page.keyboard.type("21.1", { delay: 60 });

    await expect.poll(() => stored()[0].remarks).toBe("Counter chk");
    expect(window.commands("update_bank_receipt").map(withoutClientId)).toEqual([
      { id: receipt.id, request: { remarks: "Counter chk" } },
    ]);
    expect(stored()[0].amount).toBe(900);

    await page.keyboard.press("Tab");
    await expect.poll(() => stored()[0].amount).toBe(321.1);
    expect(window.commands("update_bank_receipt").map(withoutClientId)).toEqual([
      { id: receipt.id, request: { remarks: "Counter chk" } },
      { id: receipt.id, request: { amount: 321.1, narration: expect.stringContaining("AED 321.10") } },
    ]);
  });
});

describe("deleting", () => {
  it("deletes one row after the second click of its Delete item, and a selection in one batch", async () => {
    const first = await seed({ ...RECEIPT, chequeNo: "000001" });
    const second = await seed({ ...RECEIPT, chequeNo: "000002" });
    const third = await seed({ ...RECEIPT, chequeNo: "000003" });
    const fourth = await seed({ ...RECEIPT, chequeNo: "000004" });
    const window = await openPage();
    const { page } = window;

    await deleteByMenu(page, fourth.id);
    await toastShown(page, "Bank receipt deleted successfully");
    await row(page, fourth.id).waitFor({ state: "detached" });

    await deleteSelected(page, [first.id, third.id]);
    await toastShown(page, "2 bank receipts deleted successfully");
    expect(window.commands("delete_bank_receipt").map(withoutClientId)).toEqual([{ id: fourth.id }]);
    expect(window.commands("delete_bank_receipts_batch").map(withoutClientId)).toEqual([
      { ids: expect.arrayContaining([first.id, third.id]) },
    ]);
    expect(stored().map((receipt) => receipt.id)).toEqual([second.id]);
    await expect.poll(() => shownIds(page)).toEqual([second.id]);
  });
});

describe("search and live changes", () => {
  it("narrows the rows by a search, and follows another client's create, edit and delete", async () => {
    const oasis = await seed(RECEIPT);
    const gulf = await seed({ ...RECEIPT, chequeNo: "000556", party: "Gulf Logistics" });
    const { page } = await openPage();

    await page.getByRole("textbox", { name: "Search table" }).fill("gulf");
    await expect.poll(() => shownIds(page)).toEqual([gulf.id]);
    await page.getByRole("button", { name: "Clear search" }).click();
    await expect.poll(async () => (await shownIds(page)).length).toBe(2);

    const other = await seed({ ...RECEIPT, chequeNo: "000557", party: "Desert Traders" });
    await expect.poll(() => cell(row(page, other.id), "party").textContent()).toBe("Desert Traders");
    await env.seeder.call("update_bank_receipt", { id: oasis.id, request: { party: "Oasis Stationery LLC" } });
    await expect.poll(() => cell(row(page, oasis.id), "party").textContent()).toBe("Oasis Stationery LLC");
    await env.seeder.call("delete_bank_receipt", { id: gulf.id });
    await row(page, gulf.id).waitFor({ state: "detached" });
    expect((await shownIds(page)).sort()).toEqual([oasis.id, other.id].sort());
  });
});

describe("posting", () => {
  it("posts a realised receipt's bank entry from its flag cell and shows the flag set", async () => {
    await env.seeder.call("save_tally_settings", { request: { enabled: true } });
    const receipt = await seed({ ...RECEIPT, realizationDate: day("03-05") });
    const unrealised = await seed({ ...RECEIPT, chequeNo: "000600" });
    const window = await openPage();
    const { page } = window;

    const box = (id: unknown) => cell(row(page, id), "bankEntry").getByRole("checkbox", { name: "Bank entry" });
    expect(await box(unrealised.id).isDisabled()).toBe(true);
    await box(receipt.id).click();
    const preview = page.getByRole("dialog").filter({ hasText: "to Tally" });
    await preview.getByText("Post bank entry to Tally").waitFor();
    await preview.getByRole("button", { name: "Confirm & post" }).click();
    await preview.waitFor({ state: "detached" });
    await expect.poll(() => box(receipt.id).isChecked()).toBe(true);
    expect(stored().find((r) => r.id === receipt.id)?.bankEntry).toBe("Yes");
    expect(window.commands("tally_post").map((params) => params.request)).toEqual([
      { entityType: "BANK_RECEIPT", entityId: receipt.id, flagKind: "BANK_ENTRY" },
    ]);
    expect(window.commands("update_bank_receipt")).toEqual([]);
  });
});
