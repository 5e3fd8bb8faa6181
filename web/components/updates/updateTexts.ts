// The words the banner and the settings card use for each update state.

import { formatFileSize } from "@/lib/formatUtils";
import { percentOf } from "@/lib/updates/announcement";
import { shownVersion, type UpdateState } from "./updateState";

export interface BannerTexts {
  /** What assistive technology announces for the whole pill. */
  ariaLabel: string;
  /** The main button's first line. */
  label: string;
  /** The main button's second line. */
  detail: string;
  tooltip: string;
}

/** The banner's texts, or null when the banner is hidden. */
export function bannerTexts({ status, update, progress, error }: UpdateState): BannerTexts | null {
  if (status === "idle" || !update) return null;
  const version = shownVersion(update.version);
  const size = formatFileSize(update.file.size);
  const percent = percentOf(progress);
  switch (status) {
    case "available":
      return {
        ariaLabel: `VELK v${version} available — activate to download`,
        label: "Update",
        detail: `v${version} · ${size}`,
        tooltip: `Update VELK v${version}`,
      };
    case "downloading":
      return {
        ariaLabel: `Downloading VELK v${version}, ${percent}%`,
        label: "Downloading",
        detail: `${percent}% of ${size}`,
        tooltip: `Downloading v${version}… ${percent}%`,
      };
    case "ready":
      return {
        ariaLabel: `VELK v${version} ready to install`,
        label: "Install",
        detail: `v${version} ready`,
        tooltip: `Install VELK v${version}`,
      };
    case "error":
      return {
        ariaLabel: `Update download failed: ${error ?? "unknown error"}`,
        label: "Retry",
        detail: error ?? "Download failed",
        tooltip: `Retry VELK v${version}`,
      };
  }
}

/** The settings card's line about the current state, or null when there is nothing to say. */
export function cardStatusText({ status, update, progress, error }: UpdateState): string | null {
  if (status === "error") return error ?? "Update download failed.";
  if (!update) return null;
  const version = shownVersion(update.version);
  const size = formatFileSize(update.file.size);
  switch (status) {
    case "available":
      return `VELK v${version} is available (${size}).`;
    case "downloading":
      return `Downloading v${version} (${size}) — ${percentOf(progress)}%. You can keep working.`;
    case "ready":
      return `v${version} downloaded and verified.`;
    default:
      return null;
  }
}
