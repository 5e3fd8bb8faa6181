#!/usr/bin/env node
// Benchmark of document thumbnails in the payments table in Chromium: 10,000
// payments of which 2,000 carry documents (one to three, PDFs and pictures)
// shown as thumbnails in a documents column, beside the same table without
// documents. Prints the time to the first rows and the script heap after the
// first page, and for the first pages shown: the metadata requests (one page
// of thumbnails should cost one) and the PDF first pages drawn (only those
// near the visible area). Figures are printed, never asserted.
//
//   bench/run documents [--rows 10000 --runs 9]

import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { option, withBenchPage } from "../pageBuild.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const ROWS = option("rows", 10_000);
const RUNS = option("runs", 9);
/** Pages turned after the first one, each counted on its own. */
const PAGES = 3;

function median(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  return sorted.length % 2 ? sorted[Math.floor(middle)] : (sorted[middle - 1] + sorted[middle]) / 2;
}
const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(1).padStart(6)} MB`;

/** The script heap in use after a full garbage collection. */
async function heapUsed(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "JSHeapUsedSize").value;
}

async function scenario(browser, url, withDocuments) {
  // Wide enough to show the documents column (the last one), low enough that
  // some rows of a page lie beyond the thumbnails' 200-pixel margin.
  const page = await browser.newPage({ viewport: { width: 3200, height: 300 } });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  await page.goto(url);
  const carrying = await page.evaluate(([rows, docs]) => window.velkDocumentsBench.setup(rows, docs), [ROWS, withDocuments]);
  const firstRows = [];
  const heaps = [];
  const pages = [];
  // One warm-up round, not counted: the first run also compiles the code.
  for (let run = -1; run < RUNS; run++) {
    await page.evaluate(() => window.velkDocumentsBench.resetCounts());
    const time = await page.evaluate(() => window.velkDocumentsBench.firstRender());
    await page.evaluate(() => window.velkDocumentsBench.settle());
    const first = await page.evaluate(() => window.velkDocumentsBench.snapshot());
    const heap = await heapUsed(cdp);
    const turned = [first];
    for (let i = 0; i < PAGES; i++) {
      await page.evaluate(() => window.velkDocumentsBench.resetCounts());
      await page.evaluate(() => window.velkDocumentsBench.pageChange());
      await page.evaluate(() => window.velkDocumentsBench.settle());
      turned.push(await page.evaluate(() => window.velkDocumentsBench.snapshot()));
    }
    // The counts of a page are those of the first round, while the page's caches are still empty.
    if (run < 0) {
      pages.push(...turned);
      continue;
    }
    firstRows.push(time);
    heaps.push(heap);
  }
  if (errors.length) throw new Error(`the page failed: ${errors.join("; ")}`);
  await page.close();
  return { carrying, firstRows: median(firstRows), heap: median(heaps), pages };
}

async function main() {
  const tableStubs = join(here, "../table/stubs");
  const build = {
    entry: join(here, "documentsBench.tsx"),
    stubs: {
      "@/lib/api": join(tableStubs, "api.ts"),
      "@/components/connection": join(tableStubs, "connection.ts"),
      "@/lib/api/connection": join(here, "stubs/connection.ts"),
      "@/lib/documents/pdfThumbnails": join(here, "stubs/pdfThumbnails.ts"),
    },
    relative: {
      lib: { "./api": join(tableStubs, "api.ts") },
      "lib/documents": {
        "../api/documents": join(here, "stubs/documents.ts"),
        "../api/core": join(here, "stubs/core.ts"),
      },
    },
  };
  await withBenchPage("documents", build, async (browser, url) => {
    const without = await scenario(browser, url, false);
    const withDocs = await scenario(browser, url, true);
    console.log(
      `Payments table, ${ROWS.toLocaleString("en-US")} rows, ${RUNS} runs; ${withDocs.carrying.toLocaleString("en-US")} rows carry documents`,
    );
    console.log(`${"".padEnd(34)}${"first rows".padStart(12)}${"heap".padStart(11)}`);
    console.log(`${"without documents".padEnd(34)}${ms(without.firstRows).padStart(12)}${mb(without.heap).padStart(11)}`);
    console.log(`${"with documents".padEnd(34)}${ms(withDocs.firstRows).padStart(12)}${mb(withDocs.heap).padStart(11)}`);
    console.log("Pages of thumbnails, caches empty (first page, then each page turned):");
    console.log(
      `${"".padEnd(10)}${"rows".padStart(6)}${"thumbs".padStart(8)}${"meta requests".padStart(15)}${"paths".padStart(7)}${"PDFs".padStart(6)}${"near visible".padStart(14)}${"drawn".padStart(7)}`,
    );
    withDocs.pages.forEach((p, i) => {
      console.log(
        `${(i === 0 ? "first" : `turn ${i}`).padEnd(10)}${String(p.rows).padStart(6)}${String(p.thumbnails).padStart(8)}${String(p.metaRequests).padStart(15)}${String(p.metaPaths).padStart(7)}${String(p.pdfThumbnails).padStart(6)}${String(p.pdfNearVisible).padStart(14)}${String(p.pdfRenders).padStart(7)}`,
      );
    });
    const worst = Math.max(...withDocs.pages.map((p) => p.metaRequests));
    const overdrawn = withDocs.pages.some((p) => p.pdfRenders > p.pdfNearVisible);
    console.log(
      `Targets: at most 1 metadata request a page (worst ${worst}); PDFs drawn only near the visible area (${overdrawn ? "MORE drawn" : "held"}).`,
    );
  });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
