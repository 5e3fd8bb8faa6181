// Checking the receipts page's unchecked receipts against the receipt
// vouchers already in the simulated accounting package: the button follows
// the posting switch, the dialog shows the server's matches, a keyboard-made
// choice is confirmed once, and the page's rows change in place without a
// reload.

import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { YEAR, cell, row } from "./paymentsPage.ts";
import { setUpReceiptsPage } from "./receiptsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPage, seed, stored } = setUpReceiptsPage();
const day = (monthDay: string) => `${YEAR}-${monthDay}T00:00:00.000Z`;
const packageDay = (monthDay: string) => `${YEAR}${monthDay.replace("-", "")}`;

const RECEIPTS = [
  { slNo: "1", paymentType: "CHEQUE", chequeNo: "000123", amount: 4300, realizationDate: day("04-03") },
  { slNo: "2", paymentType: "TT", ref: "TT/889", amount: 1500, realizationDate: day("04-05") },
  { slNo: "3", paymentType: "CHEQUE", amount: 999.5, realizationDate: day("04-07") },
];

const VOUCHERS = [
  {
    voucherNumber: "R-11",
    voucherDate: packageDay("04-03"),
    amount: 4300,
    party: "Sunrise Hypermarket",
    bank: "Emirates NBD Current A/c",
    narration: "Being CHQ NO. 123 received against INV-77",
    billNos: ["INV-77"],
  },
  { voucherNumber: "R-12", voucherDate: packageDay("04-10"), amount: 1500, party: "Jebel Ali Traders", reference: "TT/889" },
  { voucherNumber: "R-13", voucherDate: packageDay("04-08"), amount: 999.5, party: "Al Noor Stores" },
];

beforeEach(async () => {
  await env.seeder.call("save_tally_settings", { request: { enabled: true } });
});

async function seedReceipts(): Promise<string[]> {
  const ids: string[] = [];
  for (const receipt of RECEIPTS) ids.push(String((await seed(receipt)).id));
  return ids;
}

const checkButton = (page: Page) => page.getByRole("button", { name: "Check with Tally" });
const checkDialog = (page: Page) => page.getByRole("dialog").filter({ hasText: "Check with Tally · Bank Receipts" });
const bankEntryBox = (page: Page, id: string) => cell(row(page, id), "bankEntry").getByRole("checkbox", { name: "Bank entry" });

describe("the Check with Tally button", () => {
  it("is shown only while posting is on", async () => {
    await env.seeder.call("save_tally_settings", { request: { enabled: false } });
    const { page } = await openPage();
    await page.getByRole("heading", { name: "Bank Receipts" }).waitFor();
    expect(await checkButton(page).count()).toBe(0);

    await env.seeder.call("save_tally_settings", { request: { enabled: true } });
    await checkButton(page).waitFor();
    expect(await checkButton(page).isEnabled()).toBe(true);
    await checkButton(page).hover();
    await page.getByRole("tooltip").filter({ hasText: "Match existing Tally vouchers to receipts" }).waitFor();
  });
});

describe("checking the receipts", () => {
  it("applies a keyboard-made choice once; one match applied, one skipped, and the rows change in place", async () => {
    const [first, second, third] = await seedReceipts();
    for (const voucher of VOUCHERS) env.e2e.server.hooks.tally.addReceiptVoucher(voucher);
    const { page, commands } = await openPage();
    const count = (command: string) => commands(command).length;

    await checkButton(page).click();
    const dialog = checkDialog(page);
    await dialog.getByTestId("matched-table").waitFor();
    await dialog.getByText("Matched (3)").waitFor();
    expect(await dialog.getByTestId("match-footer").textContent()).toBe("3 of 3 matched receipts selected · AED 6799.50");
    const firstRow = dialog.locator(`tr[data-receipt-id="${first}"]`);
    expect(await firstRow.locator("[data-tier]").textContent()).toBe("Cheque");
    expect(await firstRow.getByText("Narration cheque").locator("..").textContent()).toBe("Narration cheque 123");
    expect(await firstRow.locator('[data-field="party"]').textContent()).toBe("Party — → Sunrise Hypermarket");
    expect(await dialog.locator(`tr[data-receipt-id="${third}"] [data-tier]`).textContent()).toBe("Amount + date");

    // Leave the third out, from the keyboard.
    await dialog.getByRole("checkbox", { name: "Select receipt 3" }).focus();
    await page.keyboard.press("Space");
    expect(await dialog.getByTestId("match-footer").textContent()).toBe("2 of 3 matched receipts selected · AED 5800.00");

    // Meanwhile someone else changes the second receipt: the server skips it.
    await env.seeder.call("update_bank_receipt", { id: second, request: { remarks: "Called the customer" } });
    const answer = env.e2e.server.hooks.holdReplies({ commands: ["confirm_tally_match"], times: 1 });
    const confirm = dialog.getByRole("button", { name: "Confirm (2)" });
    await confirm.focus();
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Escape");
    expect(await confirm.isDisabled()).toBe(true);
    expect(await dialog.isVisible()).toBe(true);
    answer();

    const outcome = await toastShown(page, "Applied 1 · skipped 1 · failed 0");
    expect(`${outcome.title} ${outcome.description}`).toContain("Receipt #2 changed since the check; run the check again");
    await dialog.waitFor({ state: "detached" });
    expect(count("confirm_tally_match")).toBe(1);

    await expect.poll(() => bankEntryBox(page, first).isChecked()).toBe(true);
    expect(await cell(row(page, first), "party").textContent()).toBe("Sunrise Hypermarket");
    expect(await cell(row(page, first), "billNo").textContent()).toBe("INV-77");
    expect(await bankEntryBox(page, second).isChecked()).toBe(false);
    expect(await bankEntryBox(page, third).isChecked()).toBe(false);
    expect(count("get_bank_receipts")).toBe(1);
    const storedFlag = (id: string) => stored().find((record) => record.id === id)?.bankEntry;
    expect([first, second, third].map((id) => storedFlag(id) ?? "")).toEqual(["Yes", "", ""]);

    // The applied receipt counts as checked at the next check; the click waits for the outcome's toast over the button to go.
    await checkButton(page).click();
    await checkDialog(page).getByText("Skipped (1)").waitFor();
    await checkDialog(page)
      .getByRole("tab", { name: /Skipped/ })
      .click();
    await checkDialog(page).getByTestId("skipped-table").getByText("Bank entry already checked").waitFor();
  });

  it("closes with the server's error when the package cannot be reached", async () => {
    await seedReceipts();
    env.e2e.server.hooks.tally.setUnreachable(true);
    try {
      const { page } = await openPage();
      await checkButton(page).click();
      await toastShown(page, "Could not check receipts with Tally");
      await checkDialog(page).waitFor({ state: "detached" });
    } finally {
      env.e2e.server.hooks.tally.setUnreachable(false);
    }
  });
});
