// Application updates: the native updater and the server's announcements.

import type { WireRecord } from "./wire";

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

/** Payload of the native `UPDATE_DOWNLOAD_PROGRESS`. */
export interface DownloadProgress {
  file_name: string;
  downloaded: number;
  total: number | null;
}
