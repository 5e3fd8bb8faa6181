"use client";

// What the user (or the idle countdown) asks of the updater: check the server
// now, download the offered update, retry, and launch the installer by hand or
// silently.

import { useCallback, useMemo, useRef } from "react";
import { toast } from "sonner";
import { formatError, getUpdateInfo, logger } from "@/lib/api";
import { checkReply } from "@/lib/api/replies";
import { sendOsNotification } from "@/lib/notifications/osNotification";
import { updateInfoSchema } from "@/lib/types/update";
import { announcementFromCheck, isUpdateFor, isWellFormedAnnouncement } from "@/lib/updates/announcement";
import { forLog } from "@/lib/logText";
import { getUpdaterIdentity, launchInstaller } from "@/lib/updates/native";
import { clearSnooze } from "@/lib/updates/snooze";
import type { UpdateMachine } from "./useUpdateMachine";
import { NO_VERIFIED_INSTALLER, SILENT_UPDATES_DISABLED, shownVersion, type AppUpdate } from "./updateState";

type UpdateCommands = Pick<AppUpdate, "checkNow" | "download" | "retry" | "installNow" | "installReadySilently">;

export function useUpdateCommands(machine: UpdateMachine): UpdateCommands {
  const { current, identityNow, patch, offer, startDownload } = machine;
  const silentInstallStarted = useRef(false);

  const checkNow = useCallback(async () => {
    const identity = identityNow();
    if (!identity) return;
    patch({ checking: true });
    try {
      const reply = checkReply("get_update_info", updateInfoSchema, await getUpdateInfo(identity.platform, identity.version));
      const found = announcementFromCheck(reply, identity);
      if (found !== null) clearSnooze();
      const wellFormed = isWellFormedAnnouncement(found);
      if (found !== null && !wellFormed) logger.warn("[Updater] Ignoring malformed update announcement");
      if (wellFormed && isUpdateFor(found, identity)) {
        const { status, update } = current();
        const alreadyHere = status === "downloading" || (status === "ready" && update?.version === found.version);
        if (status === "downloading" || (identity.silentUpdate && alreadyHere)) return;
        if (identity.silentUpdate) {
          void startDownload(found);
        } else {
          offer(found);
          toast.success(`VELK v${shownVersion(found.version)} is available`, { description: "Click Update to download it." });
        }
        return;
      }
      toast.success("You're up to date", { description: `VELK v${shownVersion(identity.version)} is the latest.` });
    } catch (failure) {
      logger.error("[Updater] Manual check failed:", forLog(failure));
      toast.error(`Update check failed: ${formatError(failure)}`);
    } finally {
      patch({ checking: false });
    }
  }, [current, identityNow, offer, patch, startDownload]);

  const download = useCallback(async () => {
    const { status, update } = current();
    if (status === "available" && update) await startDownload(update);
  }, [current, startDownload]);

  const retry = useCallback(async () => {
    const { update } = current();
    if (!update) return;
    patch({ error: null });
    await startDownload(update);
  }, [current, patch, startDownload]);

  const installNow = useCallback(async () => {
    const { installerPath } = current();
    if (!installerPath) return;
    try {
      await launchInstaller(installerPath);
      if (identityNow()?.platform === "darwin") {
        toast.info("Disk image opened", { description: "Drag VELK into Applications, then reopen it." });
      } else {
        toast.info("Installer launched", { description: "Follow the installer steps, then reopen VELK." });
      }
    } catch (failure) {
      logger.error("[Updater] Launch failed:", forLog(failure));
      toast.error(`Could not launch installer: ${formatError(failure)}`);
    }
  }, [current, identityNow]);

  const installReadySilently = useCallback(async () => {
    const { installerPath, update } = current();
    if (!installerPath) {
      patch({ error: NO_VERIFIED_INSTALLER, status: "error" });
      throw new Error(NO_VERIFIED_INSTALLER);
    }
    if (silentInstallStarted.current) return;
    silentInstallStarted.current = true;
    const fail = (text: string): never => {
      silentInstallStarted.current = false;
      patch({ error: text, status: "error" });
      throw new Error(text);
    };

    let silent: boolean;
    try {
      silent = (await getUpdaterIdentity()).silentUpdate;
    } catch (failure) {
      logger.error("[Updater] Could not verify silent-update policy:", forLog(failure));
      toast.error(`Could not verify the update policy: ${formatError(failure)}`);
      return fail(formatError(failure));
    }
    if (!silent) {
      toast.info(SILENT_UPDATES_DISABLED);
      return fail(SILENT_UPDATES_DISABLED);
    }

    const version = update ? shownVersion(update.version) : "unknown version";
    logger.info(`[Updater] Silent mode — installing v${version} after idle countdown`);
    void sendOsNotification("VELK updating", `Installing v${version} — the app will restart shortly.`);
    try {
      await launchInstaller(installerPath);
    } catch (failure) {
      logger.error("[Updater] Silent install launch failed:", forLog(failure));
      toast.error(`Could not start the update: ${formatError(failure)}`);
      fail(formatError(failure));
    }
  }, [current, patch]);

  return useMemo(
    () => ({ checkNow, download, retry, installNow, installReadySilently }),
    [checkNow, download, retry, installNow, installReadySilently],
  );
}
