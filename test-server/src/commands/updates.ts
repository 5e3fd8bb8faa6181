// Application updates: the announcement the server holds (sent with every
// `auth` reply and pushed as `APP_UPDATE_AVAILABLE` when it is made), the
// manual check `get_update_info`, and announcements of installers found in the
// downloads folder.
import { createHash } from "node:crypto";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import type { Backend, UpdateAnnouncement } from "../backend.ts";
import { open, type CommandTable } from "../context.ts";
import { isPlainObject } from "../protocol.ts";

export const APP_UPDATE_AVAILABLE = "APP_UPDATE_AVAILABLE";

/** The platform the desktop program reports. */
export const DEFAULT_UPDATE_PLATFORM = "darwin";

interface Version {
  core: [number, number, number];
  pre: string | null;
}

const VERSION = /^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/;

function parseVersion(text: string): Version | null {
  const match = VERSION.exec(text.trim());
  if (!match) return null;
  return { core: [Number(match[1]), Number(match[2]), Number(match[3])], pre: match[4] ?? null };
}

/** Whether `candidate` is a later release than `current` (unreadable versions never are). */
export function isNewerVersion(candidate: string, current: string): boolean {
  const a = parseVersion(candidate);
  const b = parseVersion(current);
  if (!a || !b) return false;
  for (let i = 0; i < 3; i++) if (a.core[i] !== b.core[i]) return a.core[i] > b.core[i];
  return a.pre === null && b.pre !== null;
}

/** Makes `announcement` the server's current one and tells every connected client (null withdraws it). */
export function announceUpdate(backend: Backend, announcement: UpdateAnnouncement | null): void {
  backend.updateAnnouncement = announcement;
  if (announcement) backend.push(APP_UPDATE_AVAILABLE, announcement);
}

/** An announcement of the installer `fileName` in `downloadsDir`, with its real size and SHA-256 digest. */
export function announcementOfDownload(
  downloadsDir: string,
  fileName: string,
  version: string,
  platform = DEFAULT_UPDATE_PLATFORM,
): UpdateAnnouncement {
  if (fileName === "" || /[/\\]/.test(fileName) || fileName.startsWith(".")) {
    throw new Error(`Not a file name of the downloads folder: ${fileName}`);
  }
  const path = join(downloadsDir, fileName);
  if (!statSync(path).isFile()) throw new Error(`Not a file: ${fileName}`);
  const bytes = readFileSync(path);
  return {
    platform,
    version,
    file: { name: fileName, size: bytes.length, sha256: createHash("sha256").update(bytes).digest("hex") },
  };
}

/**
 * Reads an announcement given by a test: the object itself, with `platform`,
 * `version` and `file` of the right types (the client judges the rest), or
 * null. Throws a readable text otherwise.
 */
export function readAnnouncement(value: unknown): UpdateAnnouncement | null {
  if (value === null || value === undefined) return null;
  if (!isPlainObject(value)) throw new Error("announcement must be an object or null");
  const { platform, version, file } = value;
  if (typeof platform !== "string" || typeof version !== "string") throw new Error("platform and version must be texts");
  if (!isPlainObject(file)) throw new Error("file must be an object");
  if (typeof file.name !== "string" || typeof file.sha256 !== "string" || typeof file.size !== "number") {
    throw new Error("file needs a text name and sha256 and a number size");
  }
  return { platform, version, file: { name: file.name, size: file.size, sha256: file.sha256 } };
}

export const updateCommands: CommandTable = {
  /**
   * The manual check: the held announcement when it is for the client's
   * platform and newer than its version. Answered without signing in, as the
   * `auth` reply carries the same.
   */
  get_update_info: open((p, ctx) => {
    const platform = p.str("platform");
    const currentVersion = p.str("currentVersion");
    const held = ctx.backend.updateAnnouncement;
    if (held && held.platform === platform && isNewerVersion(held.version, currentVersion)) {
      return { update_available: true, latest_version: held.version, platform: held.platform, file: { ...held.file } };
    }
    return { update_available: false, latest_version: currentVersion, platform };
  }),
};
