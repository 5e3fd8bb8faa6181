// Checks the desktop smoke test and the start-up benchmark ask of the page.
// They run only when the page is opened with "?smoke=1" or "?bench=1" (the
// native program adds VELK_START_QUERY to its start page) and report through
// the native log.
import { invoke, listen } from "./bridge";
import { onDragDropEvent, readFileBytes } from "./native";

function log(message: string): Promise<unknown> {
  return invoke("log_message", { level: "info", message });
}

function describe(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : JSON.stringify(error);
}

/** Calls the bridge the way the interface does and logs each outcome. */
export async function runSmokeChecks(): Promise<void> {
  await log(`[Smoke] page loaded from ${window.location.origin}`);
  try {
    const config = (await invoke("get_app_config")) as { server_url?: string | null };
    await log(`[Smoke] get_app_config answered server_url=${config?.server_url ?? "null"}`);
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

/** Runs the checks the page's query asks for. */
export function runRequestedDiagnostics(search: string): void {
  const query = new URLSearchParams(search);
  if (query.get("bench") === "1") reportFirstPaint();
  if (query.get("smoke") === "1") void runSmokeChecks().catch(() => undefined);
}
