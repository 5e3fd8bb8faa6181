// The records the pages exchange with the server.
//
// Conventions of every record:
// - keys travel exactly as declared here; a key without a value may be absent
//   or null, and readers treat both alike;
// - ids are texts and are compared as texts;
// - amounts are numbers in AED;
// - calendar dates travel as the ISO text of midnight UTC of that day
//   (2025-03-07T00:00:00.000Z); forms hold them as "yyyy-MM-dd"
//   (`toIsoDateOnly`) and send them back with `calendarDateToWire`; time
//   stamps are ISO texts of the moment;
// - the flags `pdcEntry`, `bankEntry` and `bankReconciled` are written "Yes"
//   or "" and read by the rules of `flags.ts`.

import type { BankEntityType, PaymentType, RecordsTableId } from "./domainConstants";

/** Keys without a value may be absent or null. */
type Maybe<T> = T | null | undefined;

/** An ISO 8601 date-time text. */
export type IsoDateTime = string;

/** An accounting-package flag: "Yes", "", or a legacy value (see `flags.ts`). */
export type FlagText = string;

/** One attached document. A plain text in a `documents` list is the path of a "GENERIC" document. */
export interface DocumentRef {
  path: string;
  type: string;
  mimeType?: string;
  entityId?: string;
}

export type DocumentList = (DocumentRef | string)[];

interface ServerKept {
  createdBy?: Maybe<string>;
  updatedBy?: Maybe<string>;
  createdAt?: Maybe<IsoDateTime>;
  updatedAt?: Maybe<IsoDateTime>;
}

interface BankRecordBase extends ServerKept {
  id: string;
  year: number;
  slNo?: Maybe<string | number>;
  amount?: Maybe<number>;
  narration?: Maybe<string>;
  documents?: Maybe<DocumentList>;
}

export type PaymentStatus = "PENDING" | "COMPLETED" | "CANCELLED";

export interface BankPayment extends BankRecordBase {
  paymentType?: Maybe<PaymentType | string>;
  pvNo?: Maybe<string>;
  pvDate?: Maybe<IsoDateTime>;
  chequeNo?: Maybe<string>;
  chequeDate?: Maybe<IsoDateTime>;
  ref?: Maybe<string>;
  favoredTo?: Maybe<string>;
  description?: Maybe<string>;
  realizedDate?: Maybe<IsoDateTime>;
  status?: Maybe<PaymentStatus | string>;
  pdcEntry?: Maybe<FlagText>;
  bankEntry?: Maybe<FlagText>;
  bankReconciled?: Maybe<FlagText>;
}

export interface BankReceipt extends BankRecordBase {
  paymentType?: Maybe<PaymentType | string>;
  chequeNo?: Maybe<string>;
  bank?: Maybe<string>;
  chequeDate?: Maybe<IsoDateTime>;
  /** Spelled with "ou", unlike the payments' `favoredTo`. */
  favouredTo?: Maybe<string>;
  ref?: Maybe<string>;
  party?: Maybe<string>;
  depDate?: Maybe<IsoDateTime>;
  realizationDate?: Maybe<IsoDateTime>;
  billNo?: Maybe<string>;
  status?: Maybe<string>;
  bankEntry?: Maybe<FlagText>;
  bankReconciled?: Maybe<FlagText>;
  remarks?: Maybe<string>;
}

export interface BankDailyDeposit extends BankRecordBase {
  /** A UUID made by the interface when the row is created. */
  id: string;
  date?: Maybe<IsoDateTime>;
  /** "yyyy-MM-dd" dates joined by "," (blanks around the commas tolerated). */
  salesCashDate?: Maybe<string>;
  description?: Maybe<string>;
}

export type BankRecord = BankPayment | BankReceipt | BankDailyDeposit;

/** One line of an imported bank statement. */
export interface BankStatement {
  id: string;
  date: IsoDateTime;
  valueDate?: Maybe<IsoDateTime>;
  /** "Debit" or "Credit", in any letter case. */
  txnType: string;
  description?: Maybe<string>;
  chequeNo?: Maybe<string>;
  debit?: Maybe<number>;
  credit?: Maybe<number>;
  balance?: Maybe<number>;
  txnCode?: Maybe<string>;
  importBatchId: string;
  sourceFile: string;
}

/** The amount of a statement line: `debit` for a debit, else `credit`. */
export function statementAmount(line: Pick<BankStatement, "txnType" | "debit" | "credit">): number | null {
  const amount = line.txnType.toLowerCase() === "debit" ? line.debit : line.credit;
  return amount ?? null;
}

export type MatchType = "AUTO_CHEQUE" | "AUTO_TRANSFER" | "MANUAL";

/** Links one statement line to one entry. */
export interface ReconciliationLink {
  id: string;
  statementId: string;
  entityType: BankEntityType;
  entityId: string;
  matchType: MatchType | "CONFLICT";
  amountDiff: number;
  dateDiffDays: number;
  bankRef?: Maybe<string>;
  batchId: string;
  createdBy?: Maybe<string>;
  createdAt: IsoDateTime;
}

export interface StatementRow {
  statement: BankStatement;
  link: ReconciliationLink | null;
}

export type UserRole = "ADMIN" | "USER";

export interface UserPermission {
  tableId: RecordsTableId | string;
  /** Column ids the user may see; also accepted as a JSON text of such a list (`parseStringList`). */
  allowedColumns: string[] | string;
  canDelete: boolean;
}

export interface User {
  id: string;
  name: string;
  /** Four digits; sent only when the user is created. */
  pin?: string;
  role: UserRole;
  isActive: boolean;
  permissions?: Maybe<UserPermission[]>;
}

export type AuditAction =
  | "CREATE"
  | "UPDATE"
  | "DELETE"
  | "RECONCILE"
  | "UNDO"
  | "REDO"
  | "DOCUMENT_ADD"
  | "TALLY_PDC"
  | "TALLY_ENTRY"
  | "TALLY_RECO"
  | "TALLY_UNDO";

export type AuditDiff = Record<string, { old: unknown; new: unknown }>;

export interface AuditLogEntry {
  id: string;
  entityType: string;
  entityId: string;
  action: AuditAction | string;
  /** Parsed by the command layer from its JSON text; null when unreadable. */
  diff: AuditDiff | null;
  snapshot?: Maybe<Record<string, unknown>>;
  changedBy: string;
  createdAt: IsoDateTime;
  isUndone: boolean;
  batchId?: Maybe<string>;
}

export interface DocumentConfig {
  mainType: BankEntityType;
  documentType: string;
  namingFormat?: Maybe<string>;
  isRequired: boolean;
  /** Payment types the requirement applies to, comma-separated; null or empty means all. */
  requiredFor?: Maybe<string>;
}

export interface PageConfig {
  allowSavingWithoutDocs: boolean;
  /** `restartEveryYear`: anything but false counts as true. */
  slNoConfig?: Maybe<{ restartEveryYear?: Maybe<boolean> }>;
}

export interface AppSetting {
  key: string;
  value: string;
}

/** Field name to the payment types for which the field is required. */
export type RequiredFieldsMap = Record<string, string[]>;

export type ColumnType = "text" | "number" | "date" | "select" | "checkbox" | "docs";
export type NumberColumnFormat = "raw" | "decimal" | "separator" | "decimal-separator";
export type TallyFlagKind = "PDC_ENTRY" | "BANK_ENTRY" | "BANK_RECO";

export interface ColumnMeta {
  type: ColumnType;
  /** For "number" a `NumberColumnFormat`, for "date" one of `DATE_FORMATS`. */
  format?: string;
  tallyFlag?: TallyFlagKind;
  tallyEntity?: BankEntityType;
}

export interface TablePreferences {
  settings: {
    columnOrder: string[];
    columnSizing: Record<string, number>;
  };
  columnTypes?: Maybe<Record<string, ColumnMeta>>;
}

export interface FieldMemory {
  id: string;
  tableId: string;
  columnId: string;
  value: string;
  useCount: number;
  linkedColumnId?: Maybe<string>;
  linkedValue?: Maybe<string>;
  isActive: boolean;
}
