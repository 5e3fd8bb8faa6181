// Application updates: the native updater and the server's announcements.

import { z } from "zod";
import { maybeBoolean, maybeText, type WireRecord } from "./wire";

/** Reply of the native `get_updater_info`. */
export interface UpdaterInfo {
  version: string;
  platform: string;
  silentUpdate?: boolean | null;
}

/** The installer file of an update. */
export interface UpdateFile {
  name: string;
  size: number;
  sha256: string;
}

/** An installer the server announces (`APP_UPDATE_AVAILABLE`, the `auth` reply). */
export interface UpdateAnnouncement {
  platform: string;
  version: string;
  file: UpdateFile;
}

/** Reply of `get_update_info` (snake_case keys). */
export interface UpdateInfo extends WireRecord {
  update_available?: boolean;
  latest_version?: string;
  platform?: string;
  file?: UpdateFile;
}

/** `get_updater_info` as the native side answers it; a missing flag reads as false. */
export const updaterInfoSchema = z.looseObject({
  version: z.string(),
  platform: z.string(),
  silentUpdate: maybeBoolean.transform((flag) => flag === true),
});

/** `get_update_info` as the server answers it; what it offers is judged by the updater's rules. */
export const updateInfoSchema = z.looseObject({
  update_available: maybeBoolean,
  latest_version: maybeText,
  platform: maybeText,
  file: z.unknown().optional(),
});

/** A native `UPDATE_DOWNLOAD_PROGRESS` report. */
export const downloadProgressSchema = z.looseObject({
  file_name: z.string(),
  downloaded: z.number(),
  total: z.number().nullish(),
});
