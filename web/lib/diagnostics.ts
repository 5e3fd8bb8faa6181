// Checks the desktop smoke test and the benchmarks ask of the page. They run
// only when the page is opened with "?smoke=1", "?bench=1", "?dropbench=1" or
// "?pdfcheck=1" (the native program adds VELK_START_QUERY to its start page)
// and report through the native log.
import { invoke, listen } from "./bridge";
import { loopbackUrl } from "./urlRules";
import { onDragDropEvent, readFileBytes } from "./native";

function log(message: string): Promise<unknown> {
  return invoke("log_message", { level: "info", message });
}

function describe(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : JSON.stringify(error);
}

/**
 * The address of the stand-in remote site the smoke test serves on this
 * machine ("http://127.0.0.1:<port>/"), or null for anything else: the frame
 * checks never lead the window anywhere but there.
 */
export function loopbackSite(text: string | null): string | null {
  const url = loopbackUrl(text);
  return url ? `${url.origin}/` : null;
}

/** A configuration a page outside the interface would like the program to keep. */
const FOREIGN_CONFIG = { serverUrl: "ws://foreign.invalid/ws", dbPath: null, attachmentsPath: null, logsDir: null };

// A frame of another origin (sandboxed, made by the page) that tries to reach
// the native side, and reports what it found to the page.
const FOREIGN_FRAME = `<script>
let outcome = "no bridge";
try {
  window.webkit.messageHandlers.velk.postMessage({ id: 90001, cmd: "save_app_config", args: ${JSON.stringify(FOREIGN_CONFIG)} });
  outcome = "posted to the bridge";
} catch (error) {}
parent.postMessage({ smokeFrame: outcome }, "*");
<\/script>`;

const wait = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

const FRAME_OUTCOMES = ["no bridge", "posted to the bridge"];

/** The first report of the frame, or "no answer" after five seconds. */
function frameReport(frame: HTMLIFrameElement, blocked: Promise<string>): Promise<string> {
  return new Promise((done) => {
    const onMessage = (event: MessageEvent) => {
      if (event.source !== frame.contentWindow) return;
      const outcome = (event.data as { smokeFrame?: unknown } | null)?.smokeFrame;
      finish(`answered: ${FRAME_OUTCOMES.find((known) => known === outcome) ?? "something else"}`);
    };
    const timer = setTimeout(() => finish("no answer"), 5000);
    function finish(outcome: string) {
      clearTimeout(timer);
      window.removeEventListener("message", onMessage);
      done(outcome);
    }
    window.addEventListener("message", onMessage);
    void blocked.then(finish);
  });
}

/** Frames of other origins must not reach the native side; the window must not leave the interface. */
async function runFrameChecks(site: string | null): Promise<void> {
  const foreign = document.createElement("iframe");
  foreign.sandbox.add("allow-scripts");
  foreign.srcdoc = FOREIGN_FRAME;
  foreign.hidden = true;
  const foreignReport = frameReport(foreign, new Promise(() => undefined));
  document.body.appendChild(foreign);
  await log(`[Smoke] foreign frame ${await foreignReport}`);
  foreign.remove();
  if (!site) {
    await log("[Smoke] remote site checks skipped");
    return;
  }

  const remote = document.createElement("iframe");
  remote.hidden = true;
  remote.src = `${site}frame.html`;
  const violations = new AbortController();
  const blocked = new Promise<string>((done) => {
    const listener = (event: SecurityPolicyViolationEvent) => {
      if (event.blockedURI.startsWith(site.slice(0, -1))) done(`blocked by ${event.effectiveDirective}`);
    };
    document.addEventListener("securitypolicyviolation", listener, { signal: violations.signal });
  });
  const remoteReport = frameReport(remote, blocked);
  document.body.appendChild(remote);
  await log(`[Smoke] remote frame ${await remoteReport}`);
  violations.abort();
  remote.remove();

  // An outside address on purpose: the check is that the window refuses to leave.
  // eslint-disable-next-line @next/next/no-location-assign-relative-destination
  window.location.assign(`${site}nav.html`);
  await wait(2000);
  await log(`[Smoke] window stayed at ${window.location.href}`);
}

/** Calls the bridge the way the interface does and logs each outcome. */
export async function runSmokeChecks(site: string | null = null): Promise<void> {
  await log(`[Smoke] page loaded from ${window.location.origin}`);
  try {
    const config = (await invoke("get_app_config")) as { server_url?: string | null };
    await log(`[Smoke] get_app_config answered server_url=${config?.server_url ?? "null"}`);
    await log(`[Smoke] get_app_config keys ${Object.keys(config ?? {}).join(",")}`);
  } catch (error) {
    await log(`[Smoke] get_app_config failed: ${describe(error)}`);
  }
  try {
    await invoke("plugin:window|set_title", { value: "changed" });
    await log("[Smoke] forbidden command was allowed");
  } catch (error) {
    await log(`[Smoke] forbidden command refused: ${describe(error)}`);
  }
  try {
    const version = await invoke("plugin:app|version");
    await log(`[Smoke] granted command answered ${String(version)}`);
  } catch (error) {
    await log(`[Smoke] granted command failed: ${describe(error)}`);
  }
  try {
    let delivered: (payload: unknown) => void = () => undefined;
    const received = new Promise<unknown>((resolve) => (delivered = resolve));
    const stop = await listen("SMOKE_PING", (e) => delivered(e.payload));
    await invoke("plugin:event|emit", { event: "SMOKE_PING", payload: { n: 1 } });
    const payload = await Promise.race([received, new Promise((r) => setTimeout(() => r("timeout"), 5000))]);
    stop();
    await log(`[Smoke] event delivered ${JSON.stringify(payload)}`);
  } catch (error) {
    await log(`[Smoke] event failed: ${describe(error)}`);
  }
  try {
    const response = await fetch("/index.txt");
    await log(`[Smoke] route payload ${response.status} ${response.headers.get("content-type")}`);
  } catch (error) {
    await log(`[Smoke] route payload failed: ${describe(error)}`);
  }
  try {
    await invoke("read_file_bytes", { path: "/etc/hostname" });
    await log("[Smoke] undropped file was read");
  } catch (error) {
    await log(`[Smoke] undropped file refused: ${describe(error)}`);
  }
  await runFrameChecks(site);
  let last = "";
  await onDragDropEvent((event) => {
    if (event.type !== last) void log(`[Smoke] drag ${event.type}`);
    last = event.type;
    if (event.type !== "drop") return;
    for (const path of event.paths) {
      readFileBytes(path)
        .then((bytes) => log(`[Smoke] dropped ${path} read ${bytes.length} bytes`))
        .catch((error: unknown) => log(`[Smoke] dropped ${path} failed: ${describe(error)}`));
    }
  });
  await log("[Smoke] done");
}

/**
 * Reports the wall-clock time (ms since the epoch) of the page's first paint,
 * from the paint timing entries when the engine records them, else from the
 * second animation frame.
 */
export function reportFirstPaint(): void {
  let reported = false;
  const report = (epochMs: number) => {
    if (reported) return;
    reported = true;
    void log(`[Bench] first paint at ${epochMs.toFixed(1)}`).catch(() => undefined);
  };
  const painted = performance
    .getEntriesByType("paint")
    .find((e) => e.name === "first-contentful-paint" || e.name === "first-paint");
  if (painted) {
    report(performance.timeOrigin + painted.startTime);
    return;
  }
  try {
    const observer = new PerformanceObserver((list) => {
      const entry = list.getEntries()[0];
      if (entry) {
        observer.disconnect();
        report(performance.timeOrigin + entry.startTime);
      }
    });
    observer.observe({ type: "paint", buffered: true });
  } catch {
    // Paint timing not supported.
  }
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      // Fall back to the frame time when no paint entry arrived by now.
      setTimeout(() => report(performance.timeOrigin + performance.now()), 500);
    }),
  );
}

/**
 * Reads every file dropped on the window the way the dialogs do (through
 * `readFileBytes`, into a byte array) and reports how long each took, from
 * the drop reaching the page to the bytes being there.
 */
export async function runDropReadBenchmark(): Promise<void> {
  await onDragDropEvent((event) => {
    if (event.type !== "drop") return;
    const start = performance.now();
    for (const path of event.paths) {
      readFileBytes(path)
        .then((bytes) =>
          log(`[Bench] dropped file read: ${bytes.length} bytes in ${(performance.now() - start).toFixed(0)} ms`),
        )
        .catch((error: unknown) => log(`[Bench] dropped file failed: ${describe(error)}`));
    }
  });
  await log("[Bench] drop listener ready");
}

/** Runs the checks the page's query asks for. */
export function runRequestedDiagnostics(search: string): void {
  const query = new URLSearchParams(search);
  if (query.get("bench") === "1") reportFirstPaint();
  if (query.get("dropbench") === "1") void runDropReadBenchmark().catch(() => undefined);
  if (query.get("smoke") === "1") void runSmokeChecks(loopbackSite(query.get("remote"))).catch(() => undefined);
  if (query.get("pdfcheck") === "1") {
    void import("./documents/pdfThumbnailCheck")
      .then(({ loopbackAttachment, runPdfThumbnailCheck }) =>
        runPdfThumbnailCheck(log, loopbackAttachment(query.get("pdfsrc"))),
      )
      .catch((error: unknown) => log(`[PdfCheck] failed: ${describe(error)}`));
  }
}
