// Rules of the live backup status and its log: merging what the server
// answers and pushes, and the lines the status box shows. Texts from the
// server are shown on one line with control characters escaped, and cut.

import type { z } from "zod";
import { formatFileSize } from "@/lib/formatUtils";
// Texts of the server are shown as log lines write them: control characters escaped, cut.
import { forLog as shown } from "@/lib/logText";
import { backupLogEntrySchema, backupStatusSchema, type BackupLogEntry, type BackupStatus } from "@/lib/types/backup";

export const START_STATUS: BackupStatus = {
  running: false,
  phase: "idle",
  overallPercent: 0,
  bytesSent: 0,
  bytesTotal: 0,
  speedBytesPerSec: 0,
  etaSeconds: null,
  nextRunAt: null,
  lastRunAt: null,
  lastStatus: null,
  lastError: null,
  localCopyStatus: null,
  localFile: null,
  remoteFile: null,
};

/**
 * Whether the status just told of a connection test that succeeded: the last
 * status is "test-ok" and it has just become so, or a test has just ended
 * (the status stopped running, or the time of the last run moved). A second
 * successful test leaves the text as it was, so the text alone does not tell.
 */
export function testJustSucceeded(previous: BackupStatus, next: BackupStatus): boolean {
  if (next.lastStatus !== "test-ok") return false;
  return previous.lastStatus !== "test-ok" || (previous.running && !next.running) || previous.lastRunAt !== next.lastRunAt;
}

/** The most log entries the page holds. */
export const BACKUP_LOG_LIMIT = 300;

/**
 * Fields present in the change replace those held; a field of another type
 * than the status holds, an unknown field and anything but an object change
 * nothing.
 */
export function mergeStatus(status: BackupStatus, change: unknown): BackupStatus {
  if (!change || typeof change !== "object" || Array.isArray(change)) return status;
  const fields: Readonly<Record<string, z.ZodType>> = backupStatusSchema.shape;
  const known = Object.entries(change).filter(
    ([key, value]) => Object.hasOwn(fields, key) && fields[key].safeParse(value).success,
  );
  return known.length === 0 ? status : { ...status, ...Object.fromEntries(known) };
}

export interface BackupLogState {
  entries: BackupLogEntry[];
  /** The largest `seq` seen; 0 at first and after a clear. */
  lastSeq: number;
}

export const EMPTY_LOG: BackupLogState = { entries: [], lastSeq: 0 };

const isEntry = (value: unknown): value is BackupLogEntry => backupLogEntrySchema.safeParse(value).success;

/**
 * Merges a log read: the entries held plus those read whose `seq` is not yet
 * held, sorted by `seq`, the last 300 kept; the last `seq` seen becomes the
 * larger of its value and that of the last entry read.
 */
export function mergeLogRead(log: BackupLogState, read: unknown): BackupLogState {
  const entries = Array.isArray(read) ? read.filter(isEntry) : [];
  const held = new Set(log.entries.map((entry) => entry.seq));
  const merged = [...log.entries, ...entries.filter((entry) => !held.has(entry.seq))]
    .sort((a, b) => a.seq - b.seq)
    .slice(-BACKUP_LOG_LIMIT);
  const lastRead = entries.length > 0 ? entries[entries.length - 1].seq : 0;
  return { entries: merged, lastSeq: Math.max(log.lastSeq, lastRead) };
}

/** A pushed entry: ignored unless its `seq` is above the last seen; the oldest entries beyond 300 go. */
export function appendLogEntry(log: BackupLogState, entry: unknown): BackupLogState {
  if (!isEntry(entry) || entry.seq <= log.lastSeq) return log;
  return { entries: [...log.entries, entry].slice(-BACKUP_LOG_LIMIT), lastSeq: entry.seq };
}

/** A log entry as the log box shows it: the timestamp, the phase in brackets and the message. */
export const logLineText = (entry: BackupLogEntry) =>
  `${shown(entry.timestamp)} [${shown(entry.phase)}] ${shown(entry.message)}`;

const localDateTime = (value: string) => {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? shown(value) : date.toLocaleString();
};

/** The headline of the status box: left and right. */
export function statusHeadline(status: BackupStatus): { left: string; right: string } {
  if (status.running) return { left: `Running — ${shown(status.phase)}`, right: `${status.overallPercent.toFixed(1)}%` };
  return { left: "Status", right: status.lastStatus ? shown(status.lastStatus) : "—" };
}

export interface StatusLine {
  text: string;
  error?: boolean;
}

/** The detail lines of the status box, each only when it has a value. */
export function statusLines(status: BackupStatus): StatusLine[] {
  const lines: StatusLine[] = [];
  if (status.bytesTotal > 0) {
    let transfer = `Transferred ${formatFileSize(status.bytesSent)} / ${formatFileSize(status.bytesTotal)}`;
    if (status.speedBytesPerSec > 0) transfer += ` at ${formatFileSize(status.speedBytesPerSec)}/s`;
    if (status.etaSeconds !== null && status.etaSeconds !== undefined) {
      transfer += ` — ${Math.max(0, Math.round(status.etaSeconds))}s left`;
    }
    lines.push({ text: transfer });
  }
  if (status.nextRunAt) lines.push({ text: `Next run: ${localDateTime(status.nextRunAt)}` });
  if (status.lastRunAt) lines.push({ text: `Last run: ${localDateTime(status.lastRunAt)}` });
  if (status.localCopyStatus) {
    const copied = status.localCopyStatus === "ok" ? "copied" : shown(status.localCopyStatus);
    lines.push({ text: `Host share: ${copied}${status.localFile ? ` — ${shown(status.localFile)}` : ""}` });
  }
  if (status.remoteFile) lines.push({ text: `Uploaded: ${shown(status.remoteFile)}` });
  if (status.lastError) lines.push({ text: `Error: ${shown(status.lastError)}`, error: true });
  return lines;
}
