// The delayed save of the payments row form in Chromium against the stand-in
// server, with a bookkeeper typing at a human pace: leaving the payee for the
// description and typing there for longer than the delay sends nothing until
// the description is left too; then the whole text is saved (and learned as
// the payee's remembered description), or Escape and Discard leave the record
// as it was.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { cell, editRow, row, setUpPaymentsPage, type PaymentsWindow } from "./paymentsPage.ts";
import { DELAYED_SAVE_MS } from "../components/records/form/useDelayedSave.ts";
import { toastsShown } from "./toasts.ts";

const { openPayments, seed, storedPayments } = setUpPaymentsPage();

const TEXT = "Catering for staff event";
/** A key every 300 ms: the text takes over 7 s, longer than the delay. */
const KEY_DELAY_MS = 300;

const storedDescription = (id: unknown) => storedPayments().find((payment) => payment.id === id)?.description;
const linkedMemories = (window: PaymentsWindow) =>
  window.commands("record_field_memory").filter((params) => (params.request as { linkedColumnId?: string }).linkedColumnId);

/** Ends the typing: leave the row for the page's title, or Escape and Discard. */
const ENDINGS: [string, (page: Page) => Promise<void>, string][] = [
  [
    "leaving the row saves the whole text once the delay is over",
    (page) => page.getByRole("heading", { name: "Bank Payments" }).click(),
    TEXT,
  ],
  [
    "Escape and Discard keep the record as it was",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.getByRole("alertdialog", { name: "Unsaved Changes" }).getByRole("button", { name: "Discard" }).click();
    },
    "Office rent",
  ],
];

describe("typing the description after leaving the payee", () => {
  it.each(ENDINGS)("sends nothing while the keys come; %s", async (_name, end, expected) => {
    const stored = await seed({
      paymentType: "TT",
      pvNo: "7",
      favoredTo: "Gulf Traders",
      description: "Office rent",
      amount: 70,
    });
    const window = await openPayments();
    const { page } = window;
    await cell(row(page, stored.id), "favoredTo").click();
    const form = editRow(page);
    const description = cell(form, "description").getByRole("combobox");
    await cell(form, "favoredTo").getByRole("combobox").press("Tab");
    // The field opens its list of remembered descriptions: what is typed replaces the text.
    await expect.poll(() => description.evaluate((input) => input === document.activeElement)).toBe(true);
    const started = Date.now();
    await page.keyboard.type(TEXT, { delay: KEY_DELAY_MS });
    expect(Date.now() - started).toBeGreaterThan(DELAYED_SAVE_MS);
    expect(await description.inputValue()).toBe(TEXT);
    expect(window.commands("update_bank_payment")).toEqual([]);
    expect(await toastsShown(page, "Saved")).toEqual([]);

    await end(page);
    await form.waitFor({ state: "detached", timeout: DELAYED_SAVE_MS * 3 });
    await expect.poll(() => cell(row(page, stored.id), "description").textContent()).toBe(expected);
    expect(storedDescription(stored.id)).toBe(expected);
    expect(await cell(row(page, stored.id), "narration").textContent()).toContain(expected);
    if (expected === TEXT) {
      expect(window.commands("update_bank_payment").map((params) => params.request)).toEqual([
        // The narration the save builds (the record had none) has the whole text too.
        { description: TEXT, narration: `TT Issued to Gulf Traders for ${TEXT} AED 70.00` },
      ]);
      await expect
        .poll(() => linkedMemories(window).map((params) => params.request))
        .toEqual([
          {
            tableId: "bank-payments",
            columnId: "description",
            value: TEXT,
            linkedColumnId: "favoredTo",
            linkedValue: "Gulf Traders",
          },
        ]);
    } else {
      expect(window.commands("update_bank_payment")).toEqual([]);
      expect(linkedMemories(window)).toEqual([]);
    }
  });
});
