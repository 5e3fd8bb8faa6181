// What an e2e test file uses: the shared browser, a stand-in server of its
// own, and pages of the interface with the native double installed.

import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { inject } from "vitest";
import { startServer, type RunningServer, type ServerOptions } from "../../test-server/src/index.ts";
import { NativeDouble } from "./nativeDouble.ts";
import { letToastsGoBeforeActions, recordToasts } from "./toasts.ts";

export { NativeDouble } from "./nativeDouble.ts";

/** How long a page action or wait may take. */
export const ACTION_TIMEOUT_MS = 30_000;

export interface App {
  page: Page;
  context: BrowserContext;
  native: NativeDouble;
  /** Uncaught errors of the page's scripts. */
  pageErrors: string[];
  /** Opens a path of the interface (with its query) and waits for the document. */
  open(path: string): Promise<void>;
  /** The current path and query of the page. */
  location(): string;
  close(): Promise<void>;
}

export interface AppOptions {
  colorScheme?: "light" | "dark";
  /** The page's size from the start, where the default would be measured first and then resized. */
  viewport?: { width: number; height: number };
}

export interface E2E {
  server: RunningServer;
  browser: Browser;
  exportUrl: string;
  /** A new browser context (its own storage) with one page and a fresh native double. */
  newApp(options?: AppOptions): Promise<App>;
  close(): Promise<void>;
}

/** The commands the page sends over its sockets from now on, in order. */
export function recordCommands(page: Page): string[] {
  const sent: string[] = [];
  page.on("websocket", (socket) =>
    socket.on("framesent", ({ payload }) => {
      try {
        const command = (JSON.parse(String(payload)) as { command?: unknown }).command;
        if (typeof command === "string") sent.push(command);
      } catch {
        // Not a request frame.
      }
    }),
  );
  return sent;
}

/** Stops the page's time a moment from now; a busy machine may spend that moment before the clock hears it. */
export async function pauseClock(page: Page): Promise<void> {
  for (;;) {
    try {
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      return;
    } catch (error) {
      if (!String(error).includes("Cannot fast-forward to the past")) throw error;
    }
  }
}

export async function startE2E(serverOptions: ServerOptions = {}): Promise<E2E> {
  const browser = await chromium.connect(inject("browserEndpoint"));
  const exportUrl = inject("exportUrl");
  const server = await startServer({ port: 0, webExportDir: null, ...serverOptions });
  const apps = new Set<App>();

  async function newApp(options: AppOptions = {}): Promise<App> {
    const context = await browser.newContext({
      baseURL: exportUrl,
      colorScheme: options.colorScheme ?? "light",
      ...(options.viewport ? { viewport: options.viewport } : {}),
    });
    // Waits for a condition end well inside the test's own time-out, so a failure names what it waited for.
    context.setDefaultTimeout(ACTION_TIMEOUT_MS);
    const native = new NativeDouble();
    await native.install(context);
    await recordToasts(context);
    // Every page of the context, the first and any a test opens beside it; the page may close before the call ends.
    context.on("page", (opened) => void letToastsGoBeforeActions(opened).catch(() => undefined));
    const page = await context.newPage();
    const pageErrors: string[] = [];
    page.on("pageerror", (error) => pageErrors.push(error.message));
    const app: App = {
      page,
      context,
      native,
      pageErrors,
      async open(path) {
        await page.goto(path, { waitUntil: "domcontentloaded" });
      },
      location() {
        const url = new URL(page.url());
        return url.pathname + url.search;
      },
      async close() {
        apps.delete(app);
        await context.close();
      },
    };
    apps.add(app);
    return app;
  }

  return {
    server,
    browser,
    exportUrl,
    newApp,
    async close() {
      for (const app of [...apps]) await app.close();
      await server.close();
      await browser.close();
    },
  };
}
