// Rules of the backup settings form: what it shows for the server's settings,
// which values block a save, and what a save, a run and a connection test
// send. Secrets travel only when typed in this visit of the page, so a save
// never erases a stored secret the user did not replace.

import type { BackupSettings } from "@/lib/types/backup";
import { leadingWholeNumber } from "./generalSettingsRules";

export type AuthKind = "password" | "key";

export interface BackupForm {
  enabled: boolean;
  /** "HH:MM", the daily time of the scheduled backup (server time zone). */
  backupTime: string;
  retentionLocalDays: string;
  retentionSftpDays: string;
  sftpHost: string;
  sftpPort: string;
  sftpUser: string;
  sftpDir: string;
  authKind: AuthKind;
  allowLegacySshRsa: boolean;
}

export interface TypedSecrets {
  password: string;
  privateKey: string;
  keyPassphrase: string;
}

/** What the server tells of its secrets and its pinned host key. */
export interface StoredSecrets {
  hasPassword: boolean;
  hasPrivateKey: boolean;
  hasKeyPassphrase: boolean;
  hostKeySha256: string;
  hostKeyEndpoint: string;
}

export const DEFAULT_BACKUP_FORM: BackupForm = {
  enabled: false,
  backupTime: "03:00",
  retentionLocalDays: "3",
  retentionSftpDays: "30",
  sftpHost: "",
  sftpPort: "22",
  sftpUser: "",
  sftpDir: "~/backups",
  authKind: "password",
  allowLegacySshRsa: false,
};

export const NO_TYPED_SECRETS: TypedSecrets = { password: "", privateKey: "", keyPassphrase: "" };

export const NO_STORED_SECRETS: StoredSecrets = {
  hasPassword: false,
  hasPrivateKey: false,
  hasKeyPassphrase: false,
  hostKeySha256: "",
  hostKeyEndpoint: "",
};

export const BACKUP_TIME_ERROR = "Enter the backup time as HH:MM (00:00 to 23:59)";

const BACKUP_TIME = /^([01]\d|2[0-3]):([0-5]\d)$/;

/** A backup time is valid only as HH:MM with hours 00–23 and minutes 00–59. */
export const isValidBackupTime = (text: string) => BACKUP_TIME.test(text);

/** The daily schedule of a backup time: "03:00" runs as "0 3 * * *". */
export function scheduleOfTime(time: string): string {
  const match = BACKUP_TIME.exec(time);
  if (!match) throw new Error(`${time} is not a backup time`);
  return `${Number(match[2])} ${Number(match[1])} * * *`;
}

/**
 * The backup time a stored schedule shows as. A schedule that is not a plain
 * daily time is shown as it is stored: it reads as invalid and blocks a save
 * until a time is typed, so it is never replaced unseen.
 */
export function timeOfSchedule(schedule: string): string {
  const match = /^\s*(\d{1,2})\s+(\d{1,2})\s+\*\s+\*\s+\*\s*$/.exec(schedule);
  if (match) {
    const minute = Number(match[1]);
    const hour = Number(match[2]);
    if (minute <= 59 && hour <= 23) return `${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}`;
  }
  return schedule;
}

const text = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);
const numberText = (value: unknown, fallback: string) =>
  typeof value === "number" && Number.isFinite(value) ? String(value) : typeof value === "string" ? value : fallback;
const flag = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);

/** The form for the server's settings (numbers shown as text); a missing field keeps the page default. */
export function formOfSettings(settings: Record<string, unknown>): BackupForm {
  const d = DEFAULT_BACKUP_FORM;
  return {
    enabled: flag(settings.enabled, d.enabled),
    backupTime: typeof settings.schedule === "string" ? timeOfSchedule(settings.schedule) : d.backupTime,
    retentionLocalDays: numberText(settings.retentionLocalDays, d.retentionLocalDays),
    retentionSftpDays: numberText(settings.retentionSftpDays, d.retentionSftpDays),
    sftpHost: text(settings.sftpHost, d.sftpHost),
    sftpPort: numberText(settings.sftpPort, d.sftpPort),
    sftpUser: text(settings.sftpUser, d.sftpUser),
    sftpDir: text(settings.sftpDir, d.sftpDir),
    authKind: settings.authKind === "key" ? "key" : "password",
    allowLegacySshRsa: flag(settings.allowLegacySshRsa, d.allowLegacySshRsa),
  };
}

export function storedSecretsOf(settings: Record<string, unknown>): StoredSecrets {
  return {
    hasPassword: settings.hasPassword === true,
    hasPrivateKey: settings.hasPrivateKey === true,
    hasKeyPassphrase: settings.hasKeyPassphrase === true,
    hostKeySha256: text(settings.hostKeySha256, ""),
    hostKeyEndpoint: text(settings.hostKeyEndpoint, ""),
  };
}

/** The fields that are invalid as typed (shown in red; each blocks the save). */
export function backupFieldErrors(form: BackupForm): Partial<Record<keyof BackupForm, string>> {
  const errors: Partial<Record<keyof BackupForm, string>> = {};
  const atLeastOne = (value: string) => (leadingWholeNumber(value) ?? 0) >= 1;
  if (!atLeastOne(form.retentionLocalDays)) errors.retentionLocalDays = "Local retention must be at least 1 day";
  if (!atLeastOne(form.retentionSftpDays)) errors.retentionSftpDays = "SFTP retention must be at least 1 day";
  const port = leadingWholeNumber(form.sftpPort);
  if (port === null || port < 1 || port > 65535) errors.sftpPort = "Invalid SFTP port";
  if (!isValidBackupTime(form.backupTime)) errors.backupTime = BACKUP_TIME_ERROR;
  return errors;
}

/** The order in which a save reports what blocks it. */
const SAVE_CHECK_ORDER: (keyof BackupForm)[] = ["retentionLocalDays", "retentionSftpDays", "sftpPort", "backupTime"];

export type Built<T> = { request: T; error?: undefined } | { request?: undefined; error: string };

/** The secrets a save or run sends: only those typed (the key trimmed). */
function typedSecretsToSend(secrets: TypedSecrets): Partial<TypedSecrets> {
  const sent: Partial<TypedSecrets> = {};
  if (secrets.password !== "") sent.password = secrets.password;
  if (secrets.privateKey.trim() !== "") sent.privateKey = secrets.privateKey.trim();
  if (secrets.keyPassphrase !== "") sent.keyPassphrase = secrets.keyPassphrase;
  return sent;
}

/** The written settings of a save or a run, or the first reason it is refused. */
export function buildWrittenSettings(form: BackupForm, secrets: TypedSecrets): Built<Record<string, unknown>> {
  const errors = backupFieldErrors(form);
  const blocking = SAVE_CHECK_ORDER.find((field) => errors[field]);
  if (blocking) return { error: errors[blocking]! };
  return {
    request: {
      enabled: form.enabled,
      schedule: scheduleOfTime(form.backupTime),
      retentionLocalDays: leadingWholeNumber(form.retentionLocalDays),
      retentionSftpDays: leadingWholeNumber(form.retentionSftpDays),
      sftpHost: form.sftpHost.trim(),
      sftpPort: leadingWholeNumber(form.sftpPort),
      sftpUser: form.sftpUser.trim(),
      sftpDir: form.sftpDir.trim(),
      authKind: form.authKind,
      allowLegacySshRsa: form.allowLegacySshRsa,
      ...typedSecretsToSend(secrets),
    },
  };
}

/**
 * The request of a connection test, or the first reason it is refused. A
 * stored secret does not count: the test needs the secret typed again. All
 * three secrets travel, possibly empty; no schedule and no retention.
 */
export function buildTestRequest(form: BackupForm, secrets: TypedSecrets): Built<Record<string, unknown>> {
  const checks: [boolean, string][] = [
    [form.sftpHost.trim() === "", "Enter the SFTP host before testing"],
    [form.sftpPort.trim() === "", "Enter the SFTP port before testing"],
    [form.sftpUser.trim() === "", "Enter the SFTP user before testing"],
    [form.sftpDir.trim() === "", "Enter the SFTP directory before testing"],
    [form.authKind === "password" && secrets.password === "", "Enter the SFTP password before testing"],
    [form.authKind === "key" && secrets.privateKey.trim() === "", "Enter the SFTP private key before testing"],
  ];
  const failed = checks.find(([fails]) => fails);
  if (failed) return { error: failed[1] };
  const port = leadingWholeNumber(form.sftpPort);
  if (port === null || port < 1 || port > 65535) return { error: "Invalid SFTP port" };
  return {
    request: {
      enabled: form.enabled,
      sftpHost: form.sftpHost.trim(),
      sftpPort: port,
      sftpUser: form.sftpUser.trim(),
      sftpDir: form.sftpDir.trim(),
      authKind: form.authKind,
      allowLegacySshRsa: form.allowLegacySshRsa,
      password: secrets.password,
      privateKey: secrets.privateKey.trim(),
      keyPassphrase: secrets.keyPassphrase,
    },
  };
}

/** The host, a colon and the port that written settings name: what a host key is pinned for. */
export const endpointOf = (sent: Record<string, unknown>) => `${String(sent.sftpHost ?? "")}:${String(sent.sftpPort ?? "")}`;

/**
 * What the page knows of the stored secrets after a save of `sent`: a secret
 * just sent is stored now, and a new host or port drops the pinned key.
 */
export function storedAfterSave(stored: StoredSecrets, sent: Record<string, unknown>): StoredSecrets {
  const endpoint = endpointOf(sent);
  const endpointChanged = endpoint !== stored.hostKeyEndpoint;
  return {
    hasPassword: stored.hasPassword || "password" in sent,
    hasPrivateKey: stored.hasPrivateKey || "privateKey" in sent,
    hasKeyPassphrase: stored.hasKeyPassphrase || "keyPassphrase" in sent,
    hostKeySha256: endpointChanged ? "" : stored.hostKeySha256,
    hostKeyEndpoint: endpointChanged ? endpoint : stored.hostKeyEndpoint,
  };
}

/** The fields a connection test stores before it connects: no schedule and no retention. */
const TESTED_FIELDS: readonly string[] = [
  "enabled",
  "sftpHost",
  "sftpPort",
  "sftpUser",
  "sftpDir",
  "authKind",
  "allowLegacySshRsa",
];

const SECRET_FIELDS: readonly string[] = ["password", "privateKey", "keyPassphrase"];

/**
 * The server's settings once it stored `sent` (the written settings of a run):
 * the fields sent over those of `settings`; a secret sent never joins them.
 */
export function settingsAfterWrite(settings: BackupSettings | null, sent: Record<string, unknown>): BackupSettings {
  const fields = Object.entries(sent).filter(([key]) => !SECRET_FIELDS.includes(key));
  return { ...settings, ...Object.fromEntries(fields) };
}

/** The server's settings after a save of `sent`: its fields, and the secrets and pinned key as `storedAfterSave` tells. */
export function settingsAfterSave(settings: BackupSettings | null, sent: Record<string, unknown>): BackupSettings {
  return { ...settingsAfterWrite(settings, sent), ...storedAfterSave(storedSecretsOf(settings ?? {}), sent) };
}

/** The server's settings after a connection test of `sent` was accepted: the connection as sent, the schedule and retentions as before. */
export function settingsAfterTest(settings: BackupSettings | null, sent: Record<string, unknown>): BackupSettings {
  return settingsAfterWrite(settings, Object.fromEntries(Object.entries(sent).filter(([key]) => TESTED_FIELDS.includes(key))));
}

/**
 * The form a run or a connection test writes: each field changed on the page
 * (`changed`) as typed, every other field as the server holds it now, so a
 * field left alone never puts back a value saved meanwhile from another window.
 */
export function withChangedFields(form: BackupForm, changed: readonly (keyof BackupForm)[], server: BackupForm): BackupForm {
  return { ...server, ...Object.fromEntries(changed.map((key) => [key, form[key]])) };
}

/** Whether a secret was typed in this visit of the page. */
export const hasTypedSecrets = (secrets: TypedSecrets) => Object.values(secrets).some((secret) => secret !== "");

/** The secrets left typed once a save of `sent` went through: those typed again since, as typed; the others emptied. */
export function secretsAfterSave(now: TypedSecrets, sent: TypedSecrets): TypedSecrets {
  return {
    password: now.password === sent.password ? "" : now.password,
    privateKey: now.privateKey === sent.privateKey ? "" : now.privateKey,
    keyPassphrase: now.keyPassphrase === sent.keyPassphrase ? "" : now.keyPassphrase,
  };
}
