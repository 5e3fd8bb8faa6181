// The bank payments page in Chromium against the stand-in server: creating
// and editing payments through the row form (what each request carries, also
// for a save that waits for a slow one, and for a field left while a create
// runs, on the receipts page too), the refusals of the form, an undo shown in
// the open form, deleting one and several rows, a refused cell edit taken
// back, and two windows that follow each other's changes.

import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import {
  TWO_DIGIT_YEAR,
  YEAR,
  addRow,
  cell,
  deleteSelected,
  editRow,
  field,
  openAddRow,
  row,
  typeDate,
  setUpPaymentsPage,
  type PaymentsWindow,
  withoutClientId,
} from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storedPayments } = setUpPaymentsPage();

/** Opens the add row and waits for its serial number, which would otherwise come in over what is typed first. */
async function openNumberedAddRow(window: PaymentsWindow): Promise<Locator> {
  const form = await openAddRow(window.page);
  await expect.poll(() => window.commands("get_next_slno").length).toBe(1);
  return form;
}

/**
 * Adds a record of amount 66 by Enter on the page shown and, while its create runs, types `text` into REF and
 * clicks the page's heading: once created, the record gets the text, and the row closes. While that update
 * runs, the row stands for the record and Add Record opens no second add row.
 */
async function leftWhileCreating(steps: {
  window: PaymentsWindow;
  command: string;
  heading: Locator;
  stored: () => Record<string, unknown> | undefined;
  text: string;
}): Promise<void> {
  const { window, command, heading, stored, text } = steps;
  const { page } = window;
  const numbered = window.commands("get_next_slno").length;
  const creates = window.commands(command).length;
  const form = await openAddRow(page);
  await expect.poll(() => window.commands("get_next_slno").length).toBe(numbered + 1);
  await field(form, "amount").fill("66");
  const created = env.e2e.server.hooks.holdReplies({ commands: [command], times: 1 });
  await field(form, "amount").press("Enter");
  await expect.poll(() => stored()).toBeDefined();
  await field(form, "ref").click();
  await page.keyboard.type(text, { delay: 50 });
  const updated = env.e2e.server.hooks.holdReplies({ commands: [command.replace("create_", "update_")], times: 1 });
  await heading.click();
  created();
  await toastShown(page, "Created");
  await expect.poll(() => stored()?.ref).toBe(text);
  await page.getByRole("button", { name: "Add Record" }).click();
  expect(await page.locator("tr[data-row-form]").count()).toBe(1);
  updated();
  await page.locator("tr[data-row-form]").waitFor({ state: "detached" });
  expect(stored()).toMatchObject({ amount: 66, ref: text });
  await expect.poll(() => cell(row(page, stored()?.id), "ref").textContent()).toBe(text);
  expect(window.commands(command)).toHaveLength(creates + 1);
}

describe("creating a payment", () => {
  it("sends one create with the flags, dates, padded cheque number and narration, and shows the row", async () => {
    const window = await openPayments();
    const { page } = window;
    const form = await openNumberedAddRow(window);

    await field(form, "pvNo").fill("-4a1");
    expect(await field(form, "pvNo").inputValue()).toBe("41");
    await typeDate(form, "pvDate", `0203${TWO_DIGIT_YEAR}`);
    await field(form, "chequeNo").fill("12a3");
    await field(form, "chequeNo").press("Tab");
    await expect.poll(() => field(form, "chequeNo").inputValue()).toBe("000123");
    await typeDate(form, "chequeDate", `0203${TWO_DIGIT_YEAR}`);
    await cell(form, "favoredTo").getByRole("combobox").fill("Gulf Traders");
    await cell(form, "description").getByRole("combobox").fill("Office rent");
    await field(form, "amount").fill("1234.5");
    await cell(form, "pdcEntry").getByRole("checkbox").click();
    // Slow replies: a second Enter while the create is under way sends nothing more.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["create_bank_payment"], times: 1 });
    await field(form, "amount").press("Enter");
    await field(form, "amount")
      .press("Enter")
      .catch(() => undefined);
    answer();
    await toastShown(page, "Created");
    await form.waitFor({ state: "detached" });

    const creates = window.commands("create_bank_payment");
    expect(creates).toHaveLength(1);
    expect(creates[0].request).toEqual({
      slNo: "1",
      paymentType: "CHEQUE",
      pvNo: "41",
      pvDate: `${YEAR}-03-02T00:00:00.000Z`,
      chequeNo: "000123",
      chequeDate: `${YEAR}-03-02T00:00:00.000Z`,
      ref: "",
      favoredTo: "Gulf Traders",
      description: "Office rent",
      amount: 1234.5,
      status: "COMPLETED",
      pdcEntry: "Yes",
      bankEntry: "",
      bankReconciled: "",
      narration: `CHQ# 000123 DT: 02/03/${TWO_DIGIT_YEAR}; Ref: PJV: 41 DT: 02/03/${TWO_DIGIT_YEAR} ISSUED TO Gulf Traders FOR Office rent AED 1,234.50`,
      documents: [],
      year: YEAR,
    });
    expect(storedPayments()).toHaveLength(1);
    const created = storedPayments()[0];
    await expect.poll(() => cell(row(page, created.id), "favoredTo").textContent()).toBe("Gulf Traders");
    expect(await page.locator("tbody tr[data-row-id]").count()).toBe(1);
    await expect
      .poll(() => window.commands("record_field_memory").map((params) => params.request))
      .toContainEqual({
        tableId: "bank-payments",
        columnId: "description",
        value: "Office rent",
        linkedColumnId: "favoredTo",
        linkedValue: "Gulf Traders",
      });
  });

  it("goes on, after a create the user typed on through, as the created payment's row form: one row, the text saved to it on leave", async () => {
    const window = await openPayments();
    const { page } = window;
    const form = await openNumberedAddRow(window);
    await field(form, "amount").fill("75");
    // The server stores the payment at once and holds its answer while the user types on in REF.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["create_bank_payment"], times: 1 });
    await field(form, "amount").press("Enter");
    await expect.poll(() => storedPayments().length).toBe(1);
    const created = storedPayments()[0];
    await field(form, "ref").click();
    await page.keyboard.type("INV-8", { delay: 50 });
    answer();
    await toastShown(page, "Created");

    // The row the user types in is the payment's row form now, where it was, the focus and the text as they were.
    const asPayment = page.locator(`tr[data-row-form="edit"][data-row-id="${String(created.id)}"]`);
    await asPayment.waitFor();
    expect(await page.locator("tr[data-row-form]").count()).toBe(1);
    expect(await row(page, created.id).count()).toBe(0);
    expect(await field(asPayment, "ref").inputValue()).toBe("INV-8");
    expect(await field(asPayment, "ref").evaluate((input) => input === document.activeElement)).toBe(true);
    await page.keyboard.type("1", { delay: 50 });

    await page.getByRole("heading", { name: "Bank Payments", level: 1 }).click();
    await asPayment.waitFor({ state: "detached" });
    await expect.poll(() => cell(row(page, created.id), "ref").textContent()).toBe("INV-81");
    expect(await page.locator("tbody tr[data-row-id]").count()).toBe(1);
    expect(storedPayments()).toEqual([expect.objectContaining({ id: created.id, ref: "INV-81", amount: 75 })]);
    expect(window.commands("create_bank_payment")).toHaveLength(1);
    expect(window.commands("update_bank_payment").map((params) => [params.id, params.request])).toEqual([
      [created.id, { ref: "INV-81" }],
    ]);
  });

  it("saves a flag ticked, or a field typed and left, while its create runs to the record once created; the row then closes as the Enter asked, one add row at a time (payments, then receipts)", async () => {
    const window = await openPayments();
    const { page } = window;
    const form = await openNumberedAddRow(window);
    await field(form, "pvNo").fill("61");
    await field(form, "amount").fill("80");
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["create_bank_payment"], times: 1 });
    await field(form, "amount").press("Enter");
    await expect.poll(() => storedPayments().length).toBe(1);
    const created = storedPayments()[0];
    await cell(form, "pdcEntry").getByRole("checkbox").click();
    answer();
    await toastShown(page, "Created");

    await expect.poll(() => storedPayments()[0]).toMatchObject({ pdcEntry: "Yes", status: "COMPLETED" });
    await page.locator("tr[data-row-form]").waitFor({ state: "detached" });
    expect(await cell(row(page, created.id), "pdcEntry").getByRole("checkbox").isChecked()).toBe(true);
    expect(await cell(row(page, created.id), "status").textContent()).toContain("COMPLETED");
    expect(window.commands("create_bank_payment")).toHaveLength(1);
    expect(window.commands("update_bank_payment").map((params) => [params.id, params.request])).toEqual([
      [created.id, { pdcEntry: "Yes", status: "COMPLETED" }],
    ]);

    // REF typed and left for the page's heading while the next payment's create runs.
    const heading = (name: string) => page.getByRole("heading", { name, level: 1 });
    await leftWhileCreating({
      window,
      command: "create_bank_payment",
      heading: heading("Bank Payments"),
      stored: () => storedPayments()[1],
      text: "LOST1",
    });
    expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
      { pdcEntry: "Yes", status: "COMPLETED" },
      { ref: "LOST1" },
    ]);

    // The same on the receipts page, in the same window.
    env.e2e.server.store.data.records.BANK_RECEIPT = [];
    await page.getByTestId("sidebar").getByRole("link", { name: "Bank Receipt" }).click();
    await page.waitForURL((url) => url.pathname === "/bank-receipts");
    await leftWhileCreating({
      window,
      command: "create_bank_receipt",
      heading: heading("Bank Receipts"),
      stored: () => env.e2e.server.store.data.records.BANK_RECEIPT?.[0],
      text: "LOST2",
    });
    expect(window.commands("update_bank_receipt").map((params) => params.request)).toEqual([{ ref: "LOST2" }]);
  });

  it("refuses a PV date outside the working year and sends nothing", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("77");
    await typeDate(form, "pvDate", `3112${String(YEAR - 1).slice(2)}`);
    await field(form, "pvNo").press("Enter");
    await page.getByText(`Date must be within the selected year ${YEAR}`).waitFor();
    expect(window.commands("create_bank_payment")).toEqual([]);
    expect(await form.count()).toBe(1);
  });

  it("refuses Bank Reconciled without a realised date", async () => {
    const window = await openPayments();
    const { page } = window;
    await page.getByRole("button", { name: "Add Record" }).click();
    const box = cell(addRow(page), "bankReconciled").getByRole("checkbox");
    await box.click();
    await toastShown(page, "Cannot check Bank Reconciled if Realized Date is empty");
    expect(await box.getAttribute("data-state")).toBe("unchecked");

    await typeDate(addRow(page), "realizedDate", `1004${TWO_DIGIT_YEAR}`);
    await box.click();
    await expect.poll(() => box.getAttribute("data-state")).toBe("checked");
    expect(await cell(addRow(page), "status").textContent()).toContain("COMPLETED");
  });
});

describe("editing a payment", () => {
  it("sends only the changed keys, and nothing for a row left unchanged; the open form shows a saved change undone by Ctrl+Z", async () => {
    const stored = await seed({
      pvNo: "90",
      pvDate: `${YEAR}-01-05`,
      chequeNo: "77",
      chequeDate: `${YEAR}-01-05`,
      favoredTo: "Desert Supplies",
      description: "Paper",
      amount: 50,
      pdcEntry: "OK",
      narration: "Kept as typed",
    });
    const window = await openPayments();
    const { page } = window;

    // Opened and left without a change: nothing is sent.
    await cell(row(page, stored.id), "ref").click();
    await field(editRow(page), "ref").press("Escape");
    await editRow(page).waitFor({ state: "detached" });

    await cell(row(page, stored.id), "ref").click();
    const form = editRow(page);
    expect(await field(form, "chequeNo").inputValue()).toBe("000077");
    expect(await cell(form, "pdcEntry").getByRole("checkbox").getAttribute("data-state")).toBe("checked");
    await field(form, "ref").fill("INV-7");
    await field(form, "ref").press("Enter");
    await toastShown(page, "Saved");
    await form.waitFor({ state: "detached" });

    const updates = window.commands("update_bank_payment");
    expect(updates.map(withoutClientId)).toEqual([{ id: stored.id, request: { ref: "INV-7" } }]);
    await expect.poll(() => cell(row(page, stored.id), "ref").textContent()).toBe("INV-7");
    expect(storedPayments()[0]).toMatchObject({ chequeNo: "77", pdcEntry: "OK", narration: "Kept as typed", ref: "INV-7" });

    // The amount saved on the way to REF, where the user types on; Ctrl+Z then takes the amount back on the server.
    await cell(row(page, stored.id), "amount").click();
    const again = editRow(page);
    await field(again, "amount").fill("7");
    await field(again, "ref").click();
    await toastShown(page, "Saved");
    await page.keyboard.press("End");
    await page.keyboard.type("X", { delay: 50 });
    await page.keyboard.press("Control+z");
    await toastShown(page, "Undid Payment update");
    expect(storedPayments()[0].amount).toBe(50);
    await expect.poll(() => field(again, "amount").inputValue()).toBe("50");
    expect(await field(again, "ref").inputValue()).toBe("INV-7X");
    await field(again, "ref").press("Enter");
    await again.waitFor({ state: "detached" });
    expect(storedPayments()[0]).toMatchObject({ amount: 50, ref: "INV-7X" });
    expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
      { ref: "INV-7" },
      { amount: 7 },
      { ref: "INV-7X" },
    ]);
  });

  it("saves a field left while a slow save runs once that one ends, without the amount still being typed; leaving the amount saves it", async () => {
    const stored = await seed({
      paymentType: "CHEQUE",
      pvNo: "5",
      chequeNo: "300",
      ref: "INV",
      favoredTo: "Gulf Traders",
      amount: 2500,
    });
    const window = await openPayments();
    const { page } = window;
    const payment = () => storedPayments().find((record) => record.id === stored.id);
    const amountChanges = () =>
      env.e2e.server.store.data.audit
        .filter((entry) => entry.entityId === stored.id && entry.diff !== null)
        .flatMap((entry) => JSON.parse(entry.diff ?? "{}").amount ?? []);

    await cell(row(page, stored.id), "chequeNo").click();
    const form = editRow(page);
    // The server stores the first save at once and holds its answer until the test lets it go.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["update_bank_payment"], times: 1 });
    await field(form, "chequeNo").fill("301");
    await field(form, "ref").click();
    await expect.poll(() => payment()?.chequeNo).toBe("000301");
    await page.keyboard.press("End");
    await page.keyboard.type("-2", { delay: 50 });
    // Leaving the reference asks for a save while the first one runs: it waits.
    await field(form, "amount").click();
    await page.keyboard.press("Control+a");
    await page.keyboard.type("31", { delay: 50 });
    answer();
    // The waiting save goes once the first one's answer has come, the focus still in the amount.
    await expect.poll(() => payment()?.ref).toBe("INV-2");
    expect(payment()?.amount).toBe(2500);
    expect(await field(form, "amount").inputValue()).toBe("31");
    expect(await field(form, "amount").evaluate((input) => input === document.activeElement)).toBe(true);
    const requests = window.commands("update_bank_payment").map((params) => params.request as Record<string, unknown>);
    expect(requests).toEqual([expect.objectContaining({ chequeNo: "000301" }), expect.objectContaining({ ref: "INV-2" })]);
    expect(requests.filter((request) => "amount" in request)).toEqual([]);

    await page.keyboard.press("Tab");
    await expect.poll(() => payment()?.amount).toBe(31);
    expect(window.commands("update_bank_payment").at(-1)?.request).toMatchObject({ amount: 31 });
    expect(amountChanges()).toEqual([{ old: 2500, new: 31 }]);
  });

  it("keeps the row open when a save that would close it ends while the user types in it again; leaving it saves the text", async () => {
    const stored = await seed({ paymentType: "CHEQUE", pvNo: "6", chequeNo: "400", ref: "INV", amount: 2500 });
    const window = await openPayments();
    const { page } = window;
    const payment = () => storedPayments().find((record) => record.id === stored.id);

    await cell(row(page, stored.id), "ref").click();
    const form = editRow(page);
    await page.keyboard.press("End");
    await page.keyboard.type("-3", { delay: 50 });
    // Leaving the row saves it; the answer is held while the user clicks back in and types the amount.
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["update_bank_payment"], times: 1 });
    await page.getByRole("heading", { name: "Bank Payments", level: 1 }).click();
    await expect.poll(() => payment()?.ref).toBe("INV-3");
    await field(form, "amount").click();
    await page.keyboard.press("Control+a");
    await page.keyboard.type("31", { delay: 50 });
    answer();
    await toastShown(page, "Saved");
    expect(await form.count()).toBe(1);
    expect(await field(form, "amount").inputValue()).toBe("31");
    expect(await field(form, "amount").evaluate((input) => input === document.activeElement)).toBe(true);
    expect(payment()?.amount).toBe(2500);

    await page.getByRole("heading", { name: "Bank Payments", level: 1 }).click();
    await form.waitFor({ state: "detached" });
    expect(payment()?.amount).toBe(31);
    expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
      expect.objectContaining({ ref: "INV-3" }),
      { amount: 31 },
    ]);
  });

  it("does not send back the old value of a flag saved while a cheque number waited for its uniqueness check", async () => {
    const stored = await seed({ paymentType: "CHEQUE", pvNo: "7", chequeNo: "500", amount: 10 });
    const window = await openPayments();
    const { page } = window;
    const payment = () => storedPayments().find((record) => record.id === stored.id);

    await cell(row(page, stored.id), "chequeNo").click();
    const form = editRow(page);
    await field(form, "chequeNo").fill("501");
    // The check of the cheque number is answered only once the flag is saved.
    const checked = env.e2e.server.hooks.holdReplies({ commands: ["check_unique_value"], times: 1 });
    await cell(form, "pdcEntry").getByRole("checkbox").click();
    await expect.poll(() => payment()?.pdcEntry).toBe("Yes");
    await toastShown(page, "Saved");
    checked();
    await expect.poll(() => window.commands("check_unique_value").length).toBe(1);
    // Back to the reference, then out of the row: the row closes.
    await field(form, "ref").click();
    await page.getByRole("heading", { name: "Bank Payments", level: 1 }).click();
    await form.waitFor({ state: "detached" });
    expect(payment()).toMatchObject({ chequeNo: "000501", pdcEntry: "Yes" });
    // The flag's save carried the cheque number: nothing was left to send after the check.
    expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
      expect.objectContaining({ chequeNo: "000501", pdcEntry: "Yes", status: "COMPLETED" }),
    ]);
  });

  it.each<[string, (page: Page) => Promise<void>]>([
    ["a click outside the row", (page) => page.getByRole("heading", { name: "Bank Payments", level: 1 }).click()],
    [
      "a Tab to the next box, then a click outside the row",
      async (page) => {
        await page.keyboard.press("Tab");
        await page.getByRole("heading", { name: "Bank Payments", level: 1 }).click();
      },
    ],
  ])("closes a row whose ticked flag was saved, with nothing left to send, on %s", async (_name, leave) => {
    const stored = await seed({ paymentType: "CHEQUE", pvNo: "8", chequeNo: "600", amount: 10, narration: "Kept as typed" });
    const window = await openPayments();
    const { page } = window;

    await cell(row(page, stored.id), "ref").click();
    const form = editRow(page);
    await cell(form, "pdcEntry").getByRole("checkbox").click();
    await toastShown(page, "Saved");
    await leave(page);
    await form.waitFor({ state: "detached" });
    expect(await cell(row(page, stored.id), "pdcEntry").getByRole("checkbox").isChecked()).toBe(true);
    expect(storedPayments()[0]).toMatchObject({ pdcEntry: "Yes", status: "COMPLETED" });
    expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
      { pdcEntry: "Yes", status: "COMPLETED" },
    ]);
  });

  it("marks a cheque number already used in the year and saves nothing", async () => {
    await seed({ pvNo: "1", chequeNo: "000500", amount: 10 });
    const other = await seed({ pvNo: "2", chequeNo: "000600", amount: 20 });
    const window = await openPayments();
    const { page } = window;

    await cell(row(page, other.id), "chequeNo").click();
    const form = editRow(page);
    await field(form, "chequeNo").fill("500");
    await field(form, "chequeNo").press("Tab");
    await page.getByText("Cheque no. already exists").waitFor();
    expect(await field(form, "chequeNo").inputValue()).toBe("000500");
    const check = window.commands("check_unique_value").at(-1);
    expect(withoutClientId(check ?? {})).toEqual({
      entityType: "BANK_PAYMENT",
      field: "chequeNo",
      value: "000500",
      year: YEAR,
      excludeId: other.id,
    });

    await field(form, "chequeNo").press("Enter");
    await toastShown(page, "Some fields need attention");
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(storedPayments().find((payment) => payment.id === other.id)?.chequeNo).toBe("000600");
  });

  it("takes back a refused cell edit and shows the server's error", async () => {
    const stored = await seed({ pvNo: "3", amount: 30, status: "PENDING" });
    const { page } = await openPayments();
    env.e2e.server.hooks.failCommands("Database is locked", { commands: ["update_bank_payment"], times: 1 });

    const status = cell(row(page, stored.id), "status").locator("select");
    await status.selectOption("CANCELLED");
    await toastShown(page, "Database is locked");
    await expect.poll(() => status.inputValue()).toBe("PENDING");
    expect(storedPayments()[0].status).toBe("PENDING");
  });
});

describe("deleting", () => {
  it("deletes a row after the second click of its Delete item", async () => {
    const kept = await seed({ pvNo: "10", amount: 1 });
    const gone = await seed({ pvNo: "11", amount: 2 });
    const window = await openPayments();
    const { page } = window;

    await cell(row(page, gone.id), "actions").getByRole("button", { name: "Row actions" }).click();
    await page.getByRole("menuitem", { name: "Delete" }).click();
    await page.getByRole("menuitem", { name: "Confirm Delete?" }).waitFor();
    expect(window.commands("delete_bank_payment")).toEqual([]);
    await page.getByRole("menuitem", { name: "Confirm Delete?" }).click();
    await toastShown(page, "Bank payment deleted successfully");
    await row(page, gone.id).waitFor({ state: "detached" });
    expect(storedPayments().map((payment) => payment.id)).toEqual([kept.id]);
  });

  it("deletes the selected rows in one batch", async () => {
    const first = await seed({ pvNo: "20", amount: 1 });
    const second = await seed({ pvNo: "21", amount: 2 });
    const third = await seed({ pvNo: "22", amount: 3 });
    const window = await openPayments();
    const { page } = window;

    await deleteSelected(page, [first.id, third.id]);
    await toastShown(page, "2 bank payments deleted successfully");
    expect(window.commands("delete_bank_payments_batch").map(withoutClientId)).toEqual([
      { ids: expect.arrayContaining([first.id, third.id]) },
    ]);
    expect(storedPayments().map((payment) => payment.id)).toEqual([second.id]);
    await row(page, first.id).waitFor({ state: "detached" });
    expect(await page.locator("tbody tr[data-row-id]").count()).toBe(1);
  });
});

describe("two windows", () => {
  it("follow each other's creates, edits and deletes without a reload or a duplicate row", async () => {
    const left = await openPayments();
    const right = await openPayments();

    await left.page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(left.page);
    await field(form, "pvNo").fill("501");
    await field(form, "amount").fill("75");
    await field(form, "amount").press("Enter");
    await toastShown(left.page, "Created");
    const created = storedPayments()[0];

    await expect.poll(() => cell(row(right.page, created.id), "pvNo").textContent()).toBe("501");
    expect(await left.page.locator("tbody tr[data-row-id]").count()).toBe(1);
    expect(await right.page.locator("tbody tr[data-row-id]").count()).toBe(1);

    await cell(row(right.page, created.id), "ref").click();
    await field(editRow(right.page), "ref").fill("From the right");
    await field(editRow(right.page), "ref").press("Enter");
    await expect.poll(() => cell(row(left.page, created.id), "ref").textContent()).toBe("From the right");

    // A payment of another working year, created elsewhere, stays out of this year's table.
    await seed({ year: YEAR - 1, pvNo: "9" });
    await env.seeder.call("delete_bank_payment", { id: created.id });
    await row(left.page, created.id).waitFor({ state: "detached" });
    await row(right.page, created.id).waitFor({ state: "detached" });
    expect(await left.page.locator("tbody tr[data-row-id]").count()).toBe(0);
  });
});
