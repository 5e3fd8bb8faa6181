// Backups: settings, status and the log. The secrets are never sent back,
// only whether they are set.

import type { WireRecord } from "./wire";

/** The backup settings; the settings page owns the fields (secrets show as `hasPassword` and the like). */
export type BackupSettings = WireRecord;

/** The state of the backup, possibly partial (`BACKUP_PROGRESS` is merged over it). */
export type BackupStatus = WireRecord;

/** One line of the backup log; `seq` rises strictly. */
export interface BackupLogEntry {
  seq: number;
  timestamp: string;
  phase: string;
  level: string;
  message: string;
}
