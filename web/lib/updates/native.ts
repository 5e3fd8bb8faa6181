// The native updater's commands and progress reports, with their replies
// checked: who the running program is, downloading a verified installer and
// launching it (which ends the program).

import { invokeNative } from "@/lib/api";
import { checkReply } from "@/lib/api/replies";
import { listen, type UnlistenFn } from "@/lib/bridge";
import { UPDATE_DOWNLOAD_PROGRESS } from "@/lib/events";
import { downloadProgressSchema, updaterInfoSchema, type UpdateAnnouncement } from "@/lib/types/update";
import { z } from "zod";
import type { ProgressReport, UpdaterIdentity } from "./announcement";

export async function getUpdaterIdentity(): Promise<UpdaterIdentity> {
  const info = checkReply("get_updater_info", updaterInfoSchema, await invokeNative<unknown>("get_updater_info"));
  return { version: info.version, platform: info.platform, silentUpdate: info.silentUpdate };
}

/** Downloads and verifies the announced installer from `downloadUrl`; resolves with its local path. */
export async function downloadInstaller(update: UpdateAnnouncement, downloadUrl: string): Promise<string> {
  const reply = await invokeNative<unknown>("download_update", {
    fileName: update.file.name,
    downloadUrl,
    expectedSha256: update.file.sha256,
    expectedSize: update.file.size,
  });
  return checkReply("download_update", z.string(), reply);
}

/** Launches a downloaded installer in the mode the configuration sets; the program then ends. */
export async function launchInstaller(installerPath: string): Promise<void> {
  await invokeNative<unknown>("launch_installer", { installerPath });
}

/** Calls `handler` with each well-formed download progress report. */
export function onDownloadProgress(handler: (report: ProgressReport) => void): Promise<UnlistenFn> {
  return listen<unknown>(UPDATE_DOWNLOAD_PROGRESS, ({ payload }) => {
    const report = downloadProgressSchema.safeParse(payload);
    if (report.success) handler(report.data);
  });
}
