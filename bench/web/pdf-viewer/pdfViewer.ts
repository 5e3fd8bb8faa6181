// Benchmark of the document preview's PDF viewer: a payment carrying a
// 300-page PDF beside one carrying a 3-page PDF, opened from the payments
// table's documents cell. Figures: the time from the click to the first page
// drawn; after scrolling to the end and back to the top, the script heap and
// the canvases still holding pixels (their count and bytes). Far pages are
// released, so both figures should stay close for the two files. Chromium
// against the stand-in server on loopback; the static export is built when
// stale.
//
//   bench/run pdf-viewer [runs] [pages]      (default 5 runs, 300 pages)

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import type { RunningServer } from "../../../test-server/src/index.ts";
import { firstRow, runBenchmark, signedInPage, withPageRig, type PageRig } from "../payments/pageRig.ts";
import { median, payments, summary } from "../payments/seed.ts";
import { writePdf } from "../../../web/lib/documents/squarePdf.ts";

const RUNS = Number(process.argv[2] ?? 5);
const LONG = Number(process.argv[3] ?? 300);
const SHORT = 3;
const YEAR = new Date().getFullYear();

/** An A4 PDF of `count` pages, each with a page of grey text lines and its number as a bar. */
function makePdf(count: number): Uint8Array {
  const objects: string[] = ["<< /Type /Catalog /Pages 2 0 R >>", ""];
  const kids: string[] = [];
  for (let page = 0; page < count; page++) {
    const pageObject = objects.length + 1;
    let content = "0.4 g\n";
    for (let line = 0; line < 40; line++) content += `60 ${780 - line * 18} ${200 + ((line * 37 + page * 11) % 280)} 8 re f\n`;
    content += `0 0 0.8 rg 60 40 ${20 + (page % 50) * 9} 10 re f`;
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents ${pageObject + 1} 0 R /Resources << >> >>`,
      `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    );
    kids.push(`${pageObject} 0 R`);
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.join(" ")}] /Count ${count} >>`;
  return writePdf(objects);
}

/** Two payments, the first carrying the long PDF and the second the short one. */
function seed(server: RunningServer): string[] {
  const [long, short] = payments(2, YEAR);
  const stored = (payment: typeof long, pages: number) => {
    const folder = `bench-viewer-${pages}`;
    mkdirSync(join(server.storageDir, folder), { recursive: true });
    const path = `${folder}/PV-${pages}-pages.pdf`;
    writeFileSync(join(server.storageDir, path), makePdf(pages));
    return { ...payment, documents: [{ path, type: "PAYMENT_VOUCHER" }] };
  };
  const records = [stored(long, LONG), stored(short, SHORT)];
  server.store.data.records.BANK_PAYMENT = records;
  return records.map((record) => String(record.id));
}

// Counted in the page: canvases of the viewer that still hold pixels, and their bytes.
const CANVASES = `(() => {
  const held = [...document.querySelectorAll('[data-testid="pdf-column"] canvas')].filter((c) => c.width > 0 && c.height > 0);
  return { canvases: held.length, canvasBytes: held.reduce((sum, c) => sum + c.width * c.height * 4, 0) };
})()`;

// Scrolls the viewer to the end a view at a time, letting each view draw, then back to the top.
const SCROLL_THROUGH = `(async () => {
  const area = document.querySelector('[data-testid="pdf-viewer"]');
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  while (area.scrollTop + area.clientHeight < area.scrollHeight - 1) {
    area.scrollTop += area.clientHeight;
    await frame();
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  area.scrollTop = 0;
  await frame();
})()`;

interface Run {
  firstPageMs: number;
  heap: number;
  canvases: number;
  canvasBytes: number;
}

async function open(page: Page, id: string): Promise<Run> {
  const docs = page.locator(
    `tbody tr[data-row-id="${id}"]:not([data-row-form]) td[data-column-id="docs"] [data-file-thumbnail]`,
  );
  await docs.first().waitFor();
  const start = performance.now();
  await docs.first().click();
  await page.locator('[data-testid="pdf-column"] [data-page="1"][data-drawn]').waitFor();
  const firstPageMs = performance.now() - start;
  await page.evaluate(SCROLL_THROUGH);
  await page.locator('[data-testid="pdf-column"] [data-page="1"][data-drawn]').waitFor();
  await page.waitForTimeout(300);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  await cdp.send("HeapProfiler.collectGarbage");
  const { metrics } = (await cdp.send("Performance.getMetrics")) as { metrics: { name: string; value: number }[] };
  const heap = metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
  await cdp.detach();
  const held = (await page.evaluate(CANVASES)) as Pick<Run, "canvases" | "canvasBytes">;
  await page.keyboard.press("Escape");
  await page.getByText("File preview dialog").waitFor({ state: "detached" });
  return { firstPageMs, heap, ...held };
}

async function measure(rig: PageRig, ids: string[]): Promise<{ long: Run[]; short: Run[] }> {
  const { context, page } = await signedInPage(rig);
  await page.goto("/bank-payments");
  await firstRow(page).waitFor();
  const long: Run[] = [];
  const short: Run[] = [];
  // One unmeasured round warms the renderer, its worker and the caches.
  for (let run = 0; run <= RUNS; run++) {
    const a = await open(page, ids[0]);
    const b = await open(page, ids[1]);
    if (run > 0) {
      long.push(a);
      short.push(b);
    }
  }
  await context.close();
  return { long, short };
}

async function main(): Promise<void> {
  await withPageRig(async (rig) => {
    const ids = seed(rig.server);
    const { long, short } = await measure(rig, ids);
    const mb = (value: number) => `${(value / 1e6).toFixed(1)} MB`;
    console.log(
      `document preview's PDF viewer, ${LONG}-page beside ${SHORT}-page PDF, Chromium 1600×900, stand-in server on loopback:`,
    );
    console.log(
      summary(
        `open ${LONG}-page PDF (click to first page drawn)`,
        long.map((r) => r.firstPageMs),
      ),
    );
    console.log(
      summary(
        `open ${SHORT}-page PDF (click to first page drawn)`,
        short.map((r) => r.firstPageMs),
      ),
    );
    for (const [name, runs] of [
      [`${LONG} pages`, long],
      [`${SHORT} pages`, short],
    ] as const) {
      console.log(
        `after scrolling to the end and back, ${name}: script heap ${mb(median(runs.map((r) => r.heap)))}, ` +
          `${median(runs.map((r) => r.canvases))} canvases holding ${mb(median(runs.map((r) => r.canvasBytes)))} of pixels`,
      );
    }
  });
}

runBenchmark(main);
