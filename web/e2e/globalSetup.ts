// Once per e2e run: build the static export when its sources are newer,
// serve it, and start one headless Chromium that every test file connects to.

import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { chromium, type BrowserServer } from "playwright-core";
import type { TestProject } from "vitest/node";
import { startStaticServer } from "./staticServer";

export const WEB_ROOT = join(import.meta.dirname, "..");
export const EXPORT_DIR = join(WEB_ROOT, "out");
const SOURCES = ["app", "components", "lib", "public", "next.config.ts", "postcss.config.mjs", "package-lock.json"];

// The full browser, which the benchmarks run the pages in.
export const CHROMIUM_PATH = process.env.VELK_CHROMIUM ?? "/usr/bin/chromium";
// The suite's browser: Chromium's headless shell, the same engine as the browser
// above (one Debian source, one version) without the browser's own user
// interface. A browser context of the full browser is a window with its frame
// and toolbar: opening a page and signing in took a third more processor time.
export const HEADLESS_SHELL_PATH = process.env.VELK_HEADLESS_SHELL ?? "/usr/lib/chromium/chromium-headless-shell";

// Chromium keeps only the last --disable-features it is given, so the list below repeats the one Playwright gives
// (playwright-core's chromiumSwitches) before the features turned off here; `checkDisabledFeatures` fails the run
// when Playwright's list names one this list lacks.
const PLAYWRIGHT_DISABLED_FEATURES = [
  "AvoidUnnecessaryBeforeUnloadCheckSync",
  "DestroyProfileOnBrowserClose",
  "HttpsUpgrades",
  "HttpsFirstBalancedModeAutoEnable",
  "LensOverlay",
  "MediaRouter",
  "PaintHolding",
  "SuppressFullscreenFromUnfocusedView",
  "ThirdPartyStoragePartitioning",
  "AvoidCorsURLLoaderRestartOnRedirect",
  "TcpPortRandomizationWin",
  "OptimizationHints",
  "NetworkTimeServiceQuerying",
  "AimEnabled",
  "PreconnectToSearch",
  "msForceBrowserSignIn",
  "msEdgeUpdateLaunchServicesPreferredVersion",
];
// A headless Chromium still builds the address bar's pop-ups, pages of its own
// (chrome://omnibox-popup.top-chrome/) in a renderer of their own, for every
// window, and a browser context is a window: they took a quarter of the
// processor time of a test file. The pages under test never see them.
const DISABLED_FEATURES = ["WebUIOmniboxPopup", "WebUIOmniboxAimPopup"];

export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-background-networking",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-component-update",
  "--disable-sync",
  `--disable-features=${[...PLAYWRIGHT_DISABLED_FEATURES, ...DISABLED_FEATURES].join(",")}`,
];

const featureLists = (commandLine: string) =>
  commandLine
    .split(/[\0 ]/)
    .filter((arg) => arg.startsWith("--disable-features="))
    .map((arg) => arg.slice("--disable-features=".length).split(","));

/**
 * Fails when the browser of process `pid` was started with a feature turned off that its last --disable-features
 * (the one Chromium keeps) leaves on: Playwright's own list named a feature that `PLAYWRIGHT_DISABLED_FEATURES`
 * lacks.
 */
function checkDisabledFeatures(pid: number): void {
  const lists = featureLists(readFileSync(`/proc/${pid}/cmdline`, "utf8"));
  const kept = new Set(lists.at(-1) ?? []);
  const dropped = [...new Set(lists.flat())].filter((feature) => !kept.has(feature));
  if (dropped.length > 0) {
    throw new Error(
      `Chromium was started with a --disable-features list that drops ${dropped.join(", ")}: ` +
        "add them to PLAYWRIGHT_DISABLED_FEATURES in web/e2e/globalSetup.ts",
    );
  }
}

declare module "vitest" {
  export interface ProvidedContext {
    browserEndpoint: string;
    exportUrl: string;
  }
}

function newestSourceTime(path: string): number {
  let stat;
  try {
    stat = statSync(path);
  } catch {
    return 0;
  }
  if (!stat.isDirectory()) return /\.test\.tsx?$/.test(path) ? 0 : stat.mtimeMs;
  return Math.max(0, ...readdirSync(path).map((name) => newestSourceTime(join(path, name))));
}

export function buildExportIfStale(): void {
  const built = newestSourceTime(join(EXPORT_DIR, "index.html"));
  const sources = Math.max(...SOURCES.map((name) => newestSourceTime(join(WEB_ROOT, name))));
  if (built > sources) return;
  console.log("[e2e] building the static export");
  execFileSync("npx", ["next", "build"], {
    cwd: WEB_ROOT,
    stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env, NEXT_TELEMETRY_DISABLED: "1" },
  });
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  buildExportIfStale();
  const exportServer = await startStaticServer(EXPORT_DIR);
  // Playwright starts the browser on a fresh temporary profile and removes it at close.
  let browser: BrowserServer;
  try {
    browser = await chromium.launchServer({ executablePath: HEADLESS_SHELL_PATH, headless: true, args: CHROMIUM_ARGS });
  } catch (error) {
    await exportServer.close();
    throw error;
  }
  try {
    checkDisabledFeatures(browser.process().pid!);
  } catch (error) {
    await browser.close();
    await exportServer.close();
    throw error;
  }
  project.provide("browserEndpoint", browser.wsEndpoint());
  project.provide("exportUrl", exportServer.url);
  return async () => {
    await browser.close();
    await exportServer.close();
  };
}
