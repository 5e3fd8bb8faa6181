// The update state every part of the updater shows, and its texts.

import type { UpdateAnnouncement } from "@/lib/types";

export type UpdateStatus = "idle" | "available" | "downloading" | "ready" | "error";

export interface UpdateState {
  status: UpdateStatus;
  /** The current announcement, or null. */
  update: UpdateAnnouncement | null;
  /** Download progress from 0 to 1. */
  progress: number;
  /** The verified installer, once downloaded. */
  installerPath: string | null;
  /** The text of the last failure, or null. */
  error: string | null;
  /** A manual check is running. */
  checking: boolean;
}

export interface AppUpdate extends UpdateState {
  /** The current announcement's installer is a disk image. */
  isMacDmg: boolean;
  /** The running version, or null before it is known. */
  currentVersion: string | null;
  /** Announced updates download and install without a click (as configured at start). */
  silentUpdate: boolean;
  checkNow(): Promise<void>;
  download(): Promise<void>;
  installNow(): Promise<void>;
  /** Installs the downloaded update in silent mode; fails with the reason it could not. */
  installReadySilently(): Promise<void>;
  dismiss(): void;
  retry(): Promise<void>;
}

export const INITIAL_UPDATE_STATE: UpdateState = {
  status: "idle",
  update: null,
  progress: 0,
  installerPath: null,
  error: null,
  checking: false,
};

/** A version as shown after "v": without a leading "v" of its own. */
export const shownVersion = (version: string) => version.trim().replace(/^v/, "");

export const NOT_CONNECTED = "Not connected to the server.";
export const NO_VERIFIED_INSTALLER = "No verified installer is available.";
export const SILENT_UPDATES_DISABLED = "Silent updates were disabled — install manually instead.";
