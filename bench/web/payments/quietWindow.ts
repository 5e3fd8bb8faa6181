// A window of the interface in a Chromium of its own, driven through a bare
// devtools connection that turns on only the page and runtime domains. The
// browser driver of the other benchmarks records every socket frame in the
// page's own process (its network domain), which holds the page for hundreds
// of milliseconds per year-sized frame and lands inside the page's long
// tasks; the window of the desktop program pays nothing of the kind. The
// figures of page loads and long tasks are taken here; the driver's figures
// are printed beside them.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type WebSocket from "ws";
import { DEMO_ADMIN, type RunningServer } from "../../../test-server/src/index.ts";
import { TestClient } from "../../../test-server/src/client.ts";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../../../web/e2e/globalSetup.ts";
import { NativeDouble, installNativeShim } from "../../../web/e2e/nativeDouble.ts";
import { PAGE_PROBE, type PageProbe } from "./pageRig.ts";

type Params = Record<string, unknown>;

// The stand-in server's socket package (the benchmarks' settings give its types only).
const Socket = createRequire(import.meta.url)("../../../test-server/node_modules/ws") as typeof WebSocket;

/** Until the dashboard has drawn its figures and the page has had no long task for a second. */
export const DASHBOARD_SETTLED = `(() => {
  const probe = window.__benchProbe;
  if (!probe || !document.querySelector('[data-figure="payments"] [data-figure-value]')) return false;
  const last = probe.longTasks.reduce((end, task) => Math.max(end, task.start + task.duration), 0);
  probe.settledSince ??= performance.now();
  return performance.now() - Math.max(last, probe.settledSince) > 1000;
})()`;

/** Until the probe has seen a first row of a table. */
export const UNTIL_FIRST_ROW = `new Promise((resolve) => {
  const check = () => (window.__benchProbe.firstRowAt !== null ? resolve(true) : setTimeout(check, 20));
  check();
})`;

/** The longest task that started before `until` (0 when none passed 50 ms). */
export function longestOf(probe: PageProbe, until = Infinity): number {
  return probe.longTasks.filter((task) => task.start < until).reduce((longest, task) => Math.max(longest, task.duration), 0);
}

/** The page's end of the double's binding: each call is answered by `__velkBenchReply`. */
const BINDING_SHIM = `(() => {
  const waiting = new Map();
  let next = 1;
  window.__velkNativeDouble = (cmd, args) => new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    window.__velkBenchBinding(JSON.stringify({ id, cmd, args }));
  });
  window.__velkBenchReply = (id, reply) => { waiting.get(id)?.(reply); waiting.delete(id); };
})();`;

/** The smallest devtools client: commands on one page's session, and its binding calls. */
class Devtools {
  private nextId = 1;
  private readonly waiting = new Map<number, { resolve(value: unknown): void; reject(error: Error): void }>();
  onBinding: (payload: string) => void = () => undefined;

  constructor(private readonly socket: WebSocket) {
    socket.on("message", (data: WebSocket.RawData) => {
      const message = JSON.parse(data.toString()) as {
        id?: number;
        result?: unknown;
        error?: { message: string };
        method?: string;
        params?: { name?: string; payload?: string };
      };
      if (message.id !== undefined) {
        const entry = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) entry?.reject(new Error(message.error.message));
        else entry?.resolve(message.result);
      } else if (message.method === "Runtime.bindingCalled" && message.params?.name === "__velkBenchBinding") {
        this.onBinding(message.params.payload ?? "");
      }
    });
  }

  send<T = Params>(method: string, params: Params = {}, sessionId?: string): Promise<T> {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve: resolve as (value: unknown) => void, reject }));
  }
}

export interface QuietWindow {
  /** Loads `path` of the interface and waits until the page's probe holds a first row (or `until` holds). */
  open(path: string, until?: string): Promise<PageProbe>;
  /** Sends a devtools command to the page (a profile of a load, for one). */
  devtools<T = Params>(method: string, params?: Params): Promise<T>;
  /** Evaluates an expression in the page and gives its value. */
  evaluate<T>(expression: string): Promise<T>;
  /**
   * The stand-in server's own time to answer `command` as this window's user:
   * from the request sent to the whole reply received over loopback, before
   * anything reads it (the real server lies outside the program).
   */
  serverTime(command: string, params: Params): Promise<number>;
  close(): Promise<void>;
}

function timeReply(socket: WebSocket, command: string, params: Params): Promise<number> {
  const id = `bench-${Math.random().toString(36).slice(2)}`;
  return new Promise((resolve) => {
    const start = performance.now();
    const listener = (data: WebSocket.RawData) => {
      // The reply's id is near its start; the reply itself is left unread.
      if (
        !Buffer.from(data as Buffer)
          .subarray(0, 200)
          .toString()
          .includes(id)
      )
        return;
      socket.off("message", listener);
      resolve(performance.now() - start);
    };
    socket.on("message", listener);
    socket.send(JSON.stringify({ id, command, params }));
  });
}

function browserEndpoint(browser: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    let text = "";
    browser.stderr!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    browser.once("exit", (code) => reject(new Error(`Chromium ended (${code}) before it listened: ${text.slice(-400)}`)));
  });
}

/**
 * A window of the interface at `webUrl`, signed in as the demonstration
 * administrator of `server` (the session is taken by a client of the
 * benchmark and stored in the page's storage, as a sign-in leaves it).
 */
export async function openQuietWindow(webUrl: string, server: RunningServer): Promise<QuietWindow> {
  const signer = await TestClient.connectAuthed(server.wsUrl);
  const { sessionToken } = await signer.call<{ sessionToken: string }>("login", { pin: DEMO_ADMIN.pin });
  const profile = mkdtempSync(join(tmpdir(), "velk-bench-"));
  const browser = spawn(
    CHROMIUM_PATH,
    [...CHROMIUM_ARGS, "--headless=new", "--remote-debugging-port=0", `--user-data-dir=${profile}`, "about:blank"],
    { stdio: ["ignore", "ignore", "pipe"] },
  );
  const socket = new Socket(await browserEndpoint(browser), { maxPayload: 256 * 1024 * 1024 });
  await new Promise((resolve, reject) => socket.once("open", resolve).once("error", reject));
  const devtools = new Devtools(socket);
  const { targetId } = await devtools.send<{ targetId: string }>("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await devtools.send<{ sessionId: string }>("Target.attachToTarget", { targetId, flatten: true });
  const page = <T = Params>(method: string, params: Params = {}) => devtools.send<T>(method, params, sessionId);

  const native = new NativeDouble();
  native.connectTo(server.wsUrl);
  devtools.onBinding = (payload) => {
    const { id, cmd, args } = JSON.parse(payload) as { id: number; cmd: string; args: Params };
    // A page that has gone meanwhile no longer waits for the answer.
    void Promise.resolve(native.handle(cmd, args ?? {}))
      .then((reply) => page("Runtime.evaluate", { expression: `window.__velkBenchReply(${id}, ${JSON.stringify(reply)})` }))
      .catch(() => undefined);
  };
  const session = JSON.stringify(JSON.stringify({ token: sessionToken, url: server.wsUrl }));
  const origin = new URL(webUrl).origin;
  const seedSession = `if (location.origin === ${JSON.stringify(origin)} && !sessionStorage.getItem("velk:bench-seeded")) {
    sessionStorage.setItem("velk:bench-seeded", "1");
    localStorage.setItem("velk:session", ${session});
  }`;
  await page("Page.enable");
  await page("Runtime.enable");
  await page("Runtime.addBinding", { name: "__velkBenchBinding" });
  await page("Emulation.setDeviceMetricsOverride", { width: 1600, height: 900, deviceScaleFactor: 1, mobile: false });
  for (const source of [seedSession, BINDING_SHIM, `(${installNativeShim.toString()})();`, PAGE_PROBE]) {
    await page("Page.addScriptToEvaluateOnNewDocument", { source });
  }

  const evaluate = async <T>(expression: string): Promise<T> => {
    const { result, exceptionDetails } = await page<{ result: { value: T }; exceptionDetails?: { text: string } }>(
      "Runtime.evaluate",
      { expression, returnByValue: true, awaitPromise: true },
    );
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  const until = async (condition: string, timeoutMs = 60_000) => {
    const deadline = Date.now() + timeoutMs;
    // A page being replaced answers with an error: asked again.
    const holds = () => evaluate<boolean>(`Boolean(${condition})`).catch(() => false);
    while (!(await holds())) {
      if (Date.now() > deadline) throw new Error(`not seen within ${timeoutMs} ms: ${condition}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  };

  return {
    async open(path, condition = "window.__benchProbe?.firstRowAt !== null && window.__benchProbe?.firstRowAt !== undefined") {
      // The document left behind is marked, so that only the new one is waited for.
      await evaluate("window.__benchLeft = true");
      await page("Page.navigate", { url: new URL(path, webUrl).href });
      await until(`!window.__benchLeft && location.pathname === ${JSON.stringify(path)} && ${condition}`);
      return evaluate<PageProbe>("window.__benchProbe");
    },
    evaluate,
    devtools: page,
    serverTime: (command, params) => timeReply(signer.socket, command, params),
    async close() {
      // Closed as a user closes it, so that its helper processes have ended and left the profile.
      const ended = new Promise((resolve) => browser.once("exit", resolve));
      await devtools.send("Browser.close").catch(() => browser.kill());
      await ended;
      socket.close();
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      signer.socket.close();
    },
  };
}
