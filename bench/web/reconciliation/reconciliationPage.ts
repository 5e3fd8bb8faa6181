// Benchmark of the bank reconciliation page with a year of 20,000 statement
// lines: the time to open the page until the first lines are drawn, to
// switch the month, and to apply one search keystroke; beside them, from the
// same run, the bank payments page's time to first rows and one search
// keystroke. Chromium against the stand-in server on loopback; the static
// export is built when stale.
//
//   bench/run reconciliation [runs] [lines] [payments]   (default 5 runs, 20000 lines, 10000 payments)

import { randomUUID } from "node:crypto";
import type { Page } from "playwright-core";
import {
  WITHOUT_CONNECTION_WAIT,
  firstRow,
  lessConnectionWait,
  runBenchmark,
  signedInPage,
  withPageRig,
} from "../payments/pageRig.ts";
import { payments, summary } from "../payments/seed.ts";

const RUNS = Number(process.argv[2] ?? 5);
const LINES = Number(process.argv[3] ?? 20_000);
const PAYMENTS = Number(process.argv[4] ?? 10_000);
const YEAR = new Date().getFullYear();

const DESCRIPTIONS = [
  "TRANSFER FROM ACME TRADING",
  "CHQ DEPOSIT",
  "BANK CHARGES",
  "CASH DEPOSIT BRANCH 12",
  "SALARY RUN",
  "POS PURCHASE",
];

/** `count` lines spread over the year, one statement file per month. */
function statementLines(count: number, year: number) {
  const batches = Array.from({ length: 12 }, () => randomUUID());
  return Array.from({ length: count }, (_, index) => {
    const dayOfYear = Math.floor((index * 365) / count);
    const date = new Date(Date.UTC(year, 0, 1 + dayOfYear)).toISOString();
    const month = new Date(date).getUTCMonth();
    const debit = index % 3 === 0;
    const amount = 50 + ((index * 37) % 5000) + (index % 100) / 100;
    return {
      id: randomUUID(),
      date,
      valueDate: date,
      txnType: debit ? ("Debit" as const) : ("Credit" as const),
      description: `${DESCRIPTIONS[index % DESCRIPTIONS.length]} ${index}`,
      chequeNo: index % 4 === 0 ? String(100_000 + index) : null,
      debit: debit ? amount : null,
      credit: debit ? null : amount,
      balance: 100_000 + index,
      txnCode: null,
      importBatchId: batches[month],
      sourceFile: `statement-${month + 1}.xlsx`,
    };
  });
}

/** Types one character into a table's empty search box and waits for the match count it shows. */
async function searchKeystroke(page: Page, key: string): Promise<number> {
  const box = page.getByRole("textbox", { name: "Search table" });
  await box.fill("");
  await page.getByTestId("search-count").waitFor({ state: "detached" });
  const start = performance.now();
  await box.press(key);
  await page.getByTestId("search-count").waitFor();
  return performance.now() - start;
}

async function main(): Promise<void> {
  await withPageRig(async (rig) => {
    const { server } = rig;
    const lines = statementLines(LINES, YEAR);
    server.store.data.statements = lines;
    server.store.data.statementImports = [];
    server.store.data.reconciliationLinks = [];
    // The stand-in server matches every line against every open entry: with the payments in the
    // store its preview alone takes many seconds, so the reconciliation page is measured without
    // entries to match and the payments are put in place for the payments page only.
    const paymentRecords = payments(PAYMENTS, YEAR);
    const { page } = await signedInPage(rig);

    const recoLoads: number[] = [];
    const monthSwitches: number[] = [];
    const recoKeys: number[] = [];
    const paymentLoads: number[] = [];
    const paymentKeys: number[] = [];
    // One unmeasured round warms the caches of the browser and the server.
    for (let run = 0; run <= RUNS; run++) {
      server.store.data.records.BANK_PAYMENT = [];
      let start = performance.now();
      await page.goto("/bank-reconciliation");
      await firstRow(page).waitFor();
      if (run > 0) recoLoads.push(performance.now() - start);

      const month = `${String((run % 12) + 1).padStart(2, "0")}/${String(YEAR).slice(2)}`;
      await page.getByRole("combobox", { name: "Month" }).click();
      const option = page.getByRole("option").nth((run % 12) + 1);
      start = performance.now();
      await option.click();
      await page.waitForFunction(
        (suffix) =>
          document.querySelector('tbody tr[data-row-id] td[data-column-id="valueDate"]')?.textContent?.endsWith(suffix) ===
          true,
        month,
        { polling: "raf" },
      );
      if (run > 0) monthSwitches.push(performance.now() - start);

      await page.getByRole("combobox", { name: "Month" }).click();
      await page.getByRole("option", { name: "All months" }).click();
      const recoKey = await searchKeystroke(page, "7");
      if (run > 0) recoKeys.push(recoKey);

      server.store.data.records.BANK_PAYMENT = paymentRecords;
      start = performance.now();
      await page.goto("/bank-payments");
      await firstRow(page).waitFor();
      if (run > 0) paymentLoads.push(performance.now() - start);
      const paymentKey = await searchKeystroke(page, "7");
      if (run > 0) paymentKeys.push(paymentKey);
    }

    console.log(
      `bank reconciliation page, ${LINES} statement lines of ${YEAR} (no entries to match); bank payments page, ${PAYMENTS} payments; Chromium, stand-in server on loopback:`,
    );
    console.log(summary("reconciliation: open (page load to first lines)", recoLoads));
    console.log(summary(WITHOUT_CONNECTION_WAIT, lessConnectionWait(recoLoads)));
    console.log(summary("reconciliation: switch the month", monthSwitches));
    console.log(summary("reconciliation: one search keystroke", recoKeys));
    console.log(summary("payments: open (page load to first rows)", paymentLoads));
    console.log(summary(WITHOUT_CONNECTION_WAIT, lessConnectionWait(paymentLoads)));
    console.log(summary("payments: one search keystroke", paymentKeys));
  });
}

runBenchmark(main);
