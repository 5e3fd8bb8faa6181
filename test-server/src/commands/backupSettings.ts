// The backup's settings as a request gives them (the schedule, retention, the
// SFTP host and how it signs in, the secrets), the status and log entries it
// answers, and the simulated host key of an SFTP endpoint.
import { createHash } from "node:crypto";
import { invalidParams } from "../protocol.ts";

export interface BackupConfig {
  enabled: boolean;
  schedule: string;
  retentionLocalDays: number;
  retentionSftpDays: number;
  sftpHost: string;
  sftpPort: number;
  sftpUser: string;
  sftpDir: string;
  authKind: "password" | "key";
  allowLegacySshRsa: boolean;
}

export type SecretKey = "password" | "privateKey" | "keyPassphrase";
const SECRET_KEYS: readonly SecretKey[] = ["password", "privateKey", "keyPassphrase"];

export interface BackupStatus {
  running: boolean;
  phase: string;
  overallPercent: number;
  bytesSent: number;
  bytesTotal: number;
  speedBytesPerSec: number;
  etaSeconds: number | null;
  nextRunAt: string | null;
  lastRunAt: string | null;
  lastStatus: string | null;
  lastError: string | null;
  localCopyStatus: string | null;
  localFile: string | null;
  remoteFile: string | null;
}

export interface BackupLogEntry {
  seq: number;
  timestamp: string;
  phase: string;
  level: "info" | "warn" | "error";
  message: string;
}

export const DEFAULT_BACKUP_CONFIG: BackupConfig = {
  enabled: false,
  schedule: "0 3 * * *",
  retentionLocalDays: 3,
  retentionSftpDays: 30,
  sftpHost: "",
  sftpPort: 22,
  sftpUser: "",
  sftpDir: "~/backups",
  authKind: "password",
  allowLegacySshRsa: false,
};

const CRON_FIELD = /^[0-9*,/-]+$/;

/** A cron expression of five fields; the daily form "M H * * *" also gives the next run. */
export function readSchedule(value: unknown): string {
  if (typeof value !== "string") throw invalidParams("schedule must be a text");
  const fields = value.trim().split(/\s+/);
  if (fields.length !== 5 || !fields.every((field) => CRON_FIELD.test(field))) {
    throw invalidParams("schedule must be a cron expression of five fields");
  }
  return fields.join(" ");
}

/** The next run of a daily schedule "M H * * *" after `now` (server time zone), or null for any other form. */
export function nextDailyRun(schedule: string, now: Date): Date | null {
  const match = /^(\d{1,2}) (\d{1,2}) \* \* \*$/.exec(schedule);
  if (!match) return null;
  const minute = Number(match[1]);
  const hour = Number(match[2]);
  if (minute > 59 || hour > 23) return null;
  const next = new Date(now);
  next.setHours(hour, minute, 0, 0);
  if (next.getTime() <= now.getTime()) next.setDate(next.getDate() + 1);
  return next;
}

function wholeNumber(value: unknown, key: string, min: number, max: number): number {
  if (typeof value !== "number" || !Number.isInteger(value) || value < min || value > max) {
    throw invalidParams(`${key} must be a whole number from ${min} to ${max}`);
  }
  return value;
}

function text(value: unknown, key: string): string {
  if (typeof value !== "string") throw invalidParams(`${key} must be a text`);
  return value.trim();
}

function flag(value: unknown, key: string): boolean {
  if (typeof value !== "boolean") throw invalidParams(`${key} must be true or false`);
  return value;
}

/** The settings a request describes; a field it leaves out keeps its stored value. */
export function readConfig(request: Record<string, unknown>, stored: BackupConfig): BackupConfig {
  const r = { ...stored, ...request } as Record<string, unknown>;
  if (r.authKind !== "password" && r.authKind !== "key") throw invalidParams('authKind must be "password" or "key"');
  return {
    enabled: flag(r.enabled, "enabled"),
    schedule: readSchedule(r.schedule),
    retentionLocalDays: wholeNumber(r.retentionLocalDays, "retentionLocalDays", 1, 3650),
    retentionSftpDays: wholeNumber(r.retentionSftpDays, "retentionSftpDays", 1, 3650),
    sftpHost: text(r.sftpHost, "sftpHost"),
    sftpPort: wholeNumber(r.sftpPort, "sftpPort", 1, 65535),
    sftpUser: text(r.sftpUser, "sftpUser"),
    sftpDir: text(r.sftpDir, "sftpDir"),
    authKind: r.authKind,
    allowLegacySshRsa: flag(r.allowLegacySshRsa, "allowLegacySshRsa"),
  };
}

/** The secrets a request carries: only non-empty texts count, so a save without them keeps the stored ones. */
export function readSecrets(request: Record<string, unknown>): Partial<Record<SecretKey, string>> {
  const secrets: Partial<Record<SecretKey, string>> = {};
  for (const key of SECRET_KEYS) {
    const value = request[key];
    if (value === undefined || value === null || value === "") continue;
    if (typeof value !== "string") throw invalidParams(`${key} must be a text`);
    secrets[key] = value;
  }
  return secrets;
}

export const endpointOf = (config: BackupConfig) => `${config.sftpHost}:${config.sftpPort}`;

/** The simulated host key of an endpoint, as an OpenSSH SHA256 fingerprint. */
export const hostKeyOf = (endpoint: string) =>
  `SHA256:${createHash("sha256").update(`velk-sim-host-key:${endpoint}`).digest("base64").replace(/=+$/, "")}`;

export const startStatus = (): BackupStatus => ({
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
});
