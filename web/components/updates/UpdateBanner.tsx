"use client";

import { AlertTriangleIcon, DownloadIcon, PackageCheckIcon, XIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Hint } from "@/components/ui/tooltip";
import { requestLeave } from "@/lib/leaveGuard";
import { cn } from "@/lib/utils";
import { DmgInstallInstructionsDialog } from "./DmgInstallInstructionsDialog";
import { bannerTexts } from "./updateTexts";
import { useAppUpdate } from "./useAppUpdate";
import { shownVersion, type UpdateStatus } from "./updateState";

const RING_RADIUS = 22;
const RING_LENGTH = 2 * Math.PI * RING_RADIUS;

/** The round badge of the main button: a progress ring while downloading, full when ready, a disc otherwise. */
function Badge({ status, progress }: { status: UpdateStatus; progress: number }) {
  const ring = status === "downloading" || status === "ready";
  const filled = status === "ready" ? 1 : progress;
  const Icon = status === "error" ? AlertTriangleIcon : status === "ready" ? PackageCheckIcon : DownloadIcon;
  return (
    <span className="relative inline-flex size-10 shrink-0 items-center justify-center" aria-hidden="true">
      <svg viewBox="0 0 48 48" className="absolute inset-0 size-full -rotate-90">
        {ring ? (
          <>
            <circle cx="24" cy="24" r={RING_RADIUS} fill="none" strokeWidth="3" className="stroke-current opacity-20" />
            <circle
              cx="24"
              cy="24"
              r={RING_RADIUS}
              fill="none"
              strokeWidth="3"
              strokeLinecap="round"
              className="stroke-current transition-[stroke-dashoffset]"
              strokeDasharray={RING_LENGTH}
              strokeDashoffset={RING_LENGTH * (1 - filled)}
            />
          </>
        ) : (
          <circle cx="24" cy="24" r={RING_RADIUS} className="fill-current opacity-20" />
        )}
      </svg>
      <Icon className="relative size-5" />
    </span>
  );
}

const PILL_COLOURS: Record<Exclude<UpdateStatus, "idle">, string> = {
  available: "border-emerald-600 bg-gradient-to-r from-emerald-600 to-green-500 text-white",
  ready: "border-emerald-600 bg-gradient-to-r from-emerald-600 to-green-500 text-white",
  downloading: "border-border bg-card text-card-foreground",
  error: "border-destructive/40 bg-destructive/10 text-destructive dark:bg-destructive/20",
};

/**
 * Room the pill takes at the bottom of the window (its height and its offset
 * from the edge), kept free below the pages while it shows so that it covers
 * none of their controls, such as the last table row's actions.
 */
const BANNER_ROOM_PROPERTY = "--update-banner-room";
const BANNER_ROOM = "4.5rem";

function useBannerRoom(shown: boolean): void {
  useEffect(() => {
    if (!shown) return;
    const root = document.documentElement;
    root.style.setProperty(BANNER_ROOM_PROPERTY, BANNER_ROOM);
    return () => {
      root.style.removeProperty(BANNER_ROOM_PROPERTY);
    };
  }, [shown]);
}

/** The update as a pill at the bottom right: download, install or retry, and put off for a day. */
export function UpdateBanner() {
  const updater = useAppUpdate();
  const { status, update, progress, isMacDmg } = updater;
  const [instructionsOpen, setInstructionsOpen] = useState(false);
  const mainButton = useRef<HTMLButtonElement>(null);
  const texts = bannerTexts(updater);
  const shown = texts !== null && update !== null && status !== "idle";
  useBannerRoom(shown);
  if (!shown) return null;
  const downloading = status === "downloading";

  const activate = () => {
    if (status === "available") void updater.download();
    else if (status === "error") void updater.retry();
    else if (status === "ready") {
      // Installing ends the program: unsaved work is asked about first.
      requestLeave(() => {
        if (isMacDmg) setInstructionsOpen(true);
        void updater.installNow();
      });
    }
  };

  return (
    <>
      <div
        role="status"
        aria-live="polite"
        aria-label={texts.ariaLabel}
        data-testid="update-banner"
        data-toast-free
        className={cn(
          "fixed right-4 bottom-4 z-50 flex max-w-[calc(100vw-2rem)] items-center gap-1 rounded-full border p-1 pr-2 shadow-lg",
          PILL_COLOURS[status],
        )}
      >
        <Hint text={texts.tooltip} className="min-w-0">
          <button
            ref={mainButton}
            type="button"
            onClick={activate}
            // Marked disabled while downloading without losing the keyboard focus.
            aria-disabled={downloading}
            className="flex min-w-0 items-center gap-2 rounded-full py-0.5 pr-2 pl-0.5 text-left outline-none focus-visible:ring-[3px] focus-visible:ring-ring/70 aria-disabled:cursor-progress"
          >
            <Badge status={status} progress={progress} />
            <span className="flex min-w-0 flex-col leading-tight">
              <span className="text-sm font-semibold">{texts.label}</span>
              <span className="max-w-[16rem] truncate text-xs opacity-90">{texts.detail}</span>
            </span>
          </button>
        </Hint>
        {downloading ? null : (
          <Hint text="Remind me later (24h)">
            <button
              type="button"
              onClick={updater.dismiss}
              aria-label="Dismiss update"
              className="rounded-full p-1 opacity-80 outline-none hover:opacity-100 focus-visible:ring-[3px] focus-visible:ring-ring/70"
            >
              <XIcon className="size-4" />
            </button>
          </Hint>
        )}
      </div>
      <DmgInstallInstructionsDialog
        open={instructionsOpen}
        onOpenChange={setInstructionsOpen}
        version={shownVersion(update.version)}
        onReopen={() => requestLeave(() => void updater.installNow())}
        returnFocus={mainButton}
      />
    </>
  );
}
