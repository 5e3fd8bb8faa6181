// Benchmark of the bank payments page with 10,000 payments of which 2,000
// carry documents (a PDF voucher, and for every other one a cheque picture),
// beside the same page without documents: the time from the page load to the
// first rows and the script heap then; and, for the first page of rows, the
// document thumbnails drawn, the `get_documents_by_paths` requests sent (one
// page of thumbnails should cost one) and the stored PDFs fetched to draw
// their first pages (only those near the visible area). Chromium against the
// stand-in server on loopback; the static export is built when stale. The
// page's documents column draws the thumbnails: without it the counts are 0.
//
//   bench/run documents-page [runs] [rows]      (default 5 runs, 10000 rows)

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { RunningServer } from "../../../test-server/src/index.ts";
import { makeSquarePdf } from "../../../web/lib/documents/squarePdf.ts";
import { firstRow, runBenchmark, signedInPage, withPageRig, type PageRig } from "../payments/pageRig.ts";
import { payments, summary } from "../payments/seed.ts";

const RUNS = Number(process.argv[2] ?? 5);
const ROWS = Number(process.argv[3] ?? 10_000);
const YEAR = new Date().getFullYear();
/** Every `DOCUMENT_EVERY`th payment carries documents. */
const DOCUMENT_EVERY = 5;

// A 2 by 2 grey PNG.
const PICTURE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAAAAABX3VL4AAAADklEQVR4nGNoaGhgYGAAAAr8AYF7HVHVAAAAAElFTkSuQmCC",
  "base64",
);

/** The payments, every fifth with its documents stored on the server. */
function seed(server: RunningServer, withDocuments: boolean): number {
  const pdf = makeSquarePdf();
  let carrying = 0;
  server.store.data.records.BANK_PAYMENT = payments(ROWS, YEAR).map((payment, index) => {
    if (!withDocuments || index % DOCUMENT_EVERY !== 0) return { ...payment, documents: [] };
    carrying++;
    const folder = `bench-${payment.pvNo}`;
    mkdirSync(join(server.storageDir, folder), { recursive: true });
    const documents = [{ path: `${folder}/PV-${payment.pvNo}.pdf`, type: "PAYMENT_VOUCHER" }];
    writeFileSync(join(server.storageDir, documents[0].path), pdf);
    if ((index / DOCUMENT_EVERY) % 2 === 0) {
      documents.push({ path: `${folder}/CHQ-${payment.pvNo}.png`, type: "CHEQUE_COPY" });
      writeFileSync(join(server.storageDir, documents[1].path), PICTURE);
    }
    return { ...payment, documents };
  });
  return carrying;
}

// Counted in the page (a text, so that the script runner adds nothing to it): the
// thumbnails drawn, the PDF ones, and those within 200 pixels of the visible area.
const SHOWN_THUMBNAILS = `(() => {
  const pdfs = [...document.querySelectorAll('[data-file-thumbnail="pdf"]')];
  const near = pdfs.filter((element) => {
    const box = element.getBoundingClientRect();
    return box.bottom >= -200 && box.top <= innerHeight + 200 && box.right >= -200 && box.left <= innerWidth + 200;
  });
  return {
    thumbnails: document.querySelectorAll("[data-file-thumbnail]").length,
    pdfThumbnails: pdfs.length,
    pdfNearVisible: near.length,
  };
})()`;

interface Load {
  ms: number;
  heap: number;
  thumbnails: number;
  pdfThumbnails: number;
  pdfNearVisible: number;
  metaRequests: number;
  pdfFetches: number;
}

async function measure(rig: PageRig): Promise<Load[]> {
  const { context, page } = await signedInPage(rig);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  let metaRequests = 0;
  let pdfFetches = 0;
  page.on("websocket", (socket) =>
    socket.on("framesent", (frame) => {
      if (String(frame.payload).includes('"get_documents_by_paths"')) metaRequests++;
    }),
  );
  page.on("request", (request) => {
    if (/\/attachments\/.*\.pdf(\?|$)/.test(request.url())) pdfFetches++;
  });
  const loads: Load[] = [];
  // One unmeasured round warms the caches of the browser and the server.
  for (let run = 0; run <= RUNS; run++) {
    metaRequests = 0;
    pdfFetches = 0;
    const start = performance.now();
    await page.goto("/bank-payments");
    await firstRow(page).waitFor();
    const ms = performance.now() - start;
    // The thumbnails' requests and drawings settle.
    await page.waitForTimeout(1500);
    await cdp.send("HeapProfiler.collectGarbage");
    const { metrics } = (await cdp.send("Performance.getMetrics")) as { metrics: { name: string; value: number }[] };
    const heap = metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
    const shown = (await page.evaluate(SHOWN_THUMBNAILS)) as Pick<Load, "thumbnails" | "pdfThumbnails" | "pdfNearVisible">;
    if (run > 0) loads.push({ ms, heap, ...shown, metaRequests, pdfFetches });
  }
  await context.close();
  return loads;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main(): Promise<void> {
  await withPageRig(async (rig) => {
    seed(rig.server, false);
    const without = await measure(rig);
    const carrying = seed(rig.server, true);
    const withDocs = await measure(rig);

    console.log(
      `bank payments page, ${ROWS} payments of ${YEAR}, ${carrying} carrying documents, Chromium, stand-in server on loopback:`,
    );
    console.log(
      summary(
        "open /bank-payments without documents (to first rows)",
        without.map((l) => l.ms),
      ),
    );
    console.log(
      summary(
        "open /bank-payments with documents (to first rows)",
        withDocs.map((l) => l.ms),
      ),
    );
    const mb = (loads: Load[]) => `${(median(loads.map((l) => l.heap)) / 1e6).toFixed(1)} MB`;
    console.log(`script heap after the first page: without documents ${mb(without)}, with documents ${mb(withDocs)}`);
    const counts = (name: keyof Load) =>
      `${Math.min(...withDocs.map((l) => l[name]))}..${Math.max(...withDocs.map((l) => l[name]))}`;
    console.log(
      `first page with documents: ${counts("thumbnails")} thumbnails, ${counts("metaRequests")} get_documents_by_paths, ` +
        `${counts("pdfThumbnails")} PDF thumbnails (${counts("pdfNearVisible")} near the visible area), ${counts("pdfFetches")} PDFs fetched`,
    );
    if (Math.max(...withDocs.map((l) => l.thumbnails)) === 0) {
      console.log("The page drew no document thumbnails, so the counts say nothing.");
    } else {
      const worst = Math.max(...withDocs.map((l) => l.metaRequests));
      const overdrawn = withDocs.some((l) => l.pdfFetches > l.pdfNearVisible);
      console.log(
        `Targets: at most 1 metadata request for the page (worst ${worst}); PDFs drawn only near the visible area (${overdrawn ? "MORE drawn" : "held"}).`,
      );
    }
  });
}

runBenchmark(main);
