// Once per run of the WebKitGTK lane: check that the engine's WebDriver
// server, its browser and the virtual display server are there, and build the
// static export and the focus helper when their sources are newer.

import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { buildExportIfStale } from "../globalSetup.ts";
import { XVFB, buildFocusHelperIfStale } from "./display.ts";

export const WEBKIT_DRIVER = process.env.VELK_WEBKIT_DRIVER ?? "WebKitWebDriver";
export const MINI_BROWSER = process.env.VELK_MINI_BROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

function executable(path: string): boolean {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

function onPath(command: string): boolean {
  if (command.includes("/")) return executable(command);
  return (process.env.PATH ?? "").split(delimiter).some((folder) => folder && executable(join(folder, command)));
}

export default function setup(): void {
  if (!onPath(WEBKIT_DRIVER)) throw new Error(`${WEBKIT_DRIVER} is missing: scripts/setup installs webkit2gtk-driver`);
  if (!executable(MINI_BROWSER)) throw new Error(`the engine's MiniBrowser is missing at ${MINI_BROWSER}`);
  if (!onPath(XVFB)) throw new Error(`${XVFB} is missing: scripts/setup installs xvfb`);
  buildFocusHelperIfStale();
  buildExportIfStale();
}
