// Benchmark of the dashboard with a year of 10,000 payments, 10,000 receipts
// and 10,000 daily deposits: the time to compute the overview figures and to
// merge one live change into a year's list (in Node, the functions the page
// runs), the time to open the page until the figures are drawn, the longest
// task the page runs while it loads (until it settles), and the time to
// switch to the documents compliance tab until its first rows are drawn;
// beside them, from the same run, the bank payments page's time to first
// rows. Chromium against the stand-in server on loopback; the static export
// is built when stale. The page load and its longest task are measured again
// in a window without the driver's recording of the socket's frames
// (`quietWindow.ts`), beside the stand-in server's own time to answer the
// two years' reads, which the page load includes.
//
//   bench/run dashboard [runs] [rows]      (default 5 runs, 10000 records of each kind)

import type { Page } from "playwright-core";
import { dashboardFigures, type DashboardLists } from "@/lib/dashboard/dashboardData";
import { mergeYearRecordChange } from "@/lib/queries/yearRecords";
import { bankPaymentSchema } from "@/lib/types/bankPayment";
import {
  WITHOUT_CONNECTION_WAIT,
  firstRow,
  lessConnectionWait,
  longestTask,
  runBenchmark,
  settledDashboard,
  signedInPage,
  withPageRig,
} from "../payments/pageRig.ts";
import { DASHBOARD_SETTLED, longestOf, openQuietWindow } from "../payments/quietWindow.ts";
import { deposits, payments, receipts, summary } from "../payments/seed.ts";

const RUNS = Number(process.argv[2] ?? 5);
const ROWS = Number(process.argv[3] ?? 10_000);
const YEAR = new Date().getFullYear();

/** Repeats a computation until it has run for a while, and gives its time per run. */
function timePerRun(compute: () => unknown): number {
  let runs = 0;
  const start = performance.now();
  let elapsed = 0;
  while (elapsed < 200) {
    compute();
    runs++;
    elapsed = performance.now() - start;
  }
  return elapsed / runs;
}

function measureRules(lists: DashboardLists) {
  const figures: number[] = [];
  const merges: number[] = [];
  const created = { id: "bench-new", year: YEAR, pvDate: `${YEAR}-06-01T00:00:00.000Z`, amount: 12.5, status: "PENDING" };
  const change = { type: "BankPayment", action: "create", data: created };
  const payments = lists.payments as Parameters<typeof mergeYearRecordChange>[0];
  for (let run = 0; run < RUNS; run++) {
    figures.push(timePerRun(() => dashboardFigures(lists)));
    merges.push(
      timePerRun(() => {
        const merged = mergeYearRecordChange(payments, change, YEAR, bankPaymentSchema);
        if (typeof merged === "symbol") throw new Error("the created payment was not merged");
        return dashboardFigures({ ...lists, payments: merged });
      }),
    );
  }
  return { figures, merges };
}

/** As `summary`, for times well under a millisecond. */
function fineSummary(name: string, values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const ms = (value: number) => `${value.toFixed(3)} ms`;
  return `${name.padEnd(66)} median ${ms(sorted[Math.floor(sorted.length / 2)])}  min ${ms(sorted[0])}  max ${ms(sorted.at(-1)!)}  (${values.length} runs)`;
}

const figureShown = (page: Page) => page.locator('[data-figure="payments"] [data-figure-value]');
const complianceRow = (page: Page) => page.locator('[data-compliance-table="payments"] tbody tr[data-row-id]').first();

async function main(): Promise<void> {
  const lists: DashboardLists = {
    payments: payments(ROWS, YEAR),
    receipts: receipts(ROWS, YEAR),
    deposits: deposits(ROWS, YEAR),
  };
  const rules = measureRules(lists);

  await withPageRig(async (rig) => {
    const { server } = rig;
    const records = server.store.data.records;
    records.BANK_PAYMENT = lists.payments as typeof records.BANK_PAYMENT;
    records.BANK_RECEIPT = lists.receipts as typeof records.BANK_RECEIPT;
    records.BANK_DEPOSIT = lists.deposits as typeof records.BANK_DEPOSIT;
    const { page } = await signedInPage(rig);
    const quiet = await openQuietWindow(rig.webUrl, server);

    const dashboardLoads: number[] = [];
    const longestTasks: number[] = [];
    const tabSwitches: number[] = [];
    const paymentLoads: number[] = [];
    const quietLoads: number[] = [];
    const quietLongestTasks: number[] = [];
    const serverTimes: number[] = [];
    // One unmeasured round warms the caches of the browser and the server.
    for (let run = 0; run <= RUNS; run++) {
      let start = performance.now();
      await page.goto("/dashboard");
      await figureShown(page).waitFor();
      if (run > 0) dashboardLoads.push(performance.now() - start);
      await settledDashboard(page);
      if (run > 0) longestTasks.push(await longestTask(page));

      start = performance.now();
      await page.getByRole("tab", { name: "Documents Compliance" }).click();
      await complianceRow(page).waitFor();
      if (run > 0) tabSwitches.push(performance.now() - start);

      start = performance.now();
      await page.goto("/bank-payments");
      await firstRow(page).waitFor();
      if (run > 0) paymentLoads.push(performance.now() - start);

      const settled = await quiet.open("/dashboard", DASHBOARD_SETTLED);
      if (run > 0) quietLoads.push(settled.figuresAt!);
      if (run > 0) quietLongestTasks.push(longestOf(settled));
      const answers = await Promise.all([
        quiet.serverTime("get_bank_payments", { year: YEAR }),
        quiet.serverTime("get_bank_receipts", { year: YEAR }),
      ]);
      if (run > 0) serverTimes.push(Math.max(...answers));
    }
    await quiet.close();

    console.log(
      `dashboard with ${ROWS} payments, ${ROWS} receipts and ${ROWS} daily deposits of ${YEAR}; Chromium, stand-in server on loopback:`,
    );
    console.log(fineSummary("figures: compute (Node)", rules.figures));
    console.log(fineSummary("live change: merge one create and recompute (Node)", rules.merges));
    console.log(summary("dashboard: open (page load to figures)", dashboardLoads));
    console.log(summary(WITHOUT_CONNECTION_WAIT, lessConnectionWait(dashboardLoads)));
    console.log(summary("dashboard: longest task from load to settled", longestTasks));
    console.log(summary("dashboard: compliance tab to first rows", tabSwitches));
    console.log(summary("payments: open (page load to first rows)", paymentLoads));
    console.log(summary(WITHOUT_CONNECTION_WAIT, lessConnectionWait(paymentLoads)));
    console.log(
      "without the driver's recording of the socket's frames (page's clock; the stand-in server's answers are part of the load):",
    );
    console.log(summary("  dashboard: open (page load to figures)", quietLoads));
    console.log(summary(`  ${WITHOUT_CONNECTION_WAIT}`, lessConnectionWait(quietLoads)));
    console.log(summary("  dashboard: longest task from load to settled", quietLongestTasks));
    console.log(summary("  stand-in server: the two years' reads", serverTimes));
  });
}

runBenchmark(main);
