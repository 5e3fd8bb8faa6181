"use client";

import { Loader2Icon, PlayIcon, PlugZapIcon, SaveIcon } from "lucide-react";
import { useRef, type ReactNode } from "react";
import { UnsavedChangesDialog } from "@/components/records/form/UnsavedChangesDialog";
import { useLeaveQuestion } from "@/components/records/form/useLeaveQuestion";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { ReadFailure } from "@/components/ui/ReadFailure";
import { BackupLogBox, BackupStatusBox } from "./BackupStatusBox";
import { ConnectionFields, ScheduleFields } from "./BackupFields";
import { useBackupLive } from "./useBackupLive";
import { useBackupSettings, type BackupSettingsState } from "./useBackupSettings";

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

/**
 * The settings and their commands once read; until then the line that they are
 * being read, or why they could not be, with a way to read again: nothing can
 * be saved, run or tested with settings the page has not read.
 */
function BackupSettingsForm({ settings, running }: { settings: BackupSettingsState; running: boolean }) {
  if (settings.form === null) {
    return settings.failure !== null ? (
      <ReadFailure what="The backup settings" failure={settings.failure} onRetry={settings.retry} />
    ) : (
      <p className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
        <Loader2Icon className="size-4 animate-spin" aria-hidden /> Loading backup settings…
      </p>
    );
  }
  return (
    <>
      <ScheduleFields state={settings} form={settings.form} />
      <ConnectionFields state={settings} form={settings.form} />
      <div className="flex flex-wrap gap-2">
        <ActionButton
          primary
          busy={settings.saving}
          disabled={!settings.idle}
          onClick={() => void settings.save()}
          icon={<SaveIcon aria-hidden />}
          label="Save Backup Settings"
          busyLabel="Saving..."
        />
        <ActionButton
          busy={settings.starting}
          disabled={!settings.idle || running}
          onClick={() => void settings.runNow()}
          icon={<PlayIcon aria-hidden />}
          label="Back Up Now"
        />
        <ActionButton
          busy={settings.testing}
          disabled={!settings.idle || running}
          onClick={() => void settings.test()}
          icon={<PlugZapIcon aria-hidden />}
          label="Test SFTP"
        />
      </div>
    </>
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
          <BackupSettingsForm settings={settings} running={live.status.running} />
          <BackupStatusBox status={live.status} />
          <BackupLogBox entries={live.log} clearing={live.clearing} onClear={() => void live.clear()} />
        </CardContent>
      </Card>
    </>
  );
}
