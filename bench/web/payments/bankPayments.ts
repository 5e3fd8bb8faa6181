// Benchmark of the bank payments page with a year of 10,000 payments: the
// time to open the page until the first rows are drawn (a fresh page load,
// and a move from the dashboard inside the running interface), and the time
// to save one edited row until the table shows the change. Chromium against
// the stand-in server on loopback; the static export is built when stale.
//
//   bench/run payments [runs] [rows]      (default 5 runs, 10000 rows)

import { chromium, type Page } from "playwright-core";
import { DEMO_ADMIN, startServer } from "../../../test-server/src/index.ts";
import { CHROMIUM_ARGS, CHROMIUM_PATH, EXPORT_DIR, buildExportIfStale } from "../../../web/e2e/globalSetup.ts";
import { NativeDouble } from "../../../web/e2e/nativeDouble.ts";
import { startStaticServer } from "../../../web/e2e/staticServer.ts";
import { payments, summary } from "./seed.ts";

const RUNS = Number(process.argv[2] ?? 5);
const ROWS = Number(process.argv[3] ?? 10_000);
const YEAR = new Date().getFullYear();

const firstRow = (page: Page) => page.locator("tbody tr[data-row-id]:not([data-row-form])").first();

async function main(): Promise<void> {
  buildExportIfStale();
  const web = await startStaticServer(EXPORT_DIR);
  const server = await startServer({ port: 0, demo: true, webExportDir: null });
  server.store.data.records.BANK_PAYMENT = payments(ROWS, YEAR);
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
  try {
    const context = await browser.newContext({ baseURL: web.url, viewport: { width: 1600, height: 900 } });
    context.setDefaultTimeout(60_000);
    const native = new NativeDouble();
    native.connectTo(server.wsUrl);
    await native.install(context);
    const page = await context.newPage();
    await page.goto("/login?returnUrl=%2Fdashboard");
    await page.getByLabel("4-Digit PIN").fill(DEMO_ADMIN.pin);
    await page.getByRole("button", { name: "Sign In" }).click();
    await page.waitForURL((url) => url.pathname === "/dashboard");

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
  } finally {
    await browser.close();
    await server.close();
    await web.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
