// A display of its own for each window of the WebKitGTK lane. With no window
// manager the X server gives the keyboard focus to the window under its
// pointer, and WebDriver's pointer is not that pointer: two windows on one
// display (two test files side by side) cover each other and only the top
// one has the focus, and a window resized off the pointer loses it. A page
// in a window without the focus takes every leave of a field for a switch to
// another application, as the window does for its user. So each window gets
// a display to itself and the focus set on it (focus_window.cpp, built by the
// lane's set-up), whatever the X pointer does.

import { execFile, execFileSync, spawn } from "node:child_process";
import { mkdirSync, renameSync, statSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { WEB_ROOT } from "../globalSetup.ts";

export const XVFB = process.env.VELK_XVFB ?? "Xvfb";
/** The C++ compiler that builds the focus helper (build-essential's). */
const CXX = process.env.CXX ?? "c++";
const SCREEN = "1600x1200x24";
const FOCUS_SOURCE = join(import.meta.dirname, "focus_window.cpp");
const FOCUS_HELPER = join(WEB_ROOT, "node_modules", ".cache", "velk-webkit", "focus-window");
/** Time for the display to start and for the browser's window to show on it, on a busy machine too. */
const START_MS = 20_000;

const modified = (path: string) => statSync(path, { throwIfNoEntry: false })?.mtimeMs ?? 0;

/** Builds the focus helper when its source is newer (once per run, before the test files start). */
export function buildFocusHelperIfStale(): void {
  if (modified(FOCUS_HELPER) > modified(FOCUS_SOURCE)) return;
  mkdirSync(join(FOCUS_HELPER, ".."), { recursive: true });
  // Built beside its place and moved there whole: another run may be starting the helper meanwhile.
  const built = `${FOCUS_HELPER}.${process.pid}`;
  execFileSync(CXX, ["-O1", "-o", built, FOCUS_SOURCE, "-lX11"], { stdio: ["ignore", "ignore", "inherit"] });
  renameSync(built, FOCUS_HELPER);
}

export interface Display {
  /** The value of DISPLAY for it, ":N". */
  name: string;
  /** Gives the keyboard focus to the one window shown on it, waiting for the window to show. */
  focusWindow(): Promise<void>;
  close(): void;
}

/** Starts a virtual display; the server picks a free number and says it once it takes connections. */
export function startDisplay(): Promise<Display> {
  const server = spawn(XVFB, ["-displayfd", "3", "-screen", "0", SCREEN, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let said = "";
  let complaints = "";
  server.stderr!.on("data", (chunk: Buffer) => (complaints += chunk.toString()));
  return new Promise<Display>((resolve, reject) => {
    const fail = (why: string) => {
      server.kill();
      reject(new Error(`${XVFB} did not start: ${why}\n${complaints.trim()}`));
    };
    const timer = setTimeout(() => fail(`no display in ${START_MS / 1000} s`), START_MS);
    server.once("error", (error) => fail(String(error)));
    server.once("exit", (code) => fail(`it exited with ${code}`));
    server.stdio[3]!.on("data", (chunk: Buffer) => {
      said += chunk.toString();
      if (!said.endsWith("\n")) return;
      clearTimeout(timer);
      server.removeAllListeners("exit");
      const name = `:${said.trim()}`;
      resolve({
        name,
        async focusWindow() {
          await promisify(execFile)(FOCUS_HELPER, [String(START_MS)], { env: { ...process.env, DISPLAY: name } });
        },
        close: () => void server.kill(),
      });
    });
  });
}

/** The displays of a run's windows, each started while the window before it is in use. */
export function displaysAhead(): { take(): Promise<Display>; close(): Promise<void> } {
  const start = () => {
    const started = startDisplay();
    // A display that failed to start fails the window that takes it.
    started.catch(() => undefined);
    return started;
  };
  let next = start();
  return {
    take() {
      const taken = next;
      next = start();
      return taken;
    },
    async close() {
      (await next.catch(() => null))?.close();
    },
  };
}
