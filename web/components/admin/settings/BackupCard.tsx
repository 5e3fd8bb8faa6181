"use client";

import { Loader2Icon, PlayIcon, PlugZapIcon, SaveIcon } from "lucide-react";
import { useRef, type ReactNode } from "react";
import { UnsavedChangesDialog } from "@/components/records/form/UnsavedChangesDialog";
import { useLeaveQuestion } from "@/components/records/form/useLeaveQuestion";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { BackupLogBox, BackupStatusBox } from "./BackupStatusBox";
import { ConnectionFields, ScheduleFields } from "./BackupFields";
import { useBackupLive } from "./useBackupLive";
import { useBackupSettings } from "./useBackupSettings";

function ActionButton({
  busy,
  disabled,
  onClick,
  icon,
  label,
  busyLabel,
  primary,
}: {
  busy: boolean;
  disabled?: boolean;
  onClick: () => void;
  icon: ReactNode;
  label: string;
  busyLabel?: string;
  primary?: boolean;
}) {
  return (
    <Button type="button" variant={primary ? "default" : "outline"} disabled={busy || disabled} onClick={onClick}>
      {busy ? <Loader2Icon className="animate-spin" aria-hidden /> : icon}
      {busy && busyLabel ? busyLabel : label}
    </Button>
  );
}

/** The server's scheduled backup: its settings, a run now, the SFTP test, the live status and the log. */
export function BackupCard() {
  const settings = useBackupSettings();
  const live = useBackupLive(settings.refreshPinnedKey);
  const card = useRef<HTMLDivElement>(null);
  // Leaving the page with typed settings or secrets not saved asks first.
  const question = useLeaveQuestion({
    losesWork: settings.hasUnsavedChanges,
    row: card,
    save: settings.save,
    discard: settings.discard,
  });
  const running = live.status.running;
  return (
    <>
      <UnsavedChangesDialog {...question.dialog} />
      <Card ref={card} onFocus={question.onRowFocus}>
        <CardHeader>
          <CardTitle>Scheduled Backup</CardTitle>
          <CardDescription>
            Bundles the database and attachments, copies the archive to the host share, then uploads it to the SFTP server over
            SSH. The password or private key is stored encrypted (AES-256-GCM) and never shown again.
          </CardDescription>
        </CardHeader>
        <CardContent className="flex flex-col gap-5">
          <ScheduleFields state={settings} />
          <ConnectionFields state={settings} />
          <div className="flex flex-wrap gap-2">
            <ActionButton
              primary
              busy={settings.saving}
              onClick={() => void settings.save()}
              icon={<SaveIcon aria-hidden />}
              label="Save Backup Settings"
              busyLabel="Saving..."
            />
            <ActionButton
              busy={settings.starting}
              disabled={running}
              onClick={() => void settings.runNow()}
              icon={<PlayIcon aria-hidden />}
              label="Back Up Now"
            />
            <ActionButton
              busy={settings.testing}
              disabled={running}
              onClick={() => void settings.test()}
              icon={<PlugZapIcon aria-hidden />}
              label="Test SFTP"
            />
          </div>
          <BackupStatusBox status={live.status} />
          <BackupLogBox entries={live.log} clearing={live.clearing} onClear={() => void live.clear()} />
        </CardContent>
      </Card>
    </>
  );
}
