// Matching statement lines to entries in Chromium against the stand-in
// server: confirming the automatic matches of the preview, resolving a
// conflict by hand, the checks of a manual match, and taking a confirmation
// back from the activity panel, the global undo or the toast.

import type { Locator, Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { YEAR, YY, day, setUpReconciliationPage } from "./reconciliationPage.ts";
import { holdToast, toastShown } from "./toasts.ts";

const ADMIN = { name: "Mona Matcher", pin: "3141", role: "ADMIN" as const };
const { env, openReconciliation } = setUpReconciliationPage(ADMIN);

beforeEach(() => {
  const { data } = env.e2e.server.store;
  data.records.BANK_RECEIPT = [];
  data.records.BANK_DAILY_DEPOSIT = [];
  data.audit = [];
  data.redoStacks = {};
});

interface SeedLine {
  id: string;
  valueDate: string;
  description: string;
  debit?: number;
  credit?: number;
  chequeNo?: string;
}

/** Statement lines put into the server as an import would, and links made beforehand. */
function seedLines(lines: SeedLine[], links: { statementId: string; entityType: string; entityId: string }[] = []) {
  env.e2e.server.hooks.seedStatements({
    lines: lines.map((line) => ({
      ...line,
      date: day(line.valueDate),
      valueDate: day(line.valueDate),
      txnType: line.debit !== undefined ? "Debit" : "Credit",
    })),
    links,
  });
}

const createPayment = (request: Record<string, unknown>) =>
  env.seeder.call<{ id: string }>("create_bank_payment", { request: { year: YEAR, status: "PENDING", ...request } });
const createReceipt = (request: Record<string, unknown>) =>
  env.seeder.call<{ id: string }>("create_bank_receipt", { request: { year: YEAR, ...request } });

const storedLinks = () =>
  env.e2e.server.store.data.reconciliationLinks.map((link) => `${link.statementId}:${link.entityId}:${link.matchType}`).sort();

const statusOf = (page: Page, id: string) => page.locator(`tbody tr[data-row-id="${id}"] td[data-column-id="status"]`);
const dialogNamed = (page: Page, slot: string): Locator => page.locator(`[data-slot="${slot}"]`);

/** A cheque payment, a transfer receipt and two receipts the same transfer could settle. */
async function seedMatchable() {
  const payment = await createPayment({
    pvNo: "PV-1",
    pvDate: day("03-01"),
    chequeNo: "123",
    chequeDate: day("03-02"),
    favoredTo: "Gulf Logistics",
    amount: 1250,
  });
  const receipt = await createReceipt({ depDate: day("03-04"), party: "Sunrise Trading", ref: "INV-77", amount: 3000 });
  const first = await createReceipt({ depDate: day("03-05"), party: "Oasis One", ref: "ORD-5", amount: 500 });
  const second = await createReceipt({ depDate: day("03-06"), party: "Oasis Two", ref: "ORD-5", amount: 500 });
  seedLines([
    { id: "chq", valueDate: "03-03", description: "CHQ PAID 000123", debit: 1250, chequeNo: "000123" },
    { id: "tt", valueDate: "03-05", description: "TT IN REF INV-77 SUNRISE", credit: 3000 },
    { id: "ord", valueDate: "03-06", description: "TT IN ORD-5 OASIS", credit: 500 },
  ]);
  return { payment, receipt, first, second };
}

/** Opens the preview from the tool bar and waits for the server's proposals. */
async function openPreview(page: Page): Promise<Locator> {
  await page.getByRole("button", { name: "Auto-match preview" }).click();
  const dialog = dialogNamed(page, "reconciliation-preview");
  await dialog.getByTestId("auto-head").waitFor();
  return dialog;
}

async function confirmBothAutomatic(page: Page) {
  const dialog = await openPreview(page);
  await dialog.getByRole("button", { name: "Confirm (2)" }).click();
  await toastShown(page, "Reconciled 2 lines");
  await expect.poll(() => statusOf(page, "tt").textContent()).toBe("Done");
  await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Done");
}

describe("matching statement lines", () => {
  it("confirms two automatic matches, then resolves a conflict by hand", async () => {
    const { payment, receipt, first } = await seedMatchable();
    const { page, commands } = await openReconciliation();
    await expect.poll(() => statusOf(page, "ord").textContent()).toBe("Conflict");

    const dialog = await openPreview(page);
    expect(await dialog.getByTestId("auto-head").textContent()).toContain("2 auto2 selected · 0 unselected");
    expect(await dialog.getByTestId("conflict-head").textContent()).toBe("1 conflicts");
    expect(await dialog.locator('[data-auto-match="chq"]').textContent()).toContain(`03/03/${YY} · Chq → BP #1 Gulf Logistics`);
    expect(await dialog.locator('[data-auto-match="chq"] [data-compare="Chq"]').textContent()).toBe("Chq000123123 · 0-padded");
    const conflict = dialog.locator('[data-conflict="ord"]');
    expect(await conflict.textContent()).toContain("No single candidate — pick the right entry manually.");
    expect(await conflict.getByRole("button", { name: "Use this candidate" }).count()).toBe(0);

    await dialog.getByRole("button", { name: "Confirm (2)" }).click();
    await toastShown(page, "Reconciled 2 lines");
    await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Done");
    expect(await statusOf(page, "tt").textContent()).toBe("Done");
    expect(commands("confirm_reconciliation").map(({ matches }) => matches)).toEqual([
      [
        { statementId: "chq", entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "AUTO_CHEQUE" },
        { statementId: "tt", entityType: "BANK_RECEIPT", entityId: receipt.id, matchType: "AUTO_TRANSFER" },
      ],
    ]);

    // The conflict: opened from the preview again, its details first, then the manual match.
    const again = await openPreview(page);
    expect(await again.getByTestId("auto-head").textContent()).toContain("Nothing auto-matched.");
    await again.locator('[data-conflict="ord"]').getByRole("button", { name: "Details" }).click();
    const detail = dialogNamed(page, "entry-preview");
    await detail.getByText("Conflict · verify before confirming").waitFor();
    expect(await detail.textContent()).toContain("Preview — nothing written yet");
    await detail.getByRole("button", { name: "Choose different…" }).click();

    const manual = dialogNamed(page, "manual-match");
    await manual.getByText(`Match manually · 06/03/${YY} · 500.00`).waitFor();
    await manual.locator("tr[data-candidate]").first().waitFor();
    await manual.getByRole("textbox", { name: "Search entries" }).fill("oasis one");
    await expect.poll(() => manual.locator("tr[data-candidate]").count()).toBe(1);
    await manual.getByText("Oasis One").click();
    await manual.getByRole("button", { name: "Confirm match" }).click();
    await toastShown(page, "Manually reconciled");
    await expect.poll(() => statusOf(page, "ord").textContent()).toBe("Done");
    // The preview was read again after the manual match: nothing is left to resolve.
    await expect.poll(() => again.getByTestId("conflict-head").textContent()).toBe("0 conflictsNo conflicts.");
    expect(storedLinks()).toEqual(
      [`chq:${payment.id}:AUTO_CHEQUE`, `tt:${receipt.id}:AUTO_TRANSFER`, `ord:${first.id}:MANUAL`].sort(),
    );
  });

  it("blocks an entry reconciled elsewhere and confirms a warned one only once ticked", async () => {
    const linked = await createReceipt({ depDate: day("04-10"), party: "Taken Co", amount: 80 });
    const far = await createReceipt({ depDate: day("04-01"), party: "Far Co", amount: 68 });
    seedLines(
      [
        { id: "old", valueDate: "04-09", description: "TT IN TAKEN", credit: 80 },
        { id: "new", valueDate: "04-10", description: "TT IN UNKNOWN", credit: 80 },
      ],
      [{ statementId: "old", entityType: "BANK_RECEIPT", entityId: linked.id }],
    );
    const { page, commands } = await openReconciliation();
    await statusOf(page, "new").getByRole("button").click();
    const manual = dialogNamed(page, "manual-match");
    await manual.getByText("TT IN UNKNOWN — showing BR + BD only.").waitFor();
    await manual.getByText("Far Co").waitFor();
    expect(await manual.getByText("Taken Co").count()).toBe(0);
    const confirm = manual.getByRole("button", { name: "Confirm match" });

    await manual.getByRole("checkbox", { name: "Show reconciled" }).click();
    await manual.getByText("Taken Co").click();
    expect(await manual.getByTestId("match-blocked").textContent()).toBe(
      "This entry is already reconciled to another statement line.",
    );
    expect(await confirm.isDisabled()).toBe(true);

    await manual.getByText("Far Co").click();
    expect(await manual.getByTestId("match-warnings").textContent()).toContain(
      "⚠ Amount differs by +12.00 AED (over ±10 AED).⚠ Dates are 9 days apart (over 7 days).",
    );
    expect(await confirm.isDisabled()).toBe(true);
    await manual.getByRole("checkbox", { name: "I understand — confirm anyway" }).click();
    await confirm.click();
    await toastShown(page, "Manually reconciled");
    await expect.poll(() => statusOf(page, "new").textContent()).toBe("Done");
    expect(commands("confirm_reconciliation").map(({ matches }) => matches)).toEqual([
      [{ statementId: "new", entityType: "BANK_RECEIPT", entityId: far.id, matchType: "MANUAL" }],
    ]);
  });

  it("unlinks a confirmed batch from the activity panel, the global undo and the toast's Undo", async () => {
    await seedMatchable();
    const { page } = await openReconciliation();
    await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Pending");

    await confirmBothAutomatic(page);
    await page.getByRole("button", { name: "Activity Log" }).click();
    const card = page.locator('[data-slot="activity-batch"]').first();
    await expect.poll(() => card.textContent()).toContain("reconciled 2 entries");
    await card.getByRole("button", { name: "Undo All" }).click();
    await toastShown(page, "Batch undone (2 reverted)");
    await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Pending");
    expect(await statusOf(page, "tt").textContent()).toBe("Pending");
    expect(storedLinks()).toEqual([]);
    await page.keyboard.press("Escape");

    await confirmBothAutomatic(page);
    await page.keyboard.press("Control+z");
    await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Pending");
    expect(await statusOf(page, "tt").textContent()).toBe("Pending");
    expect(storedLinks()).toEqual([]);

    // The toast of this confirmation (not of an earlier one) is held on screen until its Undo is clicked.
    const reconciled = await holdToast(page, "Reconciled 2 lines");
    await confirmBothAutomatic(page);
    await (await reconciled()).getByRole("button", { name: "Undo" }).click();
    await toastShown(page, "Undone (2 lines)");
    await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Pending");
    expect(storedLinks()).toEqual([]);
  });

  it("gives the keyboard focus back to what opened each dialog when it closes", async () => {
    const { payment } = await seedMatchable();
    seedLines([], [{ statementId: "chq", entityType: "BANK_PAYMENT", entityId: payment.id }]);
    const { page } = await openReconciliation();
    await expect.poll(() => statusOf(page, "chq").textContent()).toBe("Done");
    const preview = dialogNamed(page, "reconciliation-preview");
    const detail = dialogNamed(page, "entry-preview");
    const manual = dialogNamed(page, "manual-match");
    const previewButton = () => page.getByRole("button", { name: "Auto-match preview" });
    /**
     * Opens a dialog from the focused element by keyboard, as Enter on a button does, and waits until the dialog
     * holds the focus: only then is it the one Escape closes (a loaded machine draws it a moment before).
     */
    const openFrom = async (opener: Locator, ready: Locator, dialog: Locator) => {
      await opener.focus();
      await page.keyboard.press("Enter");
      await ready.waitFor();
      await expect.poll(() => dialog.evaluate((element) => element.contains(document.activeElement))).toBe(true);
    };
    const closeBack = async (dialog: Locator, opener: Locator, name: string) => {
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await expect.poll(() => opener.evaluate((element) => element === document.activeElement), { message: name }).toBe(true);
    };

    const cases: [string, Locator, Locator, Locator][] = [
      ["the preview", previewButton(), preview, preview.getByTestId("auto-head")],
      [
        "a pending line's manual match",
        statusOf(page, "ord").getByRole("button"),
        manual,
        manual.locator("tr[data-candidate]").first(),
      ],
      ["a matched line's detail", statusOf(page, "chq").getByRole("button"), detail, detail.getByText("Gulf Logistics")],
    ];
    for (const [name, opener, dialog, ready] of cases) {
      await openFrom(opener, ready, dialog);
      await closeBack(dialog, opener, name);
    }

    // A detail opened inside the preview gives the focus back inside the preview.
    await openFrom(previewButton(), preview.getByTestId("auto-head"), preview);
    const matchButton = preview.locator('[data-auto-match="tt"]').getByRole("button").filter({ hasText: "TT IN REF INV-77" });
    await openFrom(matchButton, detail.getByText("Auto · ready to confirm"), detail);
    await closeBack(detail, matchButton, "a match's detail in the preview");
    await closeBack(preview, previewButton(), "the preview after a detail");
  });
});
