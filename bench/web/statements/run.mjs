#!/usr/bin/env node
// How long the import dialog's reader takes to parse a bank statement of
// 10,000 lines in Chromium, as .xlsx and as .xls: the file is made here with
// the bank's layout (a head with account and period, dates as text, serials
// and date cells, a total row), handed to the page and parsed a few times
// after warm-up runs. Prints the median and worst time; timings are printed,
// never asserted.
//
//   bench/run statements [--lines 10000] [--runs 10]

import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { fromWeb, option, withBenchPage } from "../pageBuild.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const LINES = option("lines", 10_000);
const RUNS = option("runs", 10);
const WARM_UP = 3;

const { utils, write } = fromWeb("@e965/xlsx");

/** A statement of `count` lines over one year, in the bank's export layout. */
function statementSheet(count) {
  const day = (n) => new Date(Date.UTC(2025, 0, 1 + Math.floor((n * 365) / count)));
  const serial = (date) => date.getTime() / 86_400_000 + 25_569;
  const text = (date) => `${date.getUTCDate()}-${date.toUTCString().slice(8, 11)}-${date.getUTCFullYear()}`;
  const rows = [
    ["Commercial Bank Dubai", null, null, null, null, null, null, null],
    ["Account Number : 1001234567", null, null, null, null, null, null, null],
    ["Period From 01-Jan-2025 to 31-Dec-2025", null, null, null, null, null, null, null],
    [],
    ["Date", "Value Date", "Transaction Type", "Description", "Cheque No", "Debit", "Credit", "Balance"],
  ];
  let balance = 1_000_000;
  for (let i = 0; i < count; i++) {
    const date = day(i);
    const debit = i % 3 !== 0;
    const amount = Math.round(((i * 7919) % 500_000) + 100) / 100;
    balance += debit ? -amount : amount;
    const dateCell = [text(date), serial(date), date][i % 3];
    rows.push([
      dateCell,
      dateCell,
      debit ? "DR" : "CR",
      debit ? `CHQ PAYMENT TO SUPPLIER ${i % 250}` : `INWARD TT FROM CUSTOMER ${i % 180}`,
      debit ? String(100000 + i).padStart(8, "0") : null,
      debit ? amount.toLocaleString("en-US", { minimumFractionDigits: 2 }) : null,
      debit ? null : amount,
      Math.round(balance * 100) / 100,
    ]);
  }
  rows.push([null, null, null, "Total", null, null, null, null]);
  return rows;
}

function statementFile(rows, bookType) {
  const book = utils.book_new();
  utils.book_append_sheet(book, utils.sheet_add_aoa({}, rows, { cellDates: true, UTC: true }), "Statement");
  return Buffer.from(write(book, { type: "array", bookType }));
}

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], max: sorted[sorted.length - 1] };
}

async function main() {
  const rows = statementSheet(LINES);
  await withBenchPage("statements", { entry: join(here, "statementsBench.ts"), stubs: {} }, async (browser, url) => {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(url);
    for (const [bookType, name] of [
      ["xlsx", "statement.xlsx"],
      ["biff8", "statement.xls"],
    ]) {
      const bytes = statementFile(rows, bookType);
      await page.evaluate(([base64, fileName]) => window.velkBench.load(base64, fileName), [bytes.toString("base64"), name]);
      const samples = [];
      let read = null;
      for (let run = 0; run < WARM_UP + RUNS; run++) {
        read = await page.evaluate(() => window.velkBench.parse());
        if (run >= WARM_UP) samples.push(read.ms);
      }
      const { median, max } = stats(samples);
      console.log(
        `parsing ${name} (${LINES} lines, ${(bytes.length / 1024).toFixed(0)} KB): median ${median.toFixed(1)} ms, ` +
          `worst ${max.toFixed(1)} ms (${RUNS} runs; ${read.rows} lines read, ${read.skipped} rows skipped)`,
      );
    }
    if (errors.length > 0) throw new Error(`the page failed: ${errors.join("; ")}`);
  });
}

await main();
