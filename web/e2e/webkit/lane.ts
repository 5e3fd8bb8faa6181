// The WebKitGTK lane of the shared scenarios: the engine the window uses,
// driven through its WebDriver server and its MiniBrowser. Each window is a
// WebDriver session of its own (the driver holds one session at a time),
// and each has its own server of the static export: the page's origin, so
// its storage, is its own, and that server hands every page the native
// double's script first, as the driver cannot add a script to a page
// before the page's own. The double's page side asks the test process over
// that server. Each window shows on a display of its own, holding its
// keyboard focus (display.ts).

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Builder, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { startServer } from "../../../test-server/src/index.ts";
import { EXPORT_DIR } from "../globalSetup.ts";
import { installNativeShim, NativeDouble } from "../nativeDouble.ts";
import { startStaticServer, type StaticServer } from "../staticServer.ts";
import {
  countScript,
  describeTarget,
  firstScript,
  firstShownScript,
  waitUntil,
  type Lane,
  type LaneRun,
  type Target,
  type Ui,
} from "../lanes/ui.ts";
import { displaysAhead, type Display } from "./display.ts";
import { MINI_BROWSER, WEBKIT_DRIVER } from "./globalSetup.ts";

const DOUBLE_SCRIPT = "/__velk-native-double.js";
const DOUBLE_CALL = "/__velk-native-double";
const PAGE_ERROR = "/__velk-page-error";
const WINDOW_SIZE = { width: 1280, height: 800 };
const KEY_DELAY_MS = 25;
/** Time for a new MiniBrowser to start its session, on a busy machine too; a few seconds when it comes up at all. */
const SESSION_START_MS = 45_000;

/** The double's page side: calls and uncaught errors go to the test process through the page's own server. */
const DOUBLE_SOURCE = `(() => {
  const post = (path, body) =>
    fetch(path, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
  window.__velkNativeDouble = (cmd, args) => post(${JSON.stringify(DOUBLE_CALL)}, { cmd, args }).then((reply) => reply.json());
  const report = (message) => void post(${JSON.stringify(PAGE_ERROR)}, { message: String(message) });
  window.addEventListener("error", (event) => report(event.error?.message ?? event.message));
  window.addEventListener("unhandledrejection", (event) => report(event.reason?.message ?? event.reason));
})();
(${installNativeShim.toString()})();
`;

const KEYS: Record<string, string> = {
  Enter: Key.ENTER,
  Escape: Key.ESCAPE,
  Tab: Key.TAB,
  Backspace: Key.BACK_SPACE,
  Delete: Key.DELETE,
  ArrowUp: Key.ARROW_UP,
  ArrowDown: Key.ARROW_DOWN,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT,
  Home: Key.HOME,
  End: Key.END,
  PageUp: Key.PAGE_UP,
  PageDown: Key.PAGE_DOWN,
  Space: Key.SPACE,
  Control: Key.CONTROL,
  Shift: Key.SHIFT,
  Alt: Key.ALT,
  Meta: Key.META,
  Slash: "/",
  Backslash: "\\",
  Period: ".",
  Comma: ",",
  Minus: "-",
  Equal: "=",
  Semicolon: ";",
  Quote: "'",
  Backquote: "`",
  BracketLeft: "[",
  BracketRight: "]",
};

/** The WebDriver key of a name as the scenarios write it ("Enter", "a", "KeyH", "Digit1"). */
export function webDriverKey(name: string): string {
  if (KEYS[name]) return KEYS[name];
  const code = /^(?:Key|Digit)(.)$/.exec(name);
  if (code) return code[1].toLowerCase();
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for "${name}"`);
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

function readBody(request: IncomingMessage): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      try {
        resolve(JSON.parse(Buffer.concat(chunks).toString("utf8")));
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
    request.on("error", reject);
  });
}

/** Answers the double's requests; false for every other request. */
function doubleRoutes(native: NativeDouble, errors: string[]) {
  const answer = async (request: IncomingMessage, response: ServerResponse) => {
    const body = (await readBody(request)) as { cmd?: string; args?: Record<string, unknown>; message?: string };
    if (request.url === PAGE_ERROR) {
      errors.push(String(body.message));
      response.writeHead(204).end();
      return;
    }
    const reply = await native.handle(String(body.cmd), body.args ?? {});
    response.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(reply));
  };
  return (request: IncomingMessage, response: ServerResponse): boolean => {
    if (request.url === DOUBLE_SCRIPT) {
      response.writeHead(200, { "content-type": "text/javascript; charset=utf-8", "cache-control": "no-store" });
      response.end(DOUBLE_SOURCE);
      return true;
    }
    if (request.method !== "POST" || (request.url !== DOUBLE_CALL && request.url !== PAGE_ERROR)) return false;
    answer(request, response).catch((error: unknown) => response.writeHead(500).end(String(error)));
    return true;
  };
}

/** What the pointer would hit at the middle of an element. Self-contained: sent to the page. */
function coverOf(element: Element): string {
  const box = element.getBoundingClientRect();
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return hit ? hit.outerHTML.slice(0, 300) : "nothing";
}

/** A window's browser: its WebDriver session, the driver's server and the display the browser shows on. */
interface Session {
  driver: WebDriver;
  end(): Promise<void>;
}

/**
 * Starts the engine's WebDriver server and a session in a new MiniBrowser, retrying while the server starts. A
 * browser that does not come up (seen once: it could not open the display) leaves the server waiting for it with no
 * end, so a session not started in time is given up and started once more in a new server.
 */
async function startSession(takeDisplay: () => Promise<Display>): Promise<Session> {
  try {
    return await startSessionOnce(await takeDisplay());
  } catch (error) {
    console.warn(`[webkit] ${String(error)}; starting a new browser`);
    return startSessionOnce(await takeDisplay());
  }
}

async function startSessionOnce(display: Display): Promise<Session> {
  let server: ChildProcess | undefined;
  try {
    const port = await freePort();
    server = spawn(WEBKIT_DRIVER, [`--port=${port}`], {
      stdio: ["ignore", "ignore", "inherit"],
      // The driver starts the browser with its own environment. The browser paints with the processor: on Xvfb
      // the engine's GPU painting goes through Mesa's software GL, whose painting threads crashed the web process
      // (seen once in a full run, in swrast_dri.so), and the processor paints the same layout.
      env: {
        ...process.env,
        DISPLAY: display.name,
        GDK_BACKEND: "x11",
        WAYLAND_DISPLAY: undefined,
        WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1",
      },
    });
    const driver = await startDriverSession(server, port, display);
    const started = server;
    return {
      driver,
      async end() {
        await driver.quit().catch(() => undefined);
        started.kill();
        display.close();
      },
    };
  } catch (error) {
    server?.kill();
    display.close();
    throw error;
  }
}

/** A session of the WebDriver server at `port`, its window sized and given the focus of its display. */
async function startDriverSession(server: ChildProcess, port: number, display: Display): Promise<WebDriver> {
  const capabilities = {
    browserName: "MiniBrowser",
    "webkitgtk:browserOptions": { binary: MINI_BROWSER, args: ["--automation"] },
  };
  let timer: NodeJS.Timeout | undefined;
  const givenUp = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no session in ${SESSION_START_MS / 1000} s`)), SESSION_START_MS);
  });
  try {
    const started = waitUntil("the WebKit WebDriver server to start a session", async () => {
      if (server.exitCode !== null) throw new Error(`${WEBKIT_DRIVER} exited with ${server.exitCode}`);
      try {
        return await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      } catch (error) {
        // Refused while the server is still starting; anything else is a real failure.
        if (String(error).includes("ECONNREFUSED")) return undefined;
        throw error;
      }
    });
    // The server killed below ends the wait for a session given up.
    started.catch(() => undefined);
    const driver = await Promise.race([started, givenUp]);
    await driver.manage().window().setRect(WINDOW_SIZE);
    await display.focusWindow();
    // The page sees the focus once the browser has taken it from the display.
    await waitUntil("the new window to have the focus", async () =>
      (await driver.executeScript<boolean>("return document.hasFocus();")) ? true : undefined,
    );
    return driver;
  } finally {
    clearTimeout(timer);
  }
}

function webkitUi(
  driver: WebDriver,
  site: StaticServer,
  native: NativeDouble,
  errors: string[],
  stop: () => Promise<void>,
): Ui {
  const files = mkdtempSync(join(tmpdir(), "velk-webkit-files-"));
  /** The first shown match, or null; also null when the match went away while the driver handed it over. */
  const firstShown = (target: Target) =>
    driver.executeScript<WebElement | null>(`return ${firstShownScript(target)};`).catch((error: unknown) => {
      if ((error as Error).name === "StaleElementReferenceError") return null;
      throw error;
    });
  const shown = (target: Target) => waitUntil(describeTarget(target), async () => (await firstShown(target)) ?? undefined);
  /**
   * The first shown match, brought to the middle of the view as a person scrolls to what they point at
   * (the driver alone scrolls it just into view, where the table's pinned column covers it).
   */
  const inView = async (target: Target) => {
    const element = await shown(target);
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center", inline: "center" });', element);
    return element;
  };
  const evaluate = async <A, R>(fn: (arg: A) => R | Promise<R>, arg: A): Promise<R> => {
    const outcome = await driver.executeAsyncScript<{ ok: boolean; value: R; error: string }>(
      `const done = arguments[arguments.length - 1];
       Promise.resolve()
         .then(() => (${fn.toString()})(arguments[0]))
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      arg,
    );
    if (!outcome.ok) throw new Error(`in the page: ${outcome.error}`);
    return outcome.value;
  };
  const onShown = async <R>(target: Target, script: string, arg?: string): Promise<R> =>
    driver.executeScript<R>(script, await shown(target), arg);
  return {
    lane: "webkit",
    native,
    async open(path) {
      await driver.get(new URL(path, site.url).href);
    },
    async resize(width, height) {
      // The browser's own window frames the page: it is sized once, measured, and sized again by what the frame took.
      await driver.manage().window().setRect({ width, height });
      const [pageWidth, pageHeight] = await driver.executeScript<[number, number]>("return [innerWidth, innerHeight];");
      await driver
        .manage()
        .window()
        .setRect({ width: 2 * width - pageWidth, height: 2 * height - pageHeight });
    },
    async location() {
      const url = new URL(await driver.getCurrentUrl());
      return url.pathname + url.search;
    },
    async waitFor(target, state = "shown") {
      await waitUntil(`${describeTarget(target)} ${state === "shown" ? "to show" : "to go"}`, async () =>
        ((await firstShown(target)) !== null) === (state === "shown") ? true : undefined,
      );
    },
    count: (target) => driver.executeScript<number>(`return ${countScript(target)};`),
    async click(target) {
      const element = await inView(target);
      try {
        await element.click();
      } catch (error) {
        // The driver finds another element, or none of this one, where the pointer would go.
        const { name, message } = error as Error;
        const unexplained = name === "WebDriverError" && message === "";
        if (name !== "ElementClickInterceptedError" && name !== "ElementNotInteractableError" && !unexplained) throw error;
        const cover = await driver.executeScript<string>(`return (${coverOf})(arguments[0]);`, element);
        // The driver now and then fails a click without saying why; the page's side is what can be told.
        if (unexplained)
          throw new Error(
            `the driver's click on ${describeTarget(target)} failed unexplained; the pointer there meets ${cover}`,
          );
        throw new Error(`${describeTarget(target)} cannot be clicked: the pointer there meets ${cover}`);
      }
    },
    hover: async (target) =>
      driver
        .actions()
        .move({ origin: await inView(target) })
        .perform(),
    focus: (target) => onShown(target, "arguments[0].focus();"),
    isFocused: (target) => onShown(target, "return arguments[0] === document.activeElement;"),
    text: (target) => onShown(target, 'return arguments[0].textContent ?? "";'),
    value: (target) => onShown(target, "return arguments[0].value;"),
    attribute: (target, name) => onShown(target, "return arguments[0].getAttribute(arguments[1]);", name),
    async type(text) {
      let actions = driver.actions();
      for (const character of text) actions = actions.sendKeys(character).pause(KEY_DELAY_MS);
      await actions.perform();
    },
    async press(...keys) {
      for (const combination of keys) {
        const parts = combination.split("+").map(webDriverKey);
        const key = parts.pop() as string;
        let actions = driver.actions();
        for (const modifier of parts) actions = actions.keyDown(modifier);
        actions = actions.sendKeys(key);
        for (const modifier of parts.reverse()) actions = actions.keyUp(modifier);
        await actions.pause(KEY_DELAY_MS).perform();
      }
    },
    async pickFiles(opener, input, picked) {
      const paths = picked.map((file) => {
        const path = join(mkdtempSync(join(files, "pick-")), file.name);
        writeFileSync(path, file.buffer);
        return path;
      });
      const element = await waitUntil(
        describeTarget(input),
        async () => (await driver.executeScript<WebElement | null>(`return ${firstScript(input)};`)) ?? undefined,
      );
      // Under automation the engine dismisses the chooser the page opens (no files are queued for it) and
      // the driver sets the files on the input itself. Set while that chooser was still open, the pick was
      // lost now and then; waiting for the dismissal first keeps the order a person's pick has.
      await driver.executeScript(
        'arguments[0].addEventListener("cancel", () => { arguments[0].dataset.chooserDismissed = "yes"; }, { once: true });',
        element,
      );
      await (await shown(opener)).click();
      await waitUntil(
        `the file chooser opened from ${describeTarget(opener)} to be dismissed`,
        async () =>
          (await driver.executeScript<boolean>('return arguments[0].dataset.chooserDismissed === "yes";', element)) ||
          undefined,
      );
      await driver.executeScript("delete arguments[0].dataset.chooserDismissed;", element);
      await element.sendKeys(paths.join("\n"));
    },
    evaluate,
    async screenshot(path) {
      writeFileSync(path, Buffer.from(await driver.takeScreenshot(), "base64"));
    },
    errors: () => errors,
    async close() {
      rmSync(files, { recursive: true, force: true });
      await stop();
    },
  };
}

export const webkitLane: Lane = {
  name: "webkit",
  async start(serverOptions = {}): Promise<LaneRun> {
    const server = await startServer({ port: 0, webExportDir: null, ...serverOptions });
    const open = new Set<Ui>();
    const displays = displaysAhead();
    return {
      server,
      async newUi() {
        const native = new NativeDouble();
        const errors: string[] = [];
        const site = await startStaticServer(EXPORT_DIR, { firstScript: DOUBLE_SCRIPT, handle: doubleRoutes(native, errors) });
        let session: Session;
        try {
          session = await startSession(displays.take);
        } catch (error) {
          await site.close();
          throw error;
        }
        const ui = webkitUi(session.driver, site, native, errors, async () => {
          open.delete(ui);
          await session.end();
          await site.close();
        });
        open.add(ui);
        return ui;
      },
      async close() {
        for (const ui of [...open]) await ui.close();
        await displays.close();
        await server.close();
      },
    };
  },
};
