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

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const webRoot = resolve(here, "../../../web");
// The bundler and the browser driver are the interface's own packages.
const fromWeb = createRequire(join(webRoot, "package.json"));
const { build } = fromWeb("esbuild");
const { chromium } = fromWeb("playwright-core");

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}
const ROWS = option("rows", 10_000);
const RUNS = option("runs", 15);
const CHROMIUM = process.env.VELK_CHROMIUM ?? "/usr/bin/chromium";
const QUERIES = ["g", "gu", "gul", "gulf", "o", "of", "off", "1", "12", "123"];
/** The column whose filter is opened: one distinct value per payment. */
const FILTER_COLUMN = "pvNo";
/** Keys typed into the filter's search box, one at a time, and taken back. */
const FILTER_QUERIES = ["1", "10", "100", "1000", "10005", "1000", "100", "10", "1", ""];
/** The pause before typing, in which the table prepares its search. */
const PAUSE_MS = 500;

/** Resolves the interface's "@/" paths, putting the benchmark's stubs in place of the server layers. */
const aliases = {
  name: "velk-aliases",
  setup(builder) {
    const stubs = { "@/lib/api": "stubs/api.ts", "@/components/connection": "stubs/connection.ts" };
    // Modules of web/lib reach the command layer by its relative path.
    builder.onResolve({ filter: /^\.\/api$/ }, (args) =>
      resolve(args.resolveDir) === join(webRoot, "lib") ? { path: join(here, stubs["@/lib/api"]) } : undefined,
    );
    builder.onResolve({ filter: /^@\// }, async (args) => {
      if (stubs[args.path]) return { path: join(here, stubs[args.path]) };
      const result = await builder.resolve(`./${args.path.slice(2)}`, { resolveDir: webRoot, kind: args.kind });
      return result.errors.length ? { errors: result.errors } : { path: result.path };
    });
    builder.onResolve({ filter: /\.css$/ }, (args) => ({ path: args.path, namespace: "no-css" }));
    builder.onLoad({ filter: /.*/, namespace: "no-css" }, () => ({ contents: "", loader: "js" }));
  },
};

// The layout the table gets from the application's style sheet, reduced to what sizes it.
const PAGE_CSS = `
  body { margin: 0; font: 14px sans-serif; }
  [data-table-id] { display: flex; flex-direction: column; height: 100%; min-height: 0; }
  [data-table-scroll] { flex: 1 1 0; min-height: 0; overflow: auto; position: relative; }
  table { table-layout: fixed; border-collapse: collapse; }
  thead tr, tbody tr { height: 36px; }
  td, th { overflow: hidden; white-space: nowrap; text-overflow: ellipsis; padding: 0 8px; }
`;

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1] };
}

const format = (ms) => `${ms.toFixed(1).padStart(7)} ms`;

async function main() {
  const dir = mkdtempSync(join(tmpdir(), "velk-table-bench-"));
  try {
    await build({
      entryPoints: [join(here, "tableBench.tsx")],
      bundle: true,
      format: "iife",
      target: "chrome120",
      jsx: "automatic",
      minify: true,
      define: { "process.env.NODE_ENV": '"production"' },
      outfile: join(dir, "bench.js"),
      plugins: [aliases],
      // Packages resolve from the interface's node_modules, the settings from its tsconfig.
      absWorkingDir: webRoot,
      nodePaths: [join(webRoot, "node_modules")],
      tsconfig: join(webRoot, "tsconfig.json"),
      logLevel: "error",
    });
    writeFileSync(
      join(dir, "index.html"),
      `<!doctype html><html><head><meta charset="utf-8"><style>${PAGE_CSS}</style></head><body><div id="root"></div><script src="bench.js"></script></body></html>`,
    );

    const browser = await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
      args: ["--no-sandbox", "--disable-background-networking", "--disable-gpu"],
    });
    try {
      const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      await page.goto(pathToFileURL(join(dir, "index.html")).href);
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
    } finally {
      await browser.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
