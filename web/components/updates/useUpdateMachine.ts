"use client";

// The update state machine: announcements are offered (or, in silent mode,
// downloaded at once), downloads report progress and end ready or failed, a
// dismissed version is put off for a day. Only the download of the version in
// flight may change the state when it ends.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, getServerHttpBaseUrl, logger } from "@/lib/api";
import { onWindowEvent, APP_UPDATE_AVAILABLE } from "@/lib/events";
import { formatFileSize } from "@/lib/formatUtils";
import { sendOsNotification } from "@/lib/notifications/osNotification";
import type { UpdateAnnouncement } from "@/lib/types";
import {
  downloadShare,
  installerDownloadUrl,
  isUpdateFor,
  isWellFormedAnnouncement,
  type UpdaterIdentity,
} from "@/lib/updates/announcement";
import { takeHeldAnnouncement } from "@/lib/updates/heldAnnouncement";
import { forLog } from "@/lib/logText";
import { downloadInstaller, getUpdaterIdentity, onDownloadProgress } from "@/lib/updates/native";
import { isSnoozed, snooze } from "@/lib/updates/snooze";
import { INITIAL_UPDATE_STATE, NOT_CONNECTED, shownVersion, type UpdateState } from "./updateState";

export interface UpdateMachine {
  state: UpdateState;
  identity: UpdaterIdentity | null;
  /** The state as it is now, for handlers that run after an await. */
  current(): UpdateState;
  identityNow(): UpdaterIdentity | null;
  patch(change: Partial<UpdateState>): void;
  offer(update: UpdateAnnouncement): void;
  startDownload(update: UpdateAnnouncement): Promise<void>;
  dismiss(): void;
}

function announceReady(update: UpdateAnnouncement, silent: boolean): void {
  const version = shownVersion(update.version);
  if (silent) {
    logger.info(`[Updater] Silent mode — v${version} ready; waiting for idle restart`);
    toast.success(`VELK v${version} downloaded`, { description: "It will restart after 15 minutes without activity." });
    void sendOsNotification("VELK update ready", `Version ${version} will install after 15 minutes without activity.`);
  } else {
    toast.success(`VELK v${version} downloaded`, { description: "One click to install." });
    void sendOsNotification("VELK update ready", `Version ${version} downloaded — open VELK to install.`);
  }
}

export function useUpdateMachine(now: () => number): UpdateMachine {
  const [state, setState] = useState<UpdateState>(INITIAL_UPDATE_STATE);
  const [identity, setIdentity] = useState<UpdaterIdentity | null>(null);
  const stateRef = useRef(state);
  const identityRef = useRef<UpdaterIdentity | null>(null);
  /** The version being offered or downloaded. */
  const inFlight = useRef<string | null>(null);

  const patch = useCallback((change: Partial<UpdateState>) => {
    stateRef.current = { ...stateRef.current, ...change };
    setState(stateRef.current);
  }, []);

  const offer = useCallback(
    (update: UpdateAnnouncement) => {
      inFlight.current = update.version;
      patch({ update, error: null, installerPath: null, progress: 0, status: "available" });
      logger.info(`[Updater] Offering v${shownVersion(update.version)} (${update.file.name}) — awaiting user action`);
    },
    [patch],
  );

  const startDownload = useCallback(
    async (update: UpdateAnnouncement) => {
      const url = installerDownloadUrl(getServerHttpBaseUrl(), update.file.name);
      if (!url) {
        patch({ error: NOT_CONNECTED, status: "error" });
        return;
      }
      const version = shownVersion(update.version);
      inFlight.current = update.version;
      patch({ update, error: null, progress: 0, status: "downloading" });
      logger.info(`[Updater] Downloading v${version} (${update.file.name})`);
      toast.info(`Downloading VELK v${version}`, {
        description: `${formatFileSize(update.file.size)} — you can keep working.`,
      });
      let installerPath: string;
      try {
        installerPath = await downloadInstaller(update, url);
      } catch (failure) {
        if (inFlight.current !== update.version) return;
        logger.error("[Updater] Download failed:", forLog(failure));
        patch({ error: formatError(failure), status: "error" });
        return;
      }
      if (inFlight.current !== update.version) return;
      patch({ installerPath, progress: 1, status: "ready" });
      announceReady(update, identityRef.current?.silentUpdate === true);
    },
    [patch],
  );

  const dismiss = useCallback(() => {
    const { status, update } = stateRef.current;
    if (status === "downloading") return;
    if (update) snooze(update.version, now());
    inFlight.current = null;
    patch({ update: null, installerPath: null, error: null, progress: 0, status: "idle" });
  }, [now, patch]);

  /** The latest announcement raised before the identity was known. */
  const waiting = useRef<unknown>(undefined);

  const receiveAnnouncement = useCallback(
    (announcement: unknown) => {
      const known = identityRef.current;
      if (!known) {
        waiting.current = announcement;
        return;
      }
      if (!isWellFormedAnnouncement(announcement)) {
        logger.warn("[Updater] Ignoring malformed update announcement");
        return;
      }
      if (!isUpdateFor(announcement, known)) return;
      if (isSnoozed(announcement.version, now()) || inFlight.current === announcement.version) return;
      if (known.silentUpdate) void startDownload(announcement);
      else offer(announcement);
    },
    [now, offer, startDownload],
  );

  // Who the running program is; then the announcement raised before that was known.
  useEffect(() => {
    let mounted = true;
    const held = takeHeldAnnouncement();
    if (held !== undefined) waiting.current = held;
    getUpdaterIdentity().then(
      (info) => {
        if (!mounted) return;
        identityRef.current = info;
        setIdentity(info);
        const pending = waiting.current;
        waiting.current = undefined;
        if (pending !== undefined) receiveAnnouncement(pending);
      },
      (failure: unknown) => logger.error("[Updater] Failed to resolve updater identity:", forLog(failure)),
    );
    return () => {
      mounted = false;
    };
  }, [receiveAnnouncement]);

  useEffect(() => onWindowEvent(APP_UPDATE_AVAILABLE, receiveAnnouncement), [receiveAnnouncement]);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let mounted = true;
    onDownloadProgress((report) => {
      const share = downloadShare(report, stateRef.current.update?.file.name);
      if (share !== null) patch({ progress: share });
    }).then(
      (unlisten) => {
        if (mounted) stop = unlisten;
        else unlisten();
      },
      (failure: unknown) => logger.error("[Updater] Failed to listen for download progress:", forLog(failure)),
    );
    return () => {
      mounted = false;
      stop?.();
    };
  }, [patch]);

  const current = useCallback(() => stateRef.current, []);
  const identityNow = useCallback(() => identityRef.current, []);

  return {
    state,
    identity,
    current,
    identityNow,
    patch,
    offer,
    startDownload,
    dismiss,
  };
}
