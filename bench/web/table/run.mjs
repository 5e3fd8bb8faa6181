#!/usr/bin/env node
// Benchmark of the records table in Chromium with 10,000 payments: the first
// render, one keystroke of the table search, a page change, and the value
// filter of the PV number column (10,000 distinct values): opening its popover
// and one key typed into its search box. Prints the median, 90th percentile
// and worst time of each (targets: the table's medians under 50 ms, the
// filter's worst under 100 ms). Timings are printed, never asserted.
//
// Keystrokes are typed after a short pause, as a user does, once the table has
// built its search texts in idle time; the first keystroke typed at once after
// the first render, before those texts exist, is reported on its own line.
//
//   bench/run table [--rows 10000 --runs 15]

import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { option, withBenchPage } from "../pageBuild.mjs";

const here = dirname(fileURLToPath(import.meta.url));

const ROWS = option("rows", 10_000);
const RUNS = option("runs", 15);
const QUERIES = ["g", "gu", "gul", "gulf", "o", "of", "off", "1", "12", "123"];
/** The column whose filter is opened: one distinct value per payment. */
const FILTER_COLUMN = "pvNo";
/** Keys typed into the filter's search box, one at a time, and taken back. */
const FILTER_QUERIES = ["1", "10", "100", "1000", "10005", "1000", "100", "10", "1", ""];
/** The pause before typing, in which the table prepares its search. */
const PAUSE_MS = 500;

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1] };
}

const format = (ms) => `${ms.toFixed(1).padStart(7)} ms`;

async function main() {
  const build = {
    entry: join(here, "tableBench.tsx"),
    stubs: { "@/lib/api": join(here, "stubs/api.ts"), "@/components/connection": join(here, "stubs/connection.ts") },
    // Modules of web/lib reach the command layer by its relative path.
    relative: { lib: { "./api": join(here, "stubs/api.ts") } },
  };
  await withBenchPage("table", build, async (browser, url) => {
    const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(url);
    await page.evaluate((rows) => window.velkBench.setup(rows), ROWS);

    const first = [];
    const coldKeystrokes = [];
    const keystrokes = [];
    const pages = [];
    const filterOpens = [];
    const filterKeys = [];
    let filterLines = 0;
    // One warm-up round, not counted: the first run also compiles the code.
    for (let run = -1; run < RUNS; run++) {
      const render = await page.evaluate(() => window.velkBench.firstRender());
      const cold = await page.evaluate(() => window.velkBench.keystroke("g"));
      await page.evaluate(() => window.velkBench.keystroke(""));
      await page.waitForTimeout(PAUSE_MS);
      const typed = [];
      for (const query of QUERIES) typed.push(await page.evaluate((text) => window.velkBench.keystroke(text), query));
      await page.evaluate(() => window.velkBench.keystroke(""));
      const turned = [];
      for (let i = 0; i < 5; i++) turned.push(await page.evaluate(() => window.velkBench.pageChange()));
      // The filter: opened for the first time (the popover is mounted then), typed into, closed and opened again.
      const opened = [];
      const filterTyped = [];
      opened.push(await page.evaluate((id) => window.velkBench.openFilter(id), FILTER_COLUMN));
      filterLines = Math.max(filterLines, await page.evaluate(() => window.velkBench.filterLinesDrawn()));
      for (const query of FILTER_QUERIES)
        filterTyped.push(await page.evaluate((text) => window.velkBench.filterKeystroke(text), query));
      await page.evaluate(() => window.velkBench.closeFilter());
      opened.push(await page.evaluate((id) => window.velkBench.openFilter(id), FILTER_COLUMN));
      await page.evaluate(() => window.velkBench.closeFilter());
      if (run < 0) continue;
      filterOpens.push(...opened);
      filterKeys.push(...filterTyped);
      first.push(render);
      coldKeystrokes.push(cold);
      keystrokes.push(...typed);
      pages.push(...turned);
    }
    const shown = await page.evaluate(() => ({ rows: window.velkBench.rowsShown(), position: window.velkBench.position() }));
    if (errors.length) throw new Error(`the page failed: ${errors.join("; ")}`);

    console.log(
      `Records table, ${ROWS.toLocaleString("en-US")} rows, ${RUNS} runs (${shown.rows} rows a page, ${shown.position} after the runs)`,
    );
    console.log(`${"".padEnd(28)}${"median".padStart(10)}${"p90".padStart(10)}${"max".padStart(10)}`);
    for (const [name, samples] of [
      ["first render", first],
      ["search keystroke", keystrokes],
      ["first keystroke, at once", coldKeystrokes],
      ["page change", pages],
      ["filter open", filterOpens],
      ["filter keystroke", filterKeys],
    ]) {
      const { median, p90, max } = stats(samples);
      console.log(`${name.padEnd(28)}${format(median)}${format(p90)}${format(max)}`);
    }
    console.log(`Filter of ${FILTER_COLUMN}: at most ${filterLines} value lines drawn at once.`);
    console.log("Targets: each table median under 50 ms; filter open and keystroke under 100 ms.");
  });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
