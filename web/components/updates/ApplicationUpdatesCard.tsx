"use client";

import * as SwitchPrimitive from "@radix-ui/react-switch";
import { Loader2Icon, RefreshCwIcon } from "lucide-react";
import { useId } from "react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { APP_VERSION } from "@/lib/appVersion";
import { cardStatusText } from "./updateTexts";
import { useAppUpdate } from "./useAppUpdate";
import { useSilentUpdateSetting } from "./useSilentUpdateSetting";
import { shownVersion } from "./updateState";

const SILENT_HELP =
  "Announced updates download and install with no clicks, and the app then restarts itself (on macOS the disk " +
  "image is applied in the background). Saved as silent_update in config.json. Every update stays SHA-256 " +
  "verified and downgrades are refused. Meant for internal and administrator machines.";

/** The state's actions in the card: download, install or retry, and put off. */
function StatusActions() {
  const updater = useAppUpdate();
  const { status, update } = updater;
  if (status === "available") {
    return (
      <>
        <Button size="sm" onClick={() => void updater.download()}>
          Update
        </Button>
        <Button size="sm" variant="outline" onClick={updater.dismiss}>
          Later
        </Button>
      </>
    );
  }
  if (status === "ready") {
    return (
      <>
        <Button size="sm" onClick={() => void updater.installNow()}>
          Install now
        </Button>
        <Button size="sm" variant="outline" onClick={updater.dismiss}>
          Later
        </Button>
      </>
    );
  }
  if (status === "error" && update) {
    return (
      <Button size="sm" onClick={() => void updater.retry()}>
        Retry
      </Button>
    );
  }
  return null;
}

/**
 * The "Silent auto-updates" switch. While it saves it is marked disabled but
 * keeps the keyboard focus, so that the next key still reaches it.
 */
function SilentUpdateSwitch() {
  const { enabled, saving, setEnabled } = useSilentUpdateSetting();
  const id = useId();
  return (
    <div className="flex items-start justify-between gap-4 border-t pt-4">
      <div className="space-y-0.5">
        <label htmlFor={id} className="text-sm font-medium">
          Silent auto-updates
        </label>
        <p id={`${id}-help`} className="text-xs text-muted-foreground">
          {SILENT_HELP}
        </p>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {saving ? <Loader2Icon className="size-4 animate-spin" aria-label="Saving" /> : null}
        <SwitchPrimitive.Root
          id={id}
          checked={enabled}
          aria-describedby={`${id}-help`}
          aria-disabled={saving}
          onCheckedChange={(on) => {
            if (!saving) void setEnabled(on);
          }}
          className="inline-flex h-5 w-9 items-center rounded-full border-2 border-transparent bg-input transition-colors focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none aria-disabled:cursor-wait aria-disabled:opacity-50 data-[state=checked]:bg-primary"
        >
          <SwitchPrimitive.Thumb className="block size-4 rounded-full bg-background shadow-lg transition-transform data-[state=checked]:translate-x-4" />
        </SwitchPrimitive.Root>
      </div>
    </div>
  );
}

/** The settings page's card of application updates. */
export function ApplicationUpdatesCard() {
  const updater = useAppUpdate();
  const statusText = cardStatusText(updater);
  const version = updater.currentVersion ?? APP_VERSION;

  return (
    <Card data-testid="application-updates-card">
      <CardHeader>
        <CardTitle>Application Updates</CardTitle>
        <CardDescription>
          This app learns about new releases automatically — nothing is downloaded until you click Update. Currently on v
          {shownVersion(version)}.
        </CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        {statusText ? (
          <div
            role="status"
            className={updater.status === "error" ? "text-sm text-destructive" : "text-sm font-medium text-foreground"}
          >
            {statusText}
          </div>
        ) : null}
        <div className="flex flex-wrap items-center gap-2">
          <StatusActions />
          {/* Marked disabled while checking without losing the keyboard focus. */}
          <Button
            size="sm"
            variant="outline"
            onClick={() => {
              if (!updater.checking) void updater.checkNow();
            }}
            aria-disabled={updater.checking}
            disabled={updater.currentVersion === null}
            className="aria-disabled:cursor-wait aria-disabled:opacity-50"
          >
            {updater.checking ? <Loader2Icon className="animate-spin" /> : <RefreshCwIcon />}
            {updater.checking ? "Checking..." : "Check for updates"}
          </Button>
        </div>
        <SilentUpdateSwitch />
      </CardContent>
    </Card>
  );
}
