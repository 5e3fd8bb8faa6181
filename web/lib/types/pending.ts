// Stand-ins for the record types that other modules own (the record types of
// the pages, documents, updates, notifications). The command layer, the
// socket client and the change events take every such type from this one
// file; when a module brings the full type, replace its stand-in here with a
// re-export of it.
//
// A stand-in names the keys the connection layer itself reads and lets every
// other key through.

/** Any record as it travels on the wire. */
export interface WireRecord {
  [key: string]: unknown;
}

/** A record with a server-side id (ids are texts, compared as texts). */
export interface IdRecord extends WireRecord {
  id: string;
}

// Native side ---------------------------------------------------------------

/** `config.json` as `get_app_config` answers it. */
export interface AppConfig {
  server_url?: string | null;
  db_path?: string | null;
  attachments_path?: string | null;
  logs_dir?: string | null;
  silent_update?: boolean | null;
}

/** The native side's view of its own server connection. */
export interface ServerConnectionStatus {
  connected: boolean;
  url: string | null;
  error: string | null;
}

/** Reply of the native `get_updater_info`. */
export interface UpdaterInfo {
  version: string;
  platform: string;
  silentUpdate?: boolean | null;
}

/** An installer the server announces (`APP_UPDATE_AVAILABLE`, the `auth` reply). */
export interface UpdateAnnouncement {
  platform: string;
  version: string;
  file: { name: string; size: number; sha256: string };
}

/** Reply of `get_update_info`. */
export interface UpdateInfo extends WireRecord {
  update_available?: boolean;
  latest_version?: string;
  platform?: string;
  file?: { name: string; size: number; sha256: string };
}

/** Payload of the native `UPDATE_DOWNLOAD_PROGRESS`. */
export interface DownloadProgress {
  file_name: string;
  downloaded: number;
  total: number | null;
}

// Users, notifications, shortcuts --------------------------------------------

export interface UserPermission extends WireRecord {
  tableId: string;
  allowedColumns?: string[] | string | null;
  canDelete?: boolean;
}

export interface User extends IdRecord {
  name: string;
  role: "ADMIN" | "USER" | string;
  isActive?: boolean;
  permissions?: UserPermission[];
}

/** Reply of `login`. */
export interface LoginResult extends WireRecord {
  name?: string;
  sessionToken?: string | null;
}

export interface PendingNotification extends IdRecord {
  title?: string;
  body?: string;
  dedupKey?: string;
}

export type ActionItem = IdRecord;

export interface UserShortcut {
  actionId: string;
  binding: string;
}

// Records ---------------------------------------------------------------------

export type DocumentRef = { path: string; type?: string; [key: string]: unknown } | string;

export interface BankRecord extends IdRecord {
  documents?: DocumentRef[] | null;
}

export type BankPayment = BankRecord;
export type BankReceipt = BankRecord;
export type BankDailyDeposit = BankRecord;
export type BankStatement = IdRecord;
export type StatementRow = WireRecord;
export type StatementImport = IdRecord;
export type ReconciliationLink = WireRecord;
export type ReconciliationMatch = WireRecord;

export interface AuditLogEntry extends IdRecord {
  diff?: unknown;
}

export type DocumentConfig = WireRecord;
export type PageConfig = WireRecord;
export type TablePreferences = WireRecord;
export type FieldMemory = IdRecord;
/** Required fields per sub-type, kept as JSON text in an application setting. */
export type RequiredFieldsMap = Record<string, string[]>;

export interface AppSetting extends WireRecord {
  value?: string | null;
}

export type MobileUploadSession = IdRecord;
export type MobileUploadFile = IdRecord;
export type RecordDocument = WireRecord;

// Accounting package ----------------------------------------------------------

export type TallySettings = WireRecord;
export type TallySyncStatus = WireRecord;
export type TallyLedger = IdRecord;
export type TallyPostRequest = WireRecord;
export type TallyPostPreview = WireRecord;
export type TallyPostResult = WireRecord;
export type TallyPostRecord = WireRecord;

// Reminders, backups ----------------------------------------------------------

export type ReminderConfig = IdRecord;
export type ReminderLog = WireRecord;
export type BackupSettings = WireRecord;
export type BackupStatus = WireRecord;
export type BackupLogEntry = WireRecord;
