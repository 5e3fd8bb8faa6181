// Domain tables shared by the pages: the names of the record kinds, their
// document and payment types, field labels, naming-format tokens, requirable
// fields and the column catalogue of the three records tables.

/** Names a record kind in audit entries, document configurations and links. */
export type EntityType =
  | "BANK_PAYMENT"
  | "BANK_RECEIPT"
  | "BANK_DEPOSIT"
  | "BANK_STATEMENT"
  | "USER"
  | "USER_PERMISSION"
  | "PAGE_CONFIG"
  | "DOCUMENT_CONFIG";

/** The three kinds of bank record that have documents, payment types and tables. */
export type BankEntityType = "BANK_PAYMENT" | "BANK_RECEIPT" | "BANK_DEPOSIT";

/** Names a records table in permissions, page configurations, preferences and field memories. */
export type TableId = "bank-payments" | "bank-receipts" | "bank-daily-deposits" | "bank-reconciliation";

/** The table ids of the three records tables. */
export type RecordsTableId = "bank-payments" | "bank-receipts" | "bank-daily-deposits";

/** Names a record kind in `DATA_CHANGED` payloads and reminders. */
export type RecordType = "BankPayment" | "BankReceipt" | "BankDailyDeposit" | "BankStatement";

export interface RecordKind {
  entityType: EntityType;
  tableId: TableId;
  recordType: RecordType;
}

/**
 * The four record kinds with their three names. "bank-reconciliation" names
 * only the table preferences of the statement lines table.
 */
export const RECORD_KINDS: readonly RecordKind[] = [
  { entityType: "BANK_PAYMENT", tableId: "bank-payments", recordType: "BankPayment" },
  { entityType: "BANK_RECEIPT", tableId: "bank-receipts", recordType: "BankReceipt" },
  { entityType: "BANK_DEPOSIT", tableId: "bank-daily-deposits", recordType: "BankDailyDeposit" },
  { entityType: "BANK_STATEMENT", tableId: "bank-reconciliation", recordType: "BankStatement" },
];

function findKind<K extends keyof RecordKind>(key: K, value: string): RecordKind | undefined {
  return RECORD_KINDS.find((kind) => kind[key] === value);
}

/** The record kind named by an entity type, table id or record type; undefined for any other text. */
export function recordKindOf(name: string): RecordKind | undefined {
  return findKind("entityType", name) ?? findKind("tableId", name) ?? findKind("recordType", name);
}

export function tableIdOfEntityType(entityType: string): TableId | undefined {
  return findKind("entityType", entityType)?.tableId;
}

export function recordTypeOfEntityType(entityType: string): RecordType | undefined {
  return findKind("entityType", entityType)?.recordType;
}

export function entityTypeOfRecordType(recordType: string): EntityType | undefined {
  return findKind("recordType", recordType)?.entityType;
}

export function entityTypeOfTableId(tableId: string): EntityType | undefined {
  return findKind("tableId", tableId)?.entityType;
}

/** Table id to entity type for the three records tables. */
export const TABLE_ENTITY_TYPES: Readonly<Record<RecordsTableId, BankEntityType>> = {
  "bank-payments": "BANK_PAYMENT",
  "bank-receipts": "BANK_RECEIPT",
  "bank-daily-deposits": "BANK_DEPOSIT",
};

/**
 * Document types of each entity type, in display order. These are stored
 * values: some use underscores and some spaces, exactly as listed.
 */
export const DOCUMENT_TYPES: Readonly<Record<EntityType, readonly string[]>> = {
  BANK_PAYMENT: ["CHEQUE_COPY", "PAYMENT_VOUCHER", "INVOICE", "OTHERS"],
  BANK_RECEIPT: ["TT_COPY", "CHEQUE_COPY", "BILL_COPY", "DEPOSIT SLIP", "BANK CHEQUE SLIP", "OTHERS"],
  BANK_DEPOSIT: ["DEPOSIT_SLIP", "CASH COUNT SLIP"],
  BANK_STATEMENT: [],
  USER: [],
  USER_PERMISSION: [],
  PAGE_CONFIG: [],
  DOCUMENT_CONFIG: [],
};

export const PAYMENT_TYPES = ["CHEQUE", "TT", "CASH"] as const;
export type PaymentType = (typeof PAYMENT_TYPES)[number];

export const PAYMENT_TYPES_BY_ENTITY: Readonly<Record<BankEntityType, readonly PaymentType[]>> = {
  BANK_PAYMENT: PAYMENT_TYPES,
  BANK_RECEIPT: PAYMENT_TYPES,
  BANK_DEPOSIT: [],
};

/** Fields a page's settings can make required, per payment type. */
export const REQUIRABLE_FIELDS: Readonly<Record<BankEntityType, readonly string[]>> = {
  BANK_PAYMENT: ["chequeNo", "chequeDate", "pvNo", "pvDate"],
  BANK_RECEIPT: ["chequeNo", "chequeDate"],
  BANK_DEPOSIT: [],
};

/** Field name to label; a field without an entry is shown by its name (`fieldLabel`). */
export const FIELD_LABELS: Readonly<Record<string, string>> = {
  chequeNo: "Cheque No",
  chequeDate: "Cheque Date",
  pvNo: "PV No",
  pvDate: "PV Date",
  favoredTo: "Favored To",
  description: "Description",
  amount: "Amount",
  realizedDate: "Realized Date",
  depNo: "Deposit No",
  party: "Party",
  ref: "Reference",
  depDate: "Deposit Date",
  realizationDate: "Realization Date",
  date: "Date",
  salesCashDate: "Sales Cash Date",
  type: "Type",
  id: "ID",
};

export function fieldLabel(field: string): string {
  return Object.prototype.hasOwnProperty.call(FIELD_LABELS, field) ? FIELD_LABELS[field] : field;
}

export interface FieldOption {
  field: string;
  label: string;
}

/** Tokens offered in document naming formats, in order. */
export const NAMING_FORMAT_FIELDS: Readonly<Record<BankEntityType, readonly FieldOption[]>> = {
  BANK_PAYMENT: [
    { field: "id", label: "ID" },
    { field: "date", label: "Date" },
    { field: "pvNo", label: "PV No" },
    { field: "chequeNo", label: "Cheque No" },
    { field: "amount", label: "Amount" },
  ],
  BANK_RECEIPT: [
    { field: "id", label: "ID" },
    { field: "date", label: "Date" },
    { field: "chequeNo", label: "Cheque No" },
    { field: "amount", label: "Amount" },
  ],
  BANK_DEPOSIT: [
    { field: "id", label: "ID" },
    { field: "date", label: "Date" },
    { field: "depNo", label: "Deposit No" },
    { field: "amount", label: "Amount" },
  ],
};

export interface TableColumnDefinition {
  id: string;
  label: string;
}

export interface TableDefinition {
  name: string;
  columns: readonly TableColumnDefinition[];
}

function columns(pairs: readonly (readonly [string, string])[]): TableColumnDefinition[] {
  return pairs.map(([id, label]) => ({ id, label }));
}

/**
 * The column catalogue from which an administrator picks the columns a user
 * may see. The payments catalogue also offers `bank`, `party`, `depDate` and
 * `billNo`, which its table does not show.
 */
export const TABLE_DEFINITIONS: Readonly<Record<RecordsTableId, TableDefinition>> = {
  "bank-payments": {
    name: "Bank Payments",
    columns: columns([
      ["slNo", "SL NO"],
      ["pvNo", "PV NO."],
      ["paymentType", "PAYMENT TYPE"],
      ["pvDate", "PV DATE"],
      ["chequeNo", "CHEQUE"],
      ["chequeDate", "CHQ DATE"],
      ["bank", "BANK"],
      ["ref", "Ref"],
      ["favoredTo", "FAVORED TO"],
      ["party", "PARTY"],
      ["description", "DESCRIPTION"],
      ["amount", "AMOUNT"],
      ["depDate", "CHQ/TT DEP. DATE"],
      ["realizedDate", "REALIZED DATE"],
      ["billNo", "BILL NO:"],
      ["status", "STATUS"],
      ["pdcEntry", "PDC ENTRY"],
      ["bankEntry", "BANK ENTRY"],
      ["bankReconciled", "BANK RECO"],
      ["documents", "DOCS"],
    ]),
  },
  "bank-receipts": {
    name: "Bank Receipts",
    columns: columns([
      ["slNo", "SL.NO"],
      ["chequeNo", "CHEQUE"],
      ["paymentType", "PAYMENT TYPE"],
      ["bank", "BANK"],
      ["chequeDate", "CHQ DATE"],
      ["favouredTo", "FAVOURED TO"],
      ["ref", "Ref"],
      ["party", "PARTY"],
      ["amount", "AMOUNT"],
      ["depDate", "CHQ/TT DEP. DATE"],
      ["realizationDate", "REALIZATION DATE"],
      ["billNo", "BILL NO:"],
      ["status", "STATUS"],
      ["bankEntry", "BANK ENTRY"],
      ["bankReconciled", "BANK RECO"],
      ["remarks", "REMARKS"],
      ["documents", "DOCS"],
    ]),
  },
  "bank-daily-deposits": {
    name: "Bank Daily Deposits",
    columns: columns([
      ["slNo", "Sl No"],
      ["date", "Date"],
      ["salesCashDate", "Sales Cash Of"],
      ["description", "Description"],
      ["amount", "Amount"],
      ["documents", "Docs"],
    ]),
  },
};
