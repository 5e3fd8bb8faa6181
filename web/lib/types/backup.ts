// Backups: settings, status and the log. The secrets are never sent back,
// only whether they are set.

import { z } from "zod";
import type { WireRecord } from "./wire";

/** The backup settings; the settings page owns the fields (secrets show as `hasPassword` and the like). */
export type BackupSettings = WireRecord;

const count = z.number().refine(Number.isFinite);

/** The state of the backup. Replies and `BACKUP_PROGRESS` may carry only some of its fields. */
export const backupStatusSchema = z.object({
  running: z.boolean(),
  phase: z.string(),
  overallPercent: count,
  bytesSent: count,
  bytesTotal: count,
  speedBytesPerSec: count,
  etaSeconds: count.nullable(),
  nextRunAt: z.string().nullable(),
  lastRunAt: z.string().nullable(),
  lastStatus: z.string().nullable(),
  lastError: z.string().nullable(),
  localCopyStatus: z.string().nullable(),
  localFile: z.string().nullable(),
  remoteFile: z.string().nullable(),
});
export type BackupStatus = z.infer<typeof backupStatusSchema>;

/** One line of the backup log; `seq` rises strictly. */
export const backupLogEntrySchema = z.looseObject({
  seq: count,
  timestamp: z.string(),
  phase: z.string(),
  level: z.string(),
  message: z.string(),
});
export type BackupLogEntry = z.infer<typeof backupLogEntrySchema>;
