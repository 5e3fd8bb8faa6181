// Builds one web benchmark page: bundles an entry of the interface's code
// with esbuild, putting stubs in place of the server layers, and writes an
// index.html that loads it; opens it in headless Chromium. Shared by the
// table and documents benchmarks, with the command-line options of all.

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const webRoot = resolve(here, "../../web");
// The bundler and the browser driver are the interface's own packages.
export const fromWeb = createRequire(join(webRoot, "package.json"));
export const CHROMIUM = process.env.VELK_CHROMIUM ?? "/usr/bin/chromium";

// The layout the table gets from the application's style sheet, reduced to what sizes it.
const PAGE_CSS = `
  body { margin: 0; font: 14px sans-serif; }
  [data-table-id] { display: flex; flex-direction: column; height: 100%; min-height: 0; }
  [data-table-scroll] { flex: 1 1 0; min-height: 0; overflow: auto; position: relative; }
  table { table-layout: fixed; border-collapse: collapse; }
  thead tr, tbody tr { height: 36px; }
  td, th { overflow: hidden; white-space: nowrap; text-overflow: ellipsis; padding: 0 8px; }
  [data-slot="documents-cell"], [data-slot="documents-cell"] > div { display: flex; align-items: center; gap: 4px; }
  [data-file-thumbnail] { display: flex; flex: none; width: 28px; height: 28px; overflow: hidden; }
  [data-file-thumbnail] img, [data-file-thumbnail] > div, svg { width: 24px; height: 24px; }
`;

/**
 * Resolves the interface's "@/" paths, putting the given stubs (specifier to
 * file) in place; `relative` maps a relative specifier, imported from a folder
 * of web/, to a stub as well ({ "lib": { "./api": file } }).
 */
function aliases(stubs, relative) {
  return {
    name: "velk-aliases",
    setup(builder) {
      for (const [folder, specifiers] of Object.entries(relative)) {
        for (const [specifier, file] of Object.entries(specifiers)) {
          const filter = new RegExp(`^${specifier.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&")}$`);
          builder.onResolve({ filter }, (args) =>
            resolve(args.resolveDir) === join(webRoot, folder) ? { path: file } : undefined,
          );
        }
      }
      builder.onResolve({ filter: /^@\// }, async (args) => {
        if (stubs[args.path]) return { path: stubs[args.path] };
        const result = await builder.resolve(`./${args.path.slice(2)}`, { resolveDir: webRoot, kind: args.kind });
        return result.errors.length ? { errors: result.errors } : { path: result.path };
      });
      builder.onResolve({ filter: /\.css$/ }, (args) => ({ path: args.path, namespace: "no-css" }));
      builder.onLoad({ filter: /.*/, namespace: "no-css" }, () => ({ contents: "", loader: "js" }));
    },
  };
}

/** Bundles `entry` into `dir`/bench.js and writes `dir`/index.html. */
export async function buildBenchPage({ entry, dir, stubs, relative = {} }) {
  const { build } = fromWeb("esbuild");
  await build({
    entryPoints: [entry],
    bundle: true,
    format: "iife",
    target: "chrome120",
    jsx: "automatic",
    minify: true,
    define: { "process.env.NODE_ENV": '"production"' },
    outfile: join(dir, "bench.js"),
    plugins: [aliases(stubs, relative)],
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
}

/** A number given on the command line as "--name N", else the fallback. */
export function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}

/**
 * Builds a benchmark page (the options of `buildBenchPage`, without `dir`)
 * into a temporary folder, starts headless Chromium and runs `measure` with
 * the browser and the page's address; removes both afterwards.
 */
export async function withBenchPage(name, build, measure) {
  const dir = mkdtempSync(join(tmpdir(), `velk-${name}-bench-`));
  try {
    await buildBenchPage({ ...build, dir });
    const { chromium } = fromWeb("playwright-core");
    const browser = await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
      args: ["--no-sandbox", "--disable-background-networking", "--disable-gpu"],
    });
    try {
      return await measure(browser, pathToFileURL(join(dir, "index.html")).href);
    } finally {
      await browser.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
