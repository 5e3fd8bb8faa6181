// Benchmark of the records pages with a year of 10,000 records each (bank
// payments, then bank receipts and bank daily deposits in the same run): the time to open a page
// until the first rows are drawn (a fresh page load, and a move from the
// settled dashboard inside the running interface), and the time to save one edited
// row until the table shows the change; each page's time to first rows is
// also given against the payments page's. Page loads and moves are given
// three times: as the driver times them, on the page's own clock, which leaves
// out the driver's round trips; and again in a window without the driver's
// recording of the socket's frames (`quietWindow.ts`), with the longest task
// of the page load and the stand-in server's own time to answer the year's
// read, which the page load includes. Chromium against the stand-in server
// on loopback; the static export is built when stale.
//
//   bench/run payments [runs] [rows]      (default 5 runs, 10000 rows)

import type { Page } from "playwright-core";
import {
  DEPOSITS_PAGE,
  PAYMENTS_PAGE,
  RECEIPTS_PAGE,
  WITHOUT_CONNECTION_WAIT,
  firstRow,
  lessConnectionWait,
  pageProbe,
  runBenchmark,
  settledDashboard,
  signedInPage,
  withPageRig,
  type BenchedPage,
} from "./pageRig.ts";
import { DASHBOARD_SETTLED, UNTIL_FIRST_ROW, longestOf, openQuietWindow, type QuietWindow } from "./quietWindow.ts";
import { median, summary } from "./seed.ts";

type PageProbe = Awaited<ReturnType<typeof pageProbe>>;

const RUNS = Number(process.argv[2] ?? 5);
const ROWS = Number(process.argv[3] ?? 10_000);
const YEAR = new Date().getFullYear();

/** The pages measured, the first being the one the others are compared with. */
const PAGES: readonly BenchedPage[] = [PAYMENTS_PAGE, RECEIPTS_PAGE, DEPOSITS_PAGE];

interface PageFigures {
  pageLoads: number[];
  navigations: number[];
  /** The same, on the page's own clock. */
  pageLoadsInPage: number[];
  navigationsInPage: number[];
  saves: number[];
  /** In a window without the driver's recording (`quietWindow.ts`): page loads, moves and the loads' longest tasks. */
  quietPageLoads: number[];
  quietNavigations: number[];
  quietLongestTasks: number[];
  /** The stand-in server's own time to answer the year's read. */
  serverTimes: number[];
}

async function measurePage(page: Page, quiet: QuietWindow, benched: BenchedPage): Promise<PageFigures> {
  const figures: PageFigures = {
    pageLoads: [],
    navigations: [],
    pageLoadsInPage: [],
    navigationsInPage: [],
    saves: [],
    quietPageLoads: [],
    quietNavigations: [],
    quietLongestTasks: [],
    serverTimes: [],
  };
  // One unmeasured round warms the caches of the browser and the server.
  for (let run = 0; run <= RUNS; run++) {
    let start = performance.now();
    await page.goto(benched.route);
    await firstRow(page).waitFor();
    if (run > 0) figures.pageLoads.push(performance.now() - start);
    await page.waitForFunction(() => (window as unknown as { __benchProbe: PageProbe }).__benchProbe.firstRowAt !== null);
    if (run > 0) figures.pageLoadsInPage.push((await pageProbe(page)).firstRowAt!);

    await page.locator(`a[href="/dashboard"]`).first().click();
    await page.waitForURL((url) => url.pathname === "/dashboard");
    await settledDashboard(page);
    start = performance.now();
    await page.getByRole("link", { name: benched.link, exact: true }).click();
    await firstRow(page).waitFor();
    if (run > 0) figures.navigations.push(performance.now() - start);
    await page.waitForFunction(() => (window as unknown as { __benchProbe: PageProbe }).__benchProbe.firstRowAt !== null);
    const { clickAt, firstRowAt } = await pageProbe(page);
    if (run > 0) figures.navigationsInPage.push(firstRowAt! - clickAt!);

    const id = await firstRow(page).getAttribute("data-row-id");
    const column = benched.editColumn;
    await page.locator(`tbody tr[data-row-id="${id}"]:not([data-row-form]) td[data-column-id="${column}"]`).click();
    const input = page.locator(`tr[data-row-form="edit"] td[data-column-id="${column}"] input`);
    const text = `BENCH-${run}`;
    await input.fill(text);
    start = performance.now();
    await input.press("Enter");
    await page.waitForFunction(
      ([rowId, columnId, expected]) =>
        document.querySelector(`tbody tr[data-row-id="${rowId}"]:not([data-row-form]) td[data-column-id="${columnId}"]`)
          ?.textContent === expected,
      [id, column, text],
      { polling: "raf" },
    );
    if (run > 0) figures.saves.push(performance.now() - start);

    const loaded = await quiet.open(benched.route);
    if (run > 0) figures.quietPageLoads.push(loaded.firstRowAt!);
    if (run > 0) figures.quietLongestTasks.push(longestOf(loaded, loaded.firstRowAt!));
    await quiet.open("/dashboard", DASHBOARD_SETTLED);
    await quiet.evaluate(`document.querySelector('a[href="${benched.route}"]').click()`);
    await quiet.evaluate(UNTIL_FIRST_ROW);
    const moved = await quiet.evaluate<PageProbe>("window.__benchProbe");
    if (run > 0) figures.quietNavigations.push(moved.firstRowAt! - moved.clickAt!);
    const time = await quiet.serverTime(benched.readCommand, { year: YEAR });
    if (run > 0) figures.serverTimes.push(time);
  }
  return figures;
}

async function main(): Promise<void> {
  await withPageRig(async (rig) => {
    const { server } = rig;
    for (const benched of PAGES) server.store.data.records[benched.entityType] = benched.seed(ROWS, YEAR);
    const { page } = await signedInPage(rig);
    const quiet = await openQuietWindow(rig.webUrl, server);

    const measured: [BenchedPage, PageFigures][] = [];
    for (const benched of PAGES) {
      const figures = await measurePage(page, quiet, benched);
      measured.push([benched, figures]);
      const replyBytes = Buffer.byteLength(JSON.stringify(server.store.data.records[benched.entityType]));
      console.log(
        `${benched.name} page, ${ROWS} records of ${YEAR} (${(replyBytes / 1e6).toFixed(1)} MB of JSON), Chromium, stand-in server on loopback:`,
      );
      console.log(summary(`open ${benched.route} (page load to first rows)`, figures.pageLoads));
      console.log(summary(WITHOUT_CONNECTION_WAIT, lessConnectionWait(figures.pageLoads)));
      console.log(summary("  the same on the page's clock", figures.pageLoadsInPage));
      console.log(summary(`  ${WITHOUT_CONNECTION_WAIT}`, lessConnectionWait(figures.pageLoadsInPage)));
      console.log(summary("move from the settled dashboard to first rows", figures.navigations));
      console.log(summary("  the same on the page's clock", figures.navigationsInPage));
      console.log(summary("save one edited row (Enter to the table showing it)", figures.saves));
      console.log(
        "  without the driver's recording of the socket's frames (page's clock; the stand-in server's answer is part of the load):",
      );
      console.log(summary(`  open ${benched.route} (page load to first rows)`, figures.quietPageLoads));
      console.log(summary(`  ${WITHOUT_CONNECTION_WAIT}`, lessConnectionWait(figures.quietPageLoads)));
      console.log(summary("  longest task of that page load", figures.quietLongestTasks));
      console.log(summary("  move from the settled dashboard to first rows", figures.quietNavigations));
      console.log(summary(`  stand-in server: ${benched.readCommand}`, figures.serverTimes));
    }
    await quiet.close();

    const [base, baseFigures] = measured[0];
    console.log(`time to first rows against the ${base.name} page (median of each):`);
    for (const [benched, figures] of measured.slice(1)) {
      const ratio = (ours: number[], theirs: number[]) =>
        `${((median(ours) / median(theirs) - 1) * 100).toFixed(0).padStart(4)} %`;
      console.log(
        `  ${benched.name.padEnd(20)} page load ${ratio(figures.pageLoads, baseFigures.pageLoads)}   move ${ratio(figures.navigations, baseFigures.navigations)}`,
      );
    }
  });
}

runBenchmark(main);
