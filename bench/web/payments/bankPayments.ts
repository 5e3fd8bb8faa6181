// Benchmark of the bank payments page with a year of 10,000 payments: the
// time to open the page until the first rows are drawn (a fresh page load,
// and a move from the dashboard inside the running interface), and the time
// to save one edited row until the table shows the change. Chromium against
// the stand-in server on loopback; the static export is built when stale.
//
//   bench/run payments [runs] [rows]      (default 5 runs, 10000 rows)

import { firstRow, runBenchmark, signedInPage, withPageRig } from "./pageRig.ts";
import { payments, summary } from "./seed.ts";

const RUNS = Number(process.argv[2] ?? 5);
const ROWS = Number(process.argv[3] ?? 10_000);
const YEAR = new Date().getFullYear();

async function main(): Promise<void> {
  await withPageRig(async (rig) => {
    const { server } = rig;
    server.store.data.records.BANK_PAYMENT = payments(ROWS, YEAR);
    const { page } = await signedInPage(rig);

    const pageLoads: number[] = [];
    const navigations: number[] = [];
    const saves: number[] = [];
    // One unmeasured round warms the caches of the browser and the server.
    for (let run = 0; run <= RUNS; run++) {
      let start = performance.now();
      await page.goto("/bank-payments");
      await firstRow(page).waitFor();
      if (run > 0) pageLoads.push(performance.now() - start);

      await page.locator(`a[href="/dashboard"]`).first().click();
      await page.waitForURL((url) => url.pathname === "/dashboard");
      start = performance.now();
      await page.getByRole("link", { name: "Bank Payments" }).click();
      await firstRow(page).waitFor();
      if (run > 0) navigations.push(performance.now() - start);

      const id = await firstRow(page).getAttribute("data-row-id");
      const refCell = page.locator(`tbody tr[data-row-id="${id}"]:not([data-row-form]) td[data-column-id="ref"]`);
      await refCell.click();
      const input = page.locator('tr[data-row-form="edit"] td[data-column-id="ref"] input');
      const text = `BENCH-${run}`;
      await input.fill(text);
      start = performance.now();
      await input.press("Enter");
      await page.waitForFunction(
        ([rowId, expected]) =>
          document.querySelector(`tbody tr[data-row-id="${rowId}"]:not([data-row-form]) td[data-column-id="ref"]`)
            ?.textContent === expected,
        [id, text],
        { polling: "raf" },
      );
      if (run > 0) saves.push(performance.now() - start);
    }

    const replyBytes = Buffer.byteLength(JSON.stringify(server.store.data.records.BANK_PAYMENT));
    console.log(
      `bank payments page, ${ROWS} payments of ${YEAR} (${(replyBytes / 1e6).toFixed(1)} MB of JSON), Chromium, stand-in server on loopback:`,
    );
    console.log(summary("open /bank-payments (page load to first rows)", pageLoads));
    console.log(summary("move from the dashboard to first rows", navigations));
    console.log(summary("save one edited row (Enter to the table showing it)", saves));
  });
}

runBenchmark(main);
