// Posting a payment's flags to the accounting package from the payments
// page, against the stand-in server's simulated package: the flag cells
// appear when posting is turned on, a post goes through the voucher preview,
// refusals leave the flag, a posting is taken back only after a question,
// and other windows see the flags change.

import type { Locator, Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { hintOf } from "./hints.ts";
import { YEAR, cell, row, setUpPaymentsPage } from "./paymentsPage.ts";
import { toastShown } from "./toasts.ts";

const { env, openPayments, seed } = setUpPaymentsPage();

const day = (monthDay: string) => `${YEAR}-${monthDay}T00:00:00.000Z`;

/** A cheque payment dated before its cheque date, already realised: all three flags can be posted in turn. */
const POST_DATED = {
  pvNo: "41",
  paymentType: "CHEQUE",
  pvDate: day("03-01"),
  chequeNo: "000123",
  chequeDate: day("04-10"),
  realizedDate: day("04-12"),
  favoredTo: "Al Waha Printing Press",
  description: "Rent",
  amount: 1500,
};

/** A TT payment: its bank entry can be posted at once. */
const TT = {
  pvNo: "42",
  paymentType: "TT",
  pvDate: day("03-02"),
  favoredTo: "Courier Charges",
  description: "Courier",
  amount: 80,
};

const FLAG_COLUMNS = { PDC_ENTRY: "pdcEntry", BANK_ENTRY: "bankEntry", BANK_RECO: "bankReconciled" } as const;
const FLAG_NAMES = { PDC_ENTRY: "PDC entry", BANK_ENTRY: "Bank entry", BANK_RECO: "Bank reconciliation" } as const;
type Flag = keyof typeof FLAG_COLUMNS;

const flagCell = (page: Page, id: unknown, flag: Flag) => cell(row(page, id), FLAG_COLUMNS[flag]);
const flagBox = (page: Page, id: unknown, flag: Flag) =>
  flagCell(page, id, flag).getByRole("checkbox", { name: FLAG_NAMES[flag] });
const flagButton = (page: Page, id: unknown, flag: Flag) =>
  flagCell(page, id, flag).getByRole("button", { name: new RegExp(`^${FLAG_NAMES[flag]}:`) });
/** The hint of the flag's box. */
const flagTip = (page: Page, id: unknown, flag: Flag) => hintOf(flagBox(page, id, flag));
const previewDialog = (page: Page) => page.getByRole("dialog").filter({ hasText: "to Tally" });

async function setPosting(enabled: boolean) {
  await env.seeder.call("save_tally_settings", { request: { enabled } });
}

/** The server's last attempts of a record, by flag kind. */
function attempts(id: unknown) {
  return env.e2e.server.store.data.tally.posts.filter((post) => post.entityId === id);
}

const storedFlag = (id: unknown, column: string) =>
  (env.e2e.server.store.data.records.BANK_PAYMENT ?? []).find((record) => record.id === id)?.[column];

async function openPreview(page: Page, id: unknown, flag: Flag): Promise<Locator> {
  await flagBox(page, id, flag).click();
  const dialog = previewDialog(page);
  await dialog.waitFor();
  return dialog;
}

/** A post-dated payment on a wide page whose PDC entry is posted: its record has a history. */
async function paymentWithPdcEntryPosted() {
  const payment = await seed(POST_DATED);
  const { page } = await openPayments();
  await page.setViewportSize({ width: 1920, height: 1000 });
  await (await openPreview(page, payment.id, "PDC_ENTRY")).getByRole("button", { name: "Confirm & post" }).click();
  await expect.poll(() => flagBox(page, payment.id, "PDC_ENTRY").isChecked()).toBe(true);
  return { page, payment };
}

beforeEach(async () => {
  env.e2e.server.hooks.tally.reset();
  await setPosting(true);
});

describe("turning posting on and off", () => {
  it("swaps the plain boxes for the flag cells in a window already open", async () => {
    await setPosting(false);
    const payment = await seed(TT);
    const { page } = await openPayments();
    await expect
      .poll(() => cell(row(page, payment.id), "bankEntry").getByRole("checkbox", { name: "bankEntry" }).count())
      .toBe(1);
    expect(await flagBox(page, payment.id, "BANK_ENTRY").count()).toBe(0);

    await setPosting(true);
    await flagBox(page, payment.id, "BANK_ENTRY").waitFor();
    expect(await flagTip(page, payment.id, "BANK_ENTRY")).toBe("Post to Tally");
    expect(await flagTip(page, payment.id, "PDC_ENTRY")).toBe(
      "Only a cheque payment dated before its cheque date needs a PDC entry",
    );
    expect(await flagBox(page, payment.id, "PDC_ENTRY").isDisabled()).toBe(true);
    expect(await flagTip(page, payment.id, "BANK_RECO")).toBe("Post the bank entry first");

    await setPosting(false);
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").count()).toBe(0);
  });

  it("turns on from the settings card, and the payments page of another window follows", async () => {
    await setPosting(false);
    const payment = await seed(TT);
    const payments = await openPayments();
    const settings = await openPayments();
    await settings.page.getByRole("link", { name: "Settings" }).click();
    await settings.page.waitForURL((url) => url.pathname === "/admin/settings");
    const enable = settings.page.getByLabel("Enable posting flags on bank payments and receipts");
    await enable.click();
    await settings.page.getByRole("button", { name: "Save Tally settings" }).click();

    await flagBox(payments.page, payment.id, "BANK_ENTRY").waitFor();
    expect(settings.commands("save_tally_settings").at(-1)?.request).toMatchObject({ enabled: true });
  });
});

describe("posting through the preview", () => {
  it("posts the PDC entry with an edited narration and ledger, then the bank entry and the reconciliation mark", async () => {
    const payment = await seed(POST_DATED);
    const { page, commands } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    expect(await flagTip(page, payment.id, "BANK_ENTRY")).toBe("Post the PDC entry first");

    // PDC entry, with the narration and the party ledger changed in the preview.
    const pdc = await openPreview(page, payment.id, "PDC_ENTRY");
    await pdc.getByText("Post PDC entry to Tally").waitFor();
    await pdc.getByRole("button", { name: "Edit Narration" }).click();
    await pdc.getByRole("textbox", { name: "Narration" }).fill("PDC rent for April");
    await pdc.getByRole("group", { name: "Narration" }).getByRole("button", { name: "Save" }).click();
    await pdc.getByRole("button", { name: "Edit line 1" }).click();
    await pdc.getByLabel("Ledger for line 1").fill("Courier Charges");
    await pdc.getByLabel("Ledger for line 1").press("Enter");
    await pdc.getByRole("button", { name: "Confirm & post" }).click();
    await previewDialog(page).waitFor({ state: "detached" });

    expect(commands("tally_post").at(-1)?.request).toEqual({
      entityType: "BANK_PAYMENT",
      entityId: payment.id,
      flagKind: "PDC_ENTRY",
      overrides: { narration: "PDC rent for April", lines: [{ index: 0, ledger: "Courier Charges", amount: 1500 }] },
    });
    const pdcPost = attempts(payment.id).find((post) => post.flagKind === "PDC_ENTRY");
    expect(pdcPost?.status).toBe("SUCCESS");
    expect(pdcPost?.requestXml).toContain("PDC rent for April");
    expect(pdcPost?.requestXml).toContain("Courier Charges");
    await toastShown(page, `Posted to Tally as voucher ${pdcPost?.voucherNumber}`);
    await expect.poll(() => flagBox(page, payment.id, "PDC_ENTRY").isChecked()).toBe(true);
    expect(await flagTip(page, payment.id, "PDC_ENTRY")).toBe("Uncheck to revert in Tally");

    // Bank entry, from the keyboard: Tab from the PDC cell's button reaches the bank entry box.
    await flagButton(page, payment.id, "PDC_ENTRY").focus();
    await page.keyboard.press("Tab");
    await expect
      .poll(() => flagBox(page, payment.id, "BANK_ENTRY").evaluate((box) => box === document.activeElement))
      .toBe(true);
    await page.keyboard.press("Space");
    const bank = previewDialog(page);
    await bank.getByText("Post bank entry to Tally").waitFor();
    await bank.getByRole("button", { name: "Confirm & post" }).focus();
    await page.keyboard.press("Enter");
    await previewDialog(page).waitFor({ state: "detached" });
    // The keyboard goes on where it was.
    await expect
      .poll(() => flagBox(page, payment.id, "BANK_ENTRY").evaluate((box) => box === document.activeElement))
      .toBe(true);
    const bankPost = attempts(payment.id).find((post) => post.flagKind === "BANK_ENTRY");
    await toastShown(page, `Posted to Tally as voucher ${bankPost?.voucherNumber}`);
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);

    // The reconciliation mark, from the cell's button.
    await flagButton(page, payment.id, "BANK_RECO").click();
    const reco = previewDialog(page);
    await reco.getByText("Post bank reconciliation to Tally").waitFor();
    await reco.getByRole("button", { name: "Confirm & post" }).click();
    await previewDialog(page).waitFor({ state: "detached" });
    await toastShown(page, `Posted to Tally as voucher ${bankPost?.voucherNumber}`);
    await expect.poll(() => flagBox(page, payment.id, "BANK_RECO").isChecked()).toBe(true);
    expect(storedFlag(payment.id, "bankReconciled")).toBe("Yes");
    expect(commands("tally_post").map((params) => (params.request as { flagKind: string }).flagKind)).toEqual([
      "PDC_ENTRY",
      "BANK_ENTRY",
      "BANK_RECO",
    ]);
  });

  it("lists the record's last attempt per flag in the preview", async () => {
    const { page, payment } = await paymentWithPdcEntryPosted();
    env.e2e.server.hooks.tally.failNextPost({ error: "Voucher date is before the books begin" });
    const bank = await openPreview(page, payment.id, "BANK_ENTRY");
    await bank.getByRole("button", { name: "Confirm & post" }).click();
    await bank.getByText("Voucher date is before the books begin").first().waitFor();

    const records = bank.getByTestId("history-record");
    await expect.poll(() => records.count()).toBe(2);
    const texts = await records.allInnerTexts();
    expect(texts[0]).toMatch(/PDC entry\s+SUCCESS\s+No\. \S+/);
    expect(texts[1]).toMatch(/bank entry\s+FAILED/i);
    expect(texts[1]).toContain("Voucher date is before the books begin");
    await bank.getByText("What VELK sent").first().waitFor();
  });
});

describe("copying the package's reply from the preview's history", () => {
  it("without the clipboard interface copies by the hidden text area inside the dialog, and says when nothing was copied", async () => {
    const { page, payment } = await paymentWithPdcEntryPosted();
    // The window's web view offers no clipboard interface; what each copy command takes is noted.
    await page.evaluate(() => {
      Object.defineProperty(Navigator.prototype, "clipboard", { get: () => undefined, configurable: true });
      const noted = ((window as unknown as { copied: string[] }).copied = [] as string[]);
      window.addEventListener(
        "copy",
        () => {
          const focused = document.activeElement;
          const selected =
            focused instanceof HTMLTextAreaElement ? focused.value.slice(focused.selectionStart, focused.selectionEnd) : "";
          noted.push(selected || String(document.getSelection() ?? ""));
        },
        true,
      );
    });
    const copied = () => page.evaluate(() => (window as unknown as { copied: string[] }).copied);

    const bank = await openPreview(page, payment.id, "BANK_ENTRY");
    await bank.getByRole("button", { name: "What Tally said · last attempt per flag" }).click();
    const record = bank.getByTestId("history-record").first();
    const reply = await record.locator("pre").first().textContent();
    expect(reply).toContain("<RESPONSE>");
    await record.getByRole("button", { name: "Copy" }).click();
    await record.getByRole("button", { name: "Copied" }).waitFor();
    expect(await copied()).toEqual([reply]);
    await expect.poll(() => record.getByRole("button", { name: "Copy" }).count()).toBe(1);

    // A copy command that does not run: the button says so.
    await page.evaluate(() => {
      document.execCommand = () => false;
    });
    await record.getByRole("button", { name: "Copy" }).click();
    await record.getByRole("button", { name: "Copy failed" }).waitFor();
    expect(await bank.isVisible()).toBe(true);
  });
});

describe("answers that leave the flag", () => {
  it("a refused post keeps the preview with the package's error, then leaves the flag unset with the error as its tooltip", async () => {
    const payment = await seed(TT);
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    env.e2e.server.hooks.tally.failNextPost({ error: "Ledger Courier Charges is closed" });
    const preview = await openPreview(page, payment.id, "BANK_ENTRY");
    await preview.getByRole("button", { name: "Confirm & post" }).click();
    await toastShown(page, "Ledger Courier Charges is closed");
    await preview.getByText("Ledger Courier Charges is closed").first().waitFor();
    await preview.getByRole("button", { name: "Cancel" }).click();
    await previewDialog(page).waitFor({ state: "detached" });

    expect(await flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(false);
    expect(await flagTip(page, payment.id, "BANK_ENTRY")).toBe("Ledger Courier Charges is closed");
    expect(storedFlag(payment.id, "bankEntry") ?? "").toBe("");
  });

  it("an unreachable package leaves the flag unset", async () => {
    const payment = await seed(TT);
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    const preview = await openPreview(page, payment.id, "BANK_ENTRY");
    env.e2e.server.hooks.tally.setUnreachable(true);
    await preview.getByRole("button", { name: "Confirm & post" }).click();
    await expect.poll(() => attempts(payment.id)[0]?.status).toBe("FAILED");
    const error = attempts(payment.id)[0]?.error ?? "";
    expect(error).toMatch(/\S/);
    await toastShown(page, error);
    await preview.getByText(error).first().waitFor();
    await preview.getByRole("button", { name: "Cancel" }).click();
    await previewDialog(page).waitFor({ state: "detached" });
    expect(await flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(false);
    expect(await flagTip(page, payment.id, "BANK_ENTRY")).toBe(error);
  });

  it("posting a set flag again answers that the package has the voucher, and the flag stays set", async () => {
    const payment = await seed(TT);
    const { page, commands } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    await (await openPreview(page, payment.id, "BANK_ENTRY")).getByRole("button", { name: "Confirm & post" }).click();
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);
    const voucher = attempts(payment.id)[0]?.voucherNumber;

    expect(await hintOf(flagButton(page, payment.id, "BANK_ENTRY"))).toBe("Re-check in Tally");
    await flagButton(page, payment.id, "BANK_ENTRY").click();
    await toastShown(page, `Tally already has voucher ${voucher}`);
    expect(commands("tally_preview_post")).toHaveLength(1);
    expect(await previewDialog(page).count()).toBe(0);
    expect(await flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);
  });
});

describe("taking a posting back", () => {
  it("asks first: cancelling keeps the flag, confirming removes the voucher and clears the flag", async () => {
    const payment = await seed(TT);
    const { page, commands } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    await (await openPreview(page, payment.id, "BANK_ENTRY")).getByRole("button", { name: "Confirm & post" }).click();
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);
    const posted = attempts(payment.id)[0];

    await flagBox(page, payment.id, "BANK_ENTRY").click();
    const confirm = page.getByRole("alertdialog");
    await confirm.getByText("Delete the bank entry from Tally?").waitFor();
    await confirm.getByText(`Voucher ${posted?.voucherNumber} ${posted?.voucherDate} · bank entry`).waitFor();
    await confirm.getByRole("button", { name: "Cancel" }).click();
    await confirm.waitFor({ state: "detached" });
    expect(commands("tally_revert_reconciliation")).toHaveLength(0);
    expect(await flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);

    await flagBox(page, payment.id, "BANK_ENTRY").click();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete from Tally" }).click();
    await toastShown(page, `Removed from Tally (voucher ${posted?.voucherNumber})`);
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(false);
    expect(storedFlag(payment.id, "bankEntry")).toBe("");
    expect(commands("tally_revert_reconciliation").at(-1)?.request).toMatchObject({ flagKind: "BANK_ENTRY", confirm: true });
  });

  it("only clears the flag of a voucher the package already had", async () => {
    const payment = await seed(TT);
    env.e2e.server.hooks.tally.matchVoucher({
      entityType: "BANK_PAYMENT",
      entityId: String(payment.id),
      voucherNumber: "M-77",
      voucherDate: `${YEAR}0302`,
    });
    const { page } = await openPayments();
    await page.setViewportSize({ width: 1920, height: 1000 });
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);

    await flagBox(page, payment.id, "BANK_ENTRY").click();
    const confirm = page.getByRole("alertdialog");
    await confirm.getByText("Clear bank entry in VELK?").waitFor();
    await confirm.getByRole("button", { name: "Clear in VELK" }).click();
    await toastShown(page, "VELK flag cleared; voucher stays in Tally");
    await expect.poll(() => flagBox(page, payment.id, "BANK_ENTRY").isChecked()).toBe(false);
  });
});

describe("another window", () => {
  it("sees a flag set and cleared live", async () => {
    const payment = await seed(TT);
    const first = await openPayments();
    const second = await openPayments();
    for (const { page } of [first, second]) await page.setViewportSize({ width: 1920, height: 1000 });
    await flagBox(second.page, payment.id, "BANK_ENTRY").waitFor();

    await (await openPreview(first.page, payment.id, "BANK_ENTRY")).getByRole("button", { name: "Confirm & post" }).click();
    await expect.poll(() => flagBox(second.page, payment.id, "BANK_ENTRY").isChecked()).toBe(true);
    expect(await flagTip(second.page, payment.id, "BANK_RECO")).toBe("Add the realized date first");

    await flagBox(first.page, payment.id, "BANK_ENTRY").click();
    await first.page.getByRole("alertdialog").getByRole("button", { name: "Delete from Tally" }).click();
    await expect.poll(() => flagBox(second.page, payment.id, "BANK_ENTRY").isChecked()).toBe(false);
  });
});
