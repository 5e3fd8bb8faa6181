// The in-memory store, optionally loaded from and saved to a JSON file.
import { mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { isPlainObject } from "./protocol.ts";

export type Role = "ADMIN" | "USER";

export interface UserPermission {
  tableId: string;
  /** Column ids the user may see; the users page may also store the JSON text of such a list. */
  allowedColumns: string[] | string;
  canDelete: boolean;
}

export interface UserRecord {
  id: string;
  name: string;
  /** "scrypt$<N>$<salt>$<hash>"; the PIN itself is never kept. */
  pinHash: string;
  role: Role;
  isActive: boolean;
  permissions: UserPermission[];
  createdAt: string;
}

/** A payment, receipt or deposit as stored: the wire fields plus `id` and `year`. */
export type BankRecord = Record<string, unknown> & { id: string; year: number };

export interface AuditEntry {
  id: string;
  /** Position in the history, rising; orders entries newer than others. */
  seq: number;
  entityType: string;
  entityId: string;
  action: string;
  /** JSON text of {field: {old, new}}, or null. */
  diff: string | null;
  snapshot: Record<string, unknown> | null;
  changedBy: string;
  userId: string;
  createdAt: string;
  isUndone: boolean;
  batchId: string;
  /** Working year of the record, for the activity panel's filter. */
  year: number | null;
  /** `seq` of the entry that undid this one, while it stays undone. */
  undoneBySeq?: number;
  /** The link a "RECONCILE" entry made, for its undo and redo; never sent to clients. */
  link?: ReconciliationLinkRecord;
  /** The registered undo that takes this entry back, when not the one of its action. */
  undoAs?: string;
  /** The document a replacement swapped out and the one it put in its place, for its undo and redo. */
  replacement?: { from: { path: string; type: string }; to: { path: string; type: string } };
  /** What the entry changed is gone for good (a deleted statement file): it can no longer be undone or redone. */
  ended?: boolean;
  /** The file record of an undone statement import, kept for its redo; never sent to clients. */
  statementImport?: StatementImportRecord;
}

export interface FieldMemory {
  id: string;
  tableId: string;
  columnId: string;
  value: string;
  useCount: number;
  linkedColumnId: string | null;
  linkedValue: string | null;
  isActive: boolean;
  lastUsedAt: string;
}

export interface DocumentConfig {
  mainType: string;
  documentType: string;
  namingFormat: string;
  isRequired: boolean;
  requiredFor: string | null;
}

export interface PageConfig {
  allowSavingWithoutDocs: boolean;
  slNoConfig: { restartEveryYear: boolean };
}

export interface UploadPage {
  id: string;
  filePath: string;
}

export type UploadSessionStatus = "PENDING" | "UPLOADED" | "COMPLETED" | "CANCELLED";

export interface UploadSession {
  id: string;
  mainType: string;
  subType: string;
  recordId: string | null;
  status: UploadSessionStatus;
  createdAt: string;
  expiresAt: string;
  pages: UploadPage[];
}

/** What is known of a stored file besides its bytes. */
export interface StoredFileInfo {
  originalName: string;
  mimeType: string;
  size: number;
  uploadedAt: string;
}

/** A ledger of the accounting package, as its last sync left it. */
export interface TallyLedger {
  id: string;
  name: string;
  parentGroup: string;
  closingBalance: number | null;
}

/** A bank short code and the accounting package's name of that bank. */
export interface TallyBankName {
  code: string;
  name: string;
}

/** The posting settings; none of them is a secret. */
export interface TallySettings {
  enabled: boolean;
  baseUrl: string;
  companyName: string;
  bankLedger: string;
  pdcLedger: string;
  cashLedger: string;
  ttChargeLedger: string;
  ttChargeAmount: number;
  salaryChargeLedger: string;
  salaryChargeAmount: number;
  paymentGroups: string[];
  receiptGroups: string[];
  extraLedgers: string[];
  bankNames: TallyBankName[];
  reconWriteMode: "off" | "bankersdate" | "bankersdate_status";
  requestTimeoutMs: number;
  emitBankAllocations: boolean;
}

export interface TallySyncStatus {
  ledgerCount: number;
  paymentCount: number;
  receiptCount: number;
  otherCount: number;
  finishedAt: string | null;
  status: string | null;
  error: string | null;
}

/** The last attempt to post (or take back) one flag of one record. */
export interface TallyPostEntry {
  id: string;
  entityType: string;
  entityId: string;
  flagKind: string;
  status: string;
  voucherNumber: string | null;
  voucherDate: string | null;
  updatedAt: string;
  error: string | null;
  requestXml: string | null;
  responseXml: string | null;
}

/** A voucher the accounting package holds for one flag of one record. */
export interface TallyVoucher {
  entityType: string;
  entityId: string;
  flagKind: string;
  voucherType: string;
  voucherNumber: string;
  /** YYYYMMDD. */
  voucherDate: string;
  /** "VELK": created by a post; "MATCHED": was in the package already. */
  origin: "VELK" | "MATCHED";
  /** The record's flag was cleared while the voucher stays in the package. */
  cleared: boolean;
}

/** What the server keeps about posting to the accounting package. */
export interface TallyState {
  /** Null until first saved: the defaults apply. */
  settings: TallySettings | null;
  /** Null until the first sync. */
  syncStatus: TallySyncStatus | null;
  posts: TallyPostEntry[];
  vouchers: TallyVoucher[];
  /** The last voucher number the package gave out. */
  voucherSeq: number;
}

/** One line of an imported bank statement. Dates are ISO texts at midnight UTC. */
export interface StatementLine {
  id: string;
  date: string;
  valueDate: string;
  txnType: "Debit" | "Credit";
  description: string;
  chequeNo: string | null;
  debit: number | null;
  credit: number | null;
  balance: number | null;
  txnCode: string | null;
  importBatchId: string;
  sourceFile: string;
}

/** One imported statement file; its id is the `importBatchId` of its lines. */
export interface StatementImportRecord {
  id: string;
  sourceFile: string;
  accountNumber: string | null;
  periodFrom: string | null;
  periodTo: string | null;
  rowCount: number;
  createdBy: string | null;
  createdAt: string;
  /** Where the file itself is kept, under the storage folder. */
  filePath: string | null;
}

/** What a link changed on its entry: each field's value before the match and the value the match set. */
export type LinkChanges = Record<string, { before: unknown; after: unknown }>;

/** Ties one statement line to one payment, receipt or deposit. */
export interface ReconciliationLinkRecord {
  id: string;
  statementId: string;
  entityType: string;
  entityId: string;
  matchType: string;
  amountDiff: number;
  dateDiffDays: number;
  bankRef: string | null;
  batchId: string;
  createdBy: string | null;
  createdAt: string;
  changes: LinkChanges;
}

/** A reminder rule as stored; `tableId` is a record type ("BankDailyDeposit"). */
export interface ReminderRule {
  id: string;
  name: string;
  tableId: string;
  repeatPattern: "daily" | "weekly" | "monthly" | "custom";
  repeatDays: string[];
  customIntervalDays: number;
  triggerTime: string;
  checkWindowMinutes: number;
  conditionType: "NO_ENTRY_TODAY" | "INCOMPLETE_FIELD";
  conditionConfig: { dateField: string; fields?: string[]; lookbackDays?: number };
  message: string;
  isActive: boolean;
  targetType: "PERMISSION" | "ROLES" | "USERS";
  targetIds: string[];
  createdAt: string;
  updatedAt: string;
  /** Local calendar day ("yyyy-MM-dd") monthly and custom schedules count from. */
  scheduleFrom: string;
  /** Local calendar day of the checker's last evaluation, or null. */
  lastCheckedOn: string | null;
}

/** One evaluation of a rule by the checker; `details` is a JSON text. */
export interface ReminderLogRecord {
  id: string;
  configId: string;
  triggered: boolean;
  checkedAt: string;
  details: string;
}

export interface Shortcut {
  actionId: string;
  binding: string;
}

export interface StoreData {
  version: 1;
  users: UserRecord[];
  /** Records by entity type ("BANK_PAYMENT", ...). */
  records: Record<string, BankRecord[]>;
  audit: AuditEntry[];
  auditSeq: number;
  fieldMemories: FieldMemory[];
  pageConfigs: Record<string, PageConfig>;
  documentConfigs: DocumentConfig[];
  appSettings: Record<string, string>;
  /** Keyed by "<user id>:<table id>". */
  tablePreferences: Record<string, unknown>;
  /** Keyed by user id. */
  shortcuts: Record<string, Shortcut[]>;
  uploadSessions: UploadSession[];
  /** Keyed by stored path. */
  files: Record<string, StoredFileInfo>;
  /** Per user, the groups of audit entry ids that redo can bring back, the latest last. */
  redoStacks: Record<string, string[][]>;
  /** The accounting package's ledgers. */
  tallyLedgers: TallyLedger[];
  tally: TallyState;
  statements: StatementLine[];
  statementImports: StatementImportRecord[];
  reconciliationLinks: ReconciliationLinkRecord[];
  /** Statement lines a user kept out of auto add; they are offered as ignored until added or moved back. */
  autoAddIgnored: string[];
  reminderConfigs: ReminderRule[];
  /** Oldest first. */
  reminderLogs: ReminderLogRecord[];
  /** Signed-in sessions: the SHA-256 hash of each session token (never the token) to its user's id. */
  sessions: Record<string, string>;
}

export function emptyTallyState(): TallyState {
  return { settings: null, syncStatus: null, posts: [], vouchers: [], voucherSeq: 0 };
}

export function emptyData(): StoreData {
  return {
    version: 1,
    users: [],
    records: {},
    audit: [],
    auditSeq: 0,
    fieldMemories: [],
    pageConfigs: {},
    documentConfigs: [],
    appSettings: {},
    tablePreferences: {},
    shortcuts: {},
    uploadSessions: [],
    files: {},
    redoStacks: {},
    tallyLedgers: [],
    tally: emptyTallyState(),
    statements: [],
    statementImports: [],
    reconciliationLinks: [],
    autoAddIgnored: [],
    reminderConfigs: [],
    reminderLogs: [],
    sessions: {},
  };
}

/**
 * Reads a data file. Keys missing from the file start empty, so files written
 * by an older stand-in keep loading. A file that is not a JSON object fails.
 */
export function readDataFile(path: string): StoreData {
  const parsed: unknown = JSON.parse(readFileSync(path, "utf8"));
  if (!isPlainObject(parsed)) throw new Error(`${path} does not hold a JSON object`);
  const data = emptyData();
  for (const key of Object.keys(data) as (keyof StoreData)[]) {
    if (key === "version" || parsed[key] === undefined) continue;
    const expected = data[key];
    const value = parsed[key];
    const sameShape = Array.isArray(expected)
      ? Array.isArray(value)
      : typeof expected === typeof value && value !== null && !Array.isArray(value);
    if (!sameShape) throw new Error(`${path}: "${key}" has the wrong shape`);
    (data as unknown as Record<string, unknown>)[key] = value;
  }
  return data;
}

/** Writes the file whole through a temporary file, so a crash never leaves half a file. */
export function writeDataFile(path: string, data: StoreData): void {
  mkdirSync(dirname(path), { recursive: true });
  const temporary = `${path}.${process.pid}.tmp`;
  writeFileSync(temporary, JSON.stringify(data, null, 2));
  renameSync(temporary, path);
}

/** Holds the data and saves it to the data file (when one is set) shortly after each change. */
export class Store {
  private saveTimer: NodeJS.Timeout | null = null;

  constructor(
    public data: StoreData,
    private readonly dataFile: string | null = null,
    private readonly saveDelayMs = 50,
  ) {}

  recordsOf(entityType: string): BankRecord[] {
    return (this.data.records[entityType] ??= []);
  }

  /** Marks the data as changed; it is written to the data file soon after. */
  changed(): void {
    if (!this.dataFile || this.saveTimer) return;
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      this.flush();
    }, this.saveDelayMs);
  }

  /** Writes pending changes now. */
  flush(): void {
    if (this.saveTimer) {
      clearTimeout(this.saveTimer);
      this.saveTimer = null;
    }
    if (this.dataFile) writeDataFile(this.dataFile, this.data);
  }
}
