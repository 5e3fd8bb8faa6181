// Page settings and record histories on the bank payments page in Chromium
// against the stand-in server: document rules changed in the settings and
// followed by the row form, a save that writes only what its window changed
// over another window's, a switch flipped while a slow save runs kept in the
// open dialog while the other switch follows another admin's save, a cell's
// history with an undo, and a record's history with an undo and a redo.

import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { ADMIN, addRow, cell, field, row, setUpPaymentsPage } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed, storedPayments } = setUpPaymentsPage();

beforeEach(() => {
  const data = env.e2e.server.store.data;
  data.documentConfigs = [
    // Another type's rule, which saving the page's settings must leave as it is.
    { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "", isRequired: false, requiredFor: "CASH" },
  ];
  delete data.pageConfigs["bank-payments"];
  delete data.appSettings["requiredFields:BANK_PAYMENT"];
});

const settingsDialog = (page: Page) => page.getByRole("dialog", { name: "Page Settings" });
const switchNamed = (page: Page, name: string) => settingsDialog(page).getByRole("switch", { name });

async function openSettings(page: Page) {
  await page.getByRole("button", { name: "Settings", exact: true }).click();
  const dialog = settingsDialog(page);
  await dialog.getByRole("button", { name: "Save Settings" }).waitFor();
  await expect.poll(() => dialog.getByRole("button", { name: "Save Settings" }).isEnabled()).toBe(true);
  return dialog;
}

async function saveSettings(page: Page) {
  await settingsDialog(page).getByRole("button", { name: "Save Settings" }).click();
  await toastShown(page, "Settings saved successfully");
  await settingsDialog(page).waitFor({ state: "detached" });
}

async function reloadPayments(page: Page) {
  await page.reload();
  await page.getByRole("button", { name: "Add Record" }).waitFor();
}

describe("page settings", () => {
  it("make the payment voucher mandatory, and the row form refuses a payment without one until saving without it is allowed", async () => {
    await seed({ paymentType: "CHEQUE", pvNo: "77", pvDate: "2025-03-07T00:00:00.000Z", favoredTo: "Gulf Logistics" });
    const { page } = await openPayments();
    const dialog = await openSettings(page);
    expect(await switchNamed(page, "Allow saving without uploading all required documents").getAttribute("data-state")).toBe(
      "unchecked",
    );
    await dialog.getByRole("checkbox", { name: "PAYMENT VOUCHER" }).click();
    await switchNamed(page, "All selected documents are mandatory").click();
    // The naming format with its preview from the first payment.
    await dialog.getByRole("button", { name: /^PAYMENT VOUCHER/ }).click();
    const format = dialog.getByRole("textbox", { name: "Naming format for PAYMENT VOUCHER" });
    await format.fill("PV_");
    await format.press("End");
    await dialog.getByRole("button", { name: "PV No", exact: true }).click();
    await expect.poll(() => format.inputValue()).toBe("PV_{pvNo}");
    await expect.poll(() => dialog.locator('[data-slot="format-preview"]').textContent()).toBe("PV_77.pdf");
    await saveSettings(page);

    expect(env.e2e.server.store.data.documentConfigs).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "", isRequired: true, requiredFor: "CASH" },
      {
        mainType: "BANK_PAYMENT",
        documentType: "PAYMENT_VOUCHER",
        namingFormat: "PV_{pvNo}",
        isRequired: true,
        requiredFor: null,
      },
    ]);
    expect(env.e2e.server.store.data.pageConfigs["bank-payments"]).toEqual({
      allowSavingWithoutDocs: false,
      slNoConfig: { restartEveryYear: true },
    });

    await reloadPayments(page);
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "ref").fill("R-1");
    await field(form, "ref").press("Enter");
    await toastShown(page, "Missing required documents: PAYMENT VOUCHER");
    expect(storedPayments()).toHaveLength(1);
    // The typed row is given up on purpose.
    await field(form, "ref").press("Escape");
    await page.getByRole("alertdialog", { name: "Unsaved Changes" }).getByRole("button", { name: "Discard" }).click();
    await form.waitFor({ state: "detached" });

    await openSettings(page);
    await switchNamed(page, "Allow saving without uploading all required documents").click();
    await saveSettings(page);
    await reloadPayments(page);
    await page.getByRole("button", { name: "Add Record" }).click();
    await field(addRow(page), "ref").fill("R-2");
    await field(addRow(page), "ref").press("Enter");
    await toastShown(page, "Created");
    expect(storedPayments().map((payment) => payment.ref)).toContain("R-2");
  });

  it("are followed by the page at once: a payment without the mandatory voucher is refused right after the save", async () => {
    const { page } = await openPayments();
    const dialog = await openSettings(page);
    await dialog.getByRole("checkbox", { name: "PAYMENT VOUCHER" }).click();
    await switchNamed(page, "All selected documents are mandatory").click();
    expect(await switchNamed(page, "Allow saving without uploading all required documents").getAttribute("data-state")).toBe(
      "unchecked",
    );
    await saveSettings(page);

    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("501");
    await field(form, "pvNo").press("Enter");
    await toastShown(page, "Missing required documents: PAYMENT VOUCHER");
    expect(storedPayments()).toEqual([]);
  });

  it("saved in another window reach the open page: its row form refuses a payment without the voucher made mandatory there", async () => {
    const seeded = await seed({ paymentType: "CHEQUE", pvNo: "77", favoredTo: "Gulf Logistics" });
    const { page } = await openPayments();
    const other = (await openPayments()).page;
    const dialog = await openSettings(other);
    await dialog.getByRole("checkbox", { name: "PAYMENT VOUCHER" }).click();
    await switchNamed(other, "All selected documents are mandatory").click();
    await saveSettings(other);

    // The page has read the new rule once the payment shown is marked as lacking its voucher.
    await expect.poll(() => cell(row(page, seeded.id), "docs").getAttribute("data-empty")).toBe("");
    await page.getByRole("button", { name: "Add Record" }).click();
    const form = addRow(page);
    await field(form, "pvNo").fill("502");
    await field(form, "pvNo").press("Enter");
    await toastShown(page, "Missing required documents: PAYMENT VOUCHER");
    expect(storedPayments()).toHaveLength(1);
  });

  it.each([
    [800, 600],
    [1600, 1000],
  ])(
    "scroll their sections between the title and the buttons at %ix%i: the last one comes into view above them",
    async (width, height) => {
      const { page } = await openPayments();
      await page.setViewportSize({ width: 1600, height: 1200 });
      const dialog = await openSettings(page);
      // Every requirable field switched on: the last section grows by a box each.
      for (const name of ["Cheque No", "Cheque Date", "PV No", "PV Date"]) await switchNamed(page, name).click();
      await page.setViewportSize({ width, height });
      const last = dialog.getByRole("checkbox").last();
      await last.scrollIntoViewIfNeeded();
      const save = dialog.getByRole("button", { name: "Save Settings" });
      const [lastBox, saveBox, dialogBox] = [await last.boundingBox(), await save.boundingBox(), await dialog.boundingBox()];
      expect(lastBox!.y + lastBox!.height).toBeLessThanOrEqual(saveBox!.y);
      expect(dialogBox!.y).toBeGreaterThanOrEqual(0);
      expect(dialogBox!.y + dialogBox!.height).toBeLessThanOrEqual(height);
      // The first section is brought back the same way, and the buttons answer where they stand.
      const first = dialog.getByRole("checkbox").first();
      await first.scrollIntoViewIfNeeded();
      expect((await first.boundingBox())!.y).toBeGreaterThanOrEqual(dialogBox!.y);
      await last.click();
      await save.click();
      await toastShown(page, "Settings saved successfully");
    },
  );

  it("asks before a navigation shortcut drops changed settings, and leaves once they are given up", async () => {
    const { page } = await openPayments();
    const dialog = await openSettings(page);
    const voucher = dialog.getByRole("checkbox", { name: "PAYMENT VOUCHER" });
    await voucher.click();
    const question = page.getByRole("alertdialog", { name: "Discard changes?" });
    const start = page.url();
    await page.keyboard.press("Alt+KeyH");
    await question.waitFor();
    await question.getByRole("button", { name: "Keep editing" }).click();
    await question.waitFor({ state: "detached" });
    expect(page.url()).toBe(start);
    expect(await voucher.getAttribute("data-state")).toBe("checked");

    await voucher.focus();
    await page.keyboard.press("Alt+KeyH");
    await question.getByRole("button", { name: "Discard" }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard");
    await dialog.waitFor({ state: "detached" });
    expect(env.e2e.server.store.data.documentConfigs.map((config) => config.documentType)).toEqual(["INVOICE"]);
  });

  it("keep their controls off until read, write only what this window changed over what another saved meanwhile, keep a switch flipped during a slow save, and show the other as another admin saves it", async () => {
    env.e2e.server.store.data.pageConfigs["bank-payments"] = {
      allowSavingWithoutDocs: true,
      slNoConfig: { restartEveryYear: true },
    };
    const { page } = await openPayments();
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["get_page_config"] });
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    const restart = switchNamed(page, "Restart Serial Number Every Year");
    await restart.waitFor();
    expect(await restart.evaluate((element) => element.matches(":disabled"))).toBe(true);
    answer();
    await expect.poll(() => restart.evaluate((element) => element.matches(":disabled"))).toBe(false);

    // Another window saves mandatory documents, no saving without them and a required field.
    await env.seeder.call("save_document_config", {
      mainType: "BANK_PAYMENT",
      documentType: "INVOICE",
      request: { namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: "CASH" },
    });
    await env.seeder.call("save_page_config", {
      tableId: "bank-payments",
      request: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } },
    });
    await env.seeder.call("save_app_setting", {
      key: "requiredFields:BANK_PAYMENT",
      request: { value: '{"pvNo":["CHEQUE"]}' },
    });

    await restart.click();
    await saveSettings(page);
    const data = env.e2e.server.store.data;
    expect(data.pageConfigs["bank-payments"]).toEqual({
      allowSavingWithoutDocs: false,
      slNoConfig: { restartEveryYear: false },
    });
    expect(data.documentConfigs).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: "CASH" },
    ]);
    expect(data.appSettings["requiredFields:BANK_PAYMENT"]).toBe('{"pvNo":["CHEQUE"]}');

    // A switch flipped while a slow save runs stays, unsaved, in the dialog, which the save leaves open.
    const allow = switchNamed(page, "Allow saving without uploading all required documents");
    const answerSave = env.e2e.server.hooks.holdReplies({ commands: ["save_page_config"], times: 1 });
    const dialog = await openSettings(page);
    await restart.click();
    await dialog.getByRole("button", { name: "Save Settings" }).click();
    await dialog.getByRole("button", { name: "Saving..." }).waitFor();
    await allow.click();
    answerSave();
    await toastShown(page, "Settings saved successfully");
    expect(data.pageConfigs["bank-payments"]).toEqual({
      allowSavingWithoutDocs: false,
      slNoConfig: { restartEveryYear: true },
    });
    await expect.poll(() => dialog.getByRole("button", { name: "Save Settings" }).isEnabled()).toBe(true);
    expect(await allow.getAttribute("data-state")).toBe("checked");

    // With that switch changed here, the other still shows what another admin saves.
    await env.seeder.call("save_page_config", {
      tableId: "bank-payments",
      request: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: false } },
    });
    await expect.poll(() => restart.getAttribute("data-state")).toBe("unchecked");
    expect(await allow.getAttribute("data-state")).toBe("checked");
    await saveSettings(page);
    expect(data.pageConfigs["bank-payments"]).toEqual({
      allowSavingWithoutDocs: true,
      slNoConfig: { restartEveryYear: false },
    });
  });

  it("shows why the settings could not be read and offers no save", async () => {
    env.e2e.server.store.data.appSettings["requiredFields:BANK_PAYMENT"] = "{not json";
    const { page, commands } = await openPayments();
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    await settingsDialog(page).getByRole("alert").waitFor();
    expect(await settingsDialog(page).getByRole("button", { name: "Save Settings" }).count()).toBe(0);
    await settingsDialog(page).getByRole("button", { name: "Cancel" }).click();
    expect(commands("save_app_setting")).toEqual([]);
  });
});

describe("histories", () => {
  it("show a cell's changes on hover with an undo, and a record's whole history with an undo and a redo", async () => {
    const payment = await seed({ paymentType: "CASH", favoredTo: "Gulf Logistics", description: "Freight", amount: 10 });
    await env.seeder.call("update_bank_payment", { id: payment.id, request: { description: "Office rent" } });
    const { page } = await openPayments();
    const description = cell(row(page, payment.id), "description");
    await description.locator("[data-history]").waitFor();
    await description.hover();
    const popover = page.locator('[data-slot="field-history"]');
    await popover.getByText("History: description").waitFor();
    expect(await popover.locator('[data-slot="history-old"]').first().textContent()).toBe("Freight");
    expect(await popover.locator('[data-slot="history-new"]').first().textContent()).toBe("Office rent");
    // A cell without changes has no mark.
    expect(await cell(row(page, payment.id), "ref").locator("[data-history]").count()).toBe(0);

    await popover.getByRole("button", { name: "Undo last change" }).click();
    await toastShown(page, "Action undone");
    await expect.poll(() => storedPayments()[0].description).toBe("Freight");
    await expect.poll(() => description.textContent()).toBe("Freight");
    // The click stayed in the popover: no row form opened behind it.
    expect(await page.locator("tr[data-row-form]").count()).toBe(0);

    await page.mouse.move(0, 0);
    await row(page, payment.id).getByRole("button", { name: "Row actions" }).click();
    await page.getByRole("menuitem", { name: "View History" }).click();
    const dialog = page.getByRole("dialog", { name: "History for Gulf Logistics" });
    const entries = dialog.locator('[data-slot="record-history-entry"]');
    await expect.poll(() => entries.count()).toBe(3);
    expect(await entries.nth(0).textContent()).toContain("Undone");
    expect(await entries.nth(1).textContent()).toContain("Updated");
    expect(await entries.nth(1).textContent()).toContain("Description:");
    expect(await entries.nth(2).textContent()).toContain("Initial record created.");
    expect(await entries.nth(2).textContent()).toContain(ADMIN.name);

    await dialog.getByRole("button", { name: "Redo" }).click();
    await toastShown(page, "Action redone");
    await expect.poll(() => storedPayments()[0].description).toBe("Office rent");
    await expect.poll(() => entries.count()).toBe(4);
    expect(await entries.nth(0).textContent()).toContain("Redone");

    await dialog.getByRole("button", { name: "Undo" }).click();
    await toastShown(page, "Action undone");
    await expect.poll(() => storedPayments()[0].description).toBe("Freight");
  });
});
