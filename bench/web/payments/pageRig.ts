// What the benchmarks of the real records pages share: the static export and
// the stand-in server on loopback, headless Chromium, a window signed in as
// the demonstration administrator with the native side stood in for, and the
// records pages they open.

import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { CONNECT_DELAY_MS } from "@/components/connection/WsProvider";
import { DEMO_ADMIN, startServer, type RunningServer } from "../../../test-server/src/index.ts";
import { CHROMIUM_ARGS, CHROMIUM_PATH, EXPORT_DIR, buildExportIfStale } from "../../../web/e2e/globalSetup.ts";
import { NativeDouble } from "../../../web/e2e/nativeDouble.ts";
import { startStaticServer } from "../../../web/e2e/staticServer.ts";
import type { BankRecord } from "../../../test-server/src/store.ts";
import { deposits, payments, receipts } from "./seed.ts";

export interface PageRig {
  browser: Browser;
  /** Address of the static export. */
  webUrl: string;
  server: RunningServer;
}

/** A records page the benchmarks open: where it is, what it holds, and a text column to edit. */
export interface BenchedPage {
  /** Named in the printed figures. */
  name: string;
  /** The command that reads the page's year of records. */
  readCommand: string;
  route: string;
  /** The side bar's link to the page. */
  link: string;
  /** The store's key of its records. */
  entityType: string;
  /** `count` records of the year. */
  seed(count: number, year: number): BankRecord[];
  /** A text column whose cell opens the row form and saves with Enter. */
  editColumn: string;
}

export const PAYMENTS_PAGE: BenchedPage = {
  name: "bank payments",
  readCommand: "get_bank_payments",
  route: "/bank-payments",
  link: "Bank Payments",
  entityType: "BANK_PAYMENT",
  seed: payments,
  editColumn: "ref",
};

export const RECEIPTS_PAGE: BenchedPage = {
  name: "bank receipts",
  readCommand: "get_bank_receipts",
  route: "/bank-receipts",
  link: "Bank Receipt",
  entityType: "BANK_RECEIPT",
  seed: receipts,
  editColumn: "remarks",
};

export const DEPOSITS_PAGE: BenchedPage = {
  name: "bank daily deposits",
  readCommand: "get_bank_daily_deposits",
  route: "/bank-daily-deposits",
  link: "Bank Daily Deposits",
  entityType: "BANK_DEPOSIT",
  seed: deposits,
  editColumn: "description",
};

/**
 * What the page itself records, on its own clock: the tasks over 50 ms
 * (start and length), the time of the last click, and when the first row of
 * a table and the dashboard's figures were first in a frame. This leaves out
 * the driver's round trips, but not its recording of the socket's frames,
 * which runs in the page's own process and holds it for hundreds of
 * milliseconds per year-sized frame; `quietWindow.ts` opens a window without
 * that recording.
 */
export const PAGE_PROBE = `(() => {
  const probe = { longTasks: [], clickAt: null, firstRowAt: null, figuresAt: null };
  window.__benchProbe = probe;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) probe.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
  addEventListener("click", () => { probe.clickAt = performance.now(); probe.firstRowAt = null; }, true);
  const watch = () => {
    if (probe.firstRowAt === null && document.querySelector("tbody tr[data-row-id]:not([data-row-form])")) {
      probe.firstRowAt = performance.now();
    }
    if (probe.figuresAt === null && document.querySelector('[data-figure="payments"] [data-figure-value]')) {
      probe.figuresAt = performance.now();
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
})();`;

export interface PageProbe {
  longTasks: { start: number; duration: number }[];
  clickAt: number | null;
  firstRowAt: number | null;
  /** When the dashboard's figures were first in a frame. */
  figuresAt: number | null;
}

/**
 * A fresh page load waits `CONNECT_DELAY_MS` after the native side reports
 * its connection before the socket connects, as the connection rules fix;
 * page loads are given again without it, for what the interface's own work
 * takes.
 */
export const WITHOUT_CONNECTION_WAIT = `  excluding the ${CONNECT_DELAY_MS} ms connection wait the connection rules fix`;

/** Page loads less the connection wait (see `WITHOUT_CONNECTION_WAIT`). */
export const lessConnectionWait = (loads: readonly number[]): number[] => loads.map((load) => load - CONNECT_DELAY_MS);

/** The page's own record (see `PAGE_PROBE`). */
export const pageProbe = (page: Page) => page.evaluate(() => (window as unknown as { __benchProbe: PageProbe }).__benchProbe);

/** The longest task the page ran since its load began, in ms (0 when none passed 50 ms). */
export async function longestTask(page: Page): Promise<number> {
  const { longTasks } = await pageProbe(page);
  return longTasks.reduce((longest, task) => Math.max(longest, task.duration), 0);
}

/** The dashboard once settled: its figures drawn and no work left for a while. */
export async function settledDashboard(page: Page): Promise<void> {
  await page.locator('[data-figure="payments"] [data-figure-value]').waitFor();
  await page.waitForLoadState("networkidle").catch(() => undefined);
  await page.waitForTimeout(500);
}

/** The first row of the table (not a row form). */
export const firstRow = (page: Page) => page.locator("tbody tr[data-row-id]:not([data-row-form])").first();

/** Builds the export when stale, starts both servers and Chromium, runs `measure`, and stops them all. */
export async function withPageRig(measure: (rig: PageRig) => Promise<void>): Promise<void> {
  buildExportIfStale();
  const web = await startStaticServer(EXPORT_DIR);
  const server = await startServer({ port: 0, demo: true, webExportDir: null });
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
  try {
    await measure({ browser, webUrl: web.url, server });
  } finally {
    await browser.close();
    await server.close();
    await web.close();
  }
}

/** A new window of the interface, signed in and on the dashboard. */
export async function signedInPage({ browser, webUrl, server }: PageRig): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: webUrl, viewport: { width: 1600, height: 900 } });
  context.setDefaultTimeout(60_000);
  const native = new NativeDouble();
  native.connectTo(server.wsUrl);
  await native.install(context);
  await context.addInitScript(PAGE_PROBE);
  const page = await context.newPage();
  await page.goto("/login?returnUrl=%2Fdashboard");
  await page.getByLabel("4-Digit PIN").fill(DEMO_ADMIN.pin);
  await page.getByRole("button", { name: "Sign In" }).click();
  await page.waitForURL((url) => url.pathname === "/dashboard");
  return { context, page };
}

/** Runs a benchmark's main, printing its failure and exiting with an error. */
export function runBenchmark(main: () => Promise<void>): void {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
