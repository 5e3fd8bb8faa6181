// The bank reconciliation page in Chromium against the stand-in server:
// browsing the statement lines by month and status, the missing dates
// report, and changes made by another client (an import, a link) shown live.

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { YEAR, YY, day, setUpReconciliationPage } from "./reconciliationPage.ts";

const ADMIN = { name: "Rita Reconciler", pin: "2718", role: "ADMIN" as const };
const { env, openReconciliation: openWindow } = setUpReconciliationPage(ADMIN);
const openReconciliation = async (): Promise<Page> => (await openWindow()).page;

interface SeedLine {
  id: string;
  valueDate: string;
  description: string;
  debit?: number;
  credit?: number;
  chequeNo?: string;
}

/** Puts one imported statement file into the server, as another client's import would, through the test hook. */
async function seedStatement(sourceFile: string, periodFrom: string, periodTo: string, lines: SeedLine[]) {
  const response = await fetch(`${env.e2e.server.url}/__test/statements`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      sourceFile,
      periodFrom: day(periodFrom),
      periodTo: day(periodTo),
      lines: lines.map((line) => ({
        ...line,
        date: day(line.valueDate),
        valueDate: day(line.valueDate),
        txnType: line.debit !== undefined ? "Debit" : "Credit",
      })),
    }),
  });
  expect(response.status).toBe(200);
  return (await response.json()) as { importBatchId: string };
}

const lineRow = (page: Page, id: string) => page.locator(`tbody tr[data-row-id="${id}"]`);
const shownIds = (page: Page) =>
  page.locator("tbody tr[data-row-id]").evaluateAll((rows) => rows.map((row) => row.getAttribute("data-row-id")));
const pill = (page: Page, status: string) => page.locator(`[data-pill="${status}"]`);
const footer = (page: Page) => page.getByTestId("lines-footer");

/** January in two files with a gap between them, and one line in February. */
async function seedTwoMonths() {
  await seedStatement("jan-a.xlsx", "01-01", "01-10", [
    { id: "j2", valueDate: "01-02", description: "TRANSFER FROM ACME", credit: 1500 },
    { id: "j5", valueDate: "01-05", description: "BANK CHARGES", debit: 25 },
    { id: "j8", valueDate: "01-08", description: "CHQ 4411", debit: 980.5, chequeNo: "4411" },
  ]);
  await seedStatement("jan-b.xlsx", "01-15", "01-31", [
    { id: "j16", valueDate: "01-16", description: "CASH DEPOSIT BRANCH", credit: 300 },
    { id: "j20", valueDate: "01-20", description: "TRANSFER FROM ZENITH", credit: 77.1 },
  ]);
  await seedStatement("feb.xlsx", "02-01", "02-28", [{ id: "f3", valueDate: "02-03", description: "RENT", debit: 4000 }]);
}

describe("browsing the statement lines", () => {
  it("shows the lines newest first with month dividers, the gap between the files and the statuses", async () => {
    await seedTwoMonths();
    const page = await openReconciliation();
    await expect.poll(() => shownIds(page)).toEqual(["f3", "j20", "j16", "j8", "j5", "j2"]);
    const body = page.locator("tbody");
    await expect.poll(() => body.locator("tr[data-divider]").allTextContents()).toEqual([`— Feb ${YEAR} —`, `— Jan ${YEAR} —`]);
    await expect
      .poll(() => body.locator("tr[data-gap]").allTextContents())
      .toEqual([`⋯ 11/01/${YY} → 14/01/${YY} (4 days) · 4 days missing ⋯`]);
    expect(await body.locator("tr[data-gap] td").getAttribute("title")).toBe(
      `Missing: 11 Jan ${YEAR}, 12 Jan ${YEAR}, 13 Jan ${YEAR}, 14 Jan ${YEAR}`,
    );
    // The server calls the charge and the cash deposit ignorable; the rest wait for a match.
    await expect.poll(() => pill(page, "charge").textContent()).toBe("Charge 1");
    expect(await pill(page, "cash").textContent()).toBe("Cash deposit 1");
    expect(await pill(page, "pending").textContent()).toBe("Pending 4");
    expect(await lineRow(page, "j5").locator('td[data-column-id="status"]').textContent()).toBe("Charge");
    expect(await lineRow(page, "j8").locator('td[data-column-id="debit"]').textContent()).toBe("980.50");
    expect(await lineRow(page, "j8").locator('td[data-column-id="valueDate"]').textContent()).toBe(`08/01/${YY}`);
    await expect.poll(() => footer(page).textContent()).toContain(" · gap rows mark days missing between imports only.");
    expect(await page.getByRole("button", { name: "Files (3)" }).isVisible()).toBe(true);
  });

  it("narrows to a month and a status, and a second click on the pill shows every line again", async () => {
    await seedTwoMonths();
    const page = await openReconciliation();
    await expect.poll(() => shownIds(page)).toHaveLength(6);

    await page.getByRole("combobox", { name: "Month" }).click();
    await page.getByRole("option", { name: `Jan ${YEAR}` }).click();
    await expect.poll(() => shownIds(page)).toEqual(["j20", "j16", "j8", "j5", "j2"]);
    // One month: no dividers, the gap stays.
    expect(await page.locator("tbody tr[data-divider]").count()).toBe(0);
    expect(await page.locator("tbody tr[data-gap]").count()).toBe(1);
    expect(await pill(page, "pending").textContent()).toBe("Pending 3");

    await pill(page, "pending").click();
    await expect.poll(() => shownIds(page)).toEqual(["j20", "j8", "j2"]);
    expect(await pill(page, "pending").getAttribute("aria-pressed")).toBe("true");
    expect(await page.locator("tbody tr[data-gap]").count()).toBe(0);
    expect(await footer(page).textContent()).toContain(" · date gaps hidden while sorted/filtered.");

    await pill(page, "pending").click();
    await expect.poll(() => shownIds(page)).toHaveLength(5);
    expect(await pill(page, "pending").getAttribute("aria-pressed")).toBe("false");
  });

  it("searches the lines as shown, and says when nothing matches", async () => {
    await seedTwoMonths();
    const page = await openReconciliation();
    const search = page.getByRole("textbox", { name: "Search table" });
    await search.fill("zenith");
    await expect.poll(() => shownIds(page)).toEqual(["j20"]);
    expect(await page.locator("tbody mark[data-search-highlight]").first().textContent()).toBe("ZENITH");
    expect(await footer(page).textContent()).toBe(`Showing 1 of 6 lines · year ${YEAR} · clear search to see date gaps.`);
    await search.fill(`08/01/${YY}`);
    await expect.poll(() => shownIds(page)).toEqual(["j8"]);
    await search.fill("no such line");
    await expect
      .poll(() => page.getByTestId("lines-empty").textContent())
      .toBe('No lines match "no such line" — try a different search term.');
    await search.press("Escape");
    await expect.poll(() => shownIds(page)).toHaveLength(6);
  });

  it("says when there are no lines yet", async () => {
    const page = await openReconciliation();
    await expect
      .poll(() => page.getByTestId("lines-empty").textContent())
      .toBe("No statement lines yet — import your first bank statement to begin.");
    expect(await page.getByRole("button", { name: "Missing dates", exact: true }).isVisible()).toBe(true);
  });
});

describe("the missing dates report", () => {
  it("lists the days missing between the files by month", async () => {
    await seedTwoMonths();
    const page = await openReconciliation();
    await page.getByRole("button", { name: "Missing dates (4)" }).click();
    const dialog = page.getByRole("dialog", { name: "Missing statement dates" });
    await dialog.waitFor();
    const months = dialog.locator("section[data-month]");
    expect(await months.count()).toBe(1);
    expect(await months.locator("h3").textContent()).toBe(`Jan ${YEAR}`);
    expect(await months.getByText("4 missing").isVisible()).toBe(true);
    expect(await months.locator("li").allTextContents()).toEqual([`· 11/01/${YY} → 14/01/${YY} (4 days)`]);
    expect(await dialog.getByText("4 missing dates in total.").isVisible()).toBe(true);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  it("says nothing is missing when the files meet", async () => {
    await seedStatement("jan.xlsx", "01-01", "01-31", [{ id: "a", valueDate: "01-04", description: "X", credit: 1 }]);
    await seedStatement("feb.xlsx", "02-01", "02-28", [{ id: "b", valueDate: "02-04", description: "Y", credit: 1 }]);
    const page = await openReconciliation();
    await page.getByRole("button", { name: "Missing dates", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Missing statement dates" });
    expect(await dialog.getByText("Nothing missing — every date is covered.").isVisible()).toBe(true);
    expect(await dialog.getByText("2 months of statements imported with no gaps between them.").isVisible()).toBe(true);
  });
});

describe("the tool bar's dialogs", () => {
  it("give the keyboard focus back to the button that opened them", async () => {
    await seedTwoMonths();
    const page = await openReconciliation();
    const cases: [RegExp, string][] = [
      [/^Missing dates/, "Missing statement dates"],
      [/^Files/, "Statement files"],
      [/^Import statement/, "Import bank statement"],
    ];
    for (const [button, title] of cases) {
      const opener = page.getByRole("button", { name: button });
      await opener.focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: title });
      await dialog.waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await expect.poll(() => opener.evaluate((element) => element === document.activeElement), { message: title }).toBe(true);
    }
  });
});

describe("changes from another client", () => {
  it("shows an import and a link made elsewhere without reloading", async () => {
    await seedStatement("jan.xlsx", "01-01", "01-31", [{ id: "a", valueDate: "01-04", description: "FIRST", credit: 10 }]);
    const page = await openReconciliation();
    await expect.poll(() => shownIds(page)).toEqual(["a"]);

    await seedStatement("mar.xlsx", "03-01", "03-31", [
      { id: "m1", valueDate: "03-02", description: "TRANSFER TO DELTA", debit: 640 },
    ]);
    await expect.poll(() => shownIds(page)).toEqual(["m1", "a"]);
    await expect.poll(() => page.getByRole("button", { name: "Files (2)" }).isVisible()).toBe(true);
    // The files leave February uncovered.
    await expect.poll(() => page.getByRole("button", { name: /^Missing dates \(\d+\)$/ }).textContent()).toMatch(/\(\d\d\)$/);

    const payment = (await env.seeder.call("create_bank_payment", {
      request: { year: YEAR, favoredTo: "Delta LLC", amount: 640, pvDate: day("03-01"), paymentType: "TT" },
    })) as { id: string };
    const response = await fetch(`${env.e2e.server.url}/__test/statements`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ links: [{ statementId: "m1", entityType: "BANK_PAYMENT", entityId: payment.id }] }),
    });
    expect(response.status).toBe(200);
    const status = lineRow(page, "m1").locator('td[data-column-id="status"]');
    await expect.poll(() => status.textContent()).toBe("Done");
    expect(await lineRow(page, "m1").locator('td[data-column-id="matchedType"]').textContent()).toBe("BP");
    expect(await lineRow(page, "m1").locator('td[data-column-id="recoDate"]').textContent()).toMatch(/^\d\d\/\d\d\/\d\d$/);
  });
});
