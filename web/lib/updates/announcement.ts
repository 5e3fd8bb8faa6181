// What the updater accepts from the server: well-formed announcements for this
// program's platform that are newer than the running version, the address an
// installer is downloaded from, and the share of a download done.

import type { UpdateAnnouncement } from "@/lib/types";
import { isNewerVersion } from "./version";

/** What the updater knows of the running program (`get_updater_info`). */
export interface UpdaterIdentity {
  version: string;
  platform: string;
  silentUpdate: boolean;
}

/** The members of a `get_update_info` reply the manual check reads. */
export interface CheckReply {
  update_available?: boolean | null;
  latest_version?: string | null;
  platform?: string | null;
  file?: unknown;
}

/** A native download progress report. */
export interface ProgressReport {
  file_name: string;
  downloaded: number;
  total?: number | null;
}

/**
 * The longest installer file name accepted, in bytes of its UTF-8 form: the
 * native downloader counts bytes, so a longer name would be offered and then
 * refused on download.
 */
export const MAX_INSTALLER_NAME_BYTES = 128;

const isText = (value: unknown): value is string => typeof value === "string";
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Whether an installer file name is safe to hand to the native side: 1 to 128
 * bytes, no "/", "\" or "..", no leading "." and no control characters.
 */
export function isSafeInstallerName(name: string): boolean {
  const bytes = new TextEncoder().encode(name).length;
  return (
    bytes > 0 &&
    bytes <= MAX_INSTALLER_NAME_BYTES &&
    !name.includes("/") &&
    !name.includes("\\") &&
    !name.includes("..") &&
    !name.startsWith(".") &&
    !/[\u0000-\u001f\u007f-\u009f]/.test(name)
  );
}

/**
 * Whether `value` is a well-formed announcement: non-empty `platform` and
 * `version` (after trimming), a `file` with a non-empty `sha256`, a `size`
 * that is a number not below 0, and a safe `name`.
 */
export function isWellFormedAnnouncement(value: unknown): value is UpdateAnnouncement {
  if (!isObject(value)) return false;
  const { platform, version, file } = value;
  if (!isText(platform) || platform.trim() === "" || !isText(version) || version.trim() === "") return false;
  if (!isObject(file)) return false;
  const { name, size, sha256 } = file;
  return (
    isText(name) &&
    isSafeInstallerName(name) &&
    isText(sha256) &&
    sha256 !== "" &&
    typeof size === "number" &&
    Number.isFinite(size) &&
    size >= 0
  );
}

/** Whether a well-formed announcement is for this program: its platform, and newer than the running version. */
export function isUpdateFor(announcement: UpdateAnnouncement, identity: UpdaterIdentity): boolean {
  return announcement.platform === identity.platform && isNewerVersion(announcement.version, identity.version);
}

/**
 * The announcement a manual check found, or null when the reply offers none:
 * its platform, its latest version (the running version when absent) and file.
 */
export function announcementFromCheck(reply: CheckReply, identity: UpdaterIdentity): unknown {
  if (!isObject(reply) || reply.update_available !== true || !isObject(reply.file)) return null;
  return {
    platform: reply.platform,
    version: reply.latest_version ?? identity.version,
    file: reply.file,
  };
}

/** Where an installer is downloaded from: the server's HTTP base, "/downloads/" and the name; null without a base. */
export function installerDownloadUrl(serverBase: string | null, fileName: string): string | null {
  if (!serverBase) return null;
  return `${serverBase.replace(/\/+$/, "")}/downloads/${encodeURIComponent(fileName)}`;
}

/** Whether the installer is a disk image (".dmg", any case). */
export function isDiskImage(announcement: UpdateAnnouncement | null): boolean {
  return announcement !== null && announcement.file.name.toLowerCase().endsWith(".dmg");
}

/**
 * The share of a download done, from 0 to 1, for a progress report about
 * `fileName`; null for a report about another file. A total of 0 (or none)
 * counts as 1, so the raw byte count is clamped to full.
 */
export function downloadShare(report: ProgressReport, fileName: string | undefined): number | null {
  if (fileName === undefined || report.file_name !== fileName) return null;
  const total = typeof report.total === "number" && report.total !== 0 ? report.total : 1;
  const share = report.downloaded / total;
  return Number.isFinite(share) ? Math.min(1, Math.max(0, share)) : 0;
}

/** The progress as a whole percentage. */
export const percentOf = (progress: number) => Math.round(progress * 100);
