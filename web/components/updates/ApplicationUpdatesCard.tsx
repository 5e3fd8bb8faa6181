"use client";

import { Loader2Icon, RefreshCwIcon } from "lucide-react";
import { SettingSwitch } from "@/components/page-settings/SettingSwitch";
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

/** The settings page's card of application updates. */
export function ApplicationUpdatesCard() {
  const updater = useAppUpdate();
  const silent = useSilentUpdateSetting();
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
          <Button
            size="sm"
            variant="outline"
            onClick={() => void updater.checkNow()}
            disabled={updater.checking || updater.currentVersion === null}
          >
            {updater.checking ? <Loader2Icon className="animate-spin" /> : <RefreshCwIcon />}
            {updater.checking ? "Checking..." : "Check for updates"}
          </Button>
        </div>
        <div className="flex items-start gap-2 border-t pt-4">
          <div className="flex-1">
            <SettingSwitch
              label="Silent auto-updates"
              description={SILENT_HELP}
              checked={silent.enabled}
              onCheckedChange={(on) => void silent.setEnabled(on)}
              disabled={silent.saving}
            />
          </div>
          {silent.saving ? <Loader2Icon className="mt-1.5 size-4 animate-spin" aria-label="Saving" /> : null}
        </div>
      </CardContent>
    </Card>
  );
}
