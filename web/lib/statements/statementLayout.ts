// The bank's statement layout, read from the rows of a worksheet: the account
// number and period in the sheet's head, the header row with its columns,
// and the statement lines below it. Every row left out is counted with why.

import type { StatementImportRow } from "../types/statement";
import {
  cellText,
  isBlankCell,
  isUnreadableAmount,
  normalizeHeaderCell,
  normalizeImportedChequeNo,
  readStatementAmount,
  readStatementDate,
  type SheetCell,
} from "./cellReaders";
import { describeSkippedRows } from "./skippedRows";

/** Why a row below the header was not taken as a statement line. */
export type SkipReason = "noDate" | "unreadableDate" | "unreadableAmount" | "noSide" | "noDescription" | "belowBlankRow";

export interface SkippedStatementRow {
  /** The row's number in the spreadsheet (1 for its first row). */
  sheetRow: number;
  reason: SkipReason;
}

/** A statement file read into lines. */
export interface ParsedStatement {
  /** The lines in sheet order. */
  rows: StatementImportRow[];
  sourceFile: string;
  accountNumber: string | null;
  /** Midnight UTC of the period's first and last day, as ISO texts. */
  periodFrom: string;
  periodTo: string;
  /** The rows below the header that were left out, in sheet order. */
  skippedRows: SkippedStatementRow[];
}

export class StatementParseError extends Error {
  override name = "StatementParseError";
}

export const MESSAGES = {
  noHeader: "Could not find the statement header row (expected Value Date, Description, Debit and Credit columns)",
  missingColumns: "Statement header is missing required columns (Date, Value Date, Description)",
  noRows: "No statement rows found in the file",
  noPeriod: "Could not find the statement period (expected 'Period From DD-Mon-YYYY to DD-Mon-YYYY')",
  badPeriod: "Could not parse the statement period (expected 'Period From DD-Mon-YYYY to DD-Mon-YYYY')",
  invertedPeriod: "Statement period is inverted (from-date is after to-date)",
} as const;

/** How many rows at the top of the sheet hold the account number and the period. */
const HEAD_ROWS = 12;

const FIELD_NAMES = {
  date: ["date"],
  valueDate: ["value date"],
  txnType: ["transaction type", "transactiontype", "type", "dr/cr"],
  description: ["description", "narration", "details"],
  chequeNo: ["cheque no", "cheque", "chq no", "check no"],
  debit: ["debit", "withdrawal", "dr"],
  credit: ["credit", "deposit", "cr"],
  balance: ["balance", "running balance"],
  txnCode: ["transaction code", "txn code", "tran code"],
} as const;

type Field = keyof typeof FIELD_NAMES;
type Columns = Record<Field, number | null>;

const ACCOUNT_NUMBER = /Account\s*Number\s*:\s*(\S+)/i;
const DAY_MON_YEAR_TEXT = String.raw`\d{1,2}-[A-Za-z]{3}-\d{4}`;
const PERIOD = new RegExp(`Period\\s*(?:from)?\\s*(${DAY_MON_YEAR_TEXT})\\s*to\\s*(${DAY_MON_YEAR_TEXT})`, "i");

/** The account number named in the sheet's head; a later cell wins over an earlier one. */
export function findAccountNumber(rows: readonly (readonly SheetCell[])[]): string | null {
  let found: string | null = null;
  for (const row of rows.slice(0, HEAD_ROWS)) {
    for (const cell of row) {
      const match = ACCOUNT_NUMBER.exec(cellText(cell));
      if (match) found = match[1];
    }
  }
  return found;
}

/** The index of the first column whose header is one of the names, or null. */
export function findHeaderColumn(header: readonly string[], names: readonly string[]): number | null {
  const index = header.findIndex((cell) => names.includes(cell));
  return index < 0 ? null : index;
}

function isHeaderRow(cells: readonly string[]): boolean {
  const has = (names: readonly string[]) => cells.some((cell) => names.includes(cell));
  return has(FIELD_NAMES.valueDate) && has(FIELD_NAMES.description) && has(FIELD_NAMES.debit) && has(FIELD_NAMES.credit);
}

function findColumns(header: readonly string[]): Columns {
  const columns = {} as Columns;
  for (const field of Object.keys(FIELD_NAMES) as Field[]) columns[field] = findHeaderColumn(header, FIELD_NAMES[field]);
  return columns;
}

function sideOf(typeCell: SheetCell | undefined, hasTypeColumn: boolean, debit: number | null, credit: number | null) {
  if (hasTypeColumn) {
    const text = cellText(typeCell).trim().toLowerCase();
    if (text.startsWith("debit") || text === "dr") return "Debit";
    if (text.startsWith("credit") || text === "cr") return "Credit";
  }
  const isDebit = debit !== null && debit > 0;
  const isCredit = credit !== null && credit > 0;
  if (isDebit && !isCredit) return "Debit";
  if (isCredit && !isDebit) return "Credit";
  return null;
}

const at = (row: readonly SheetCell[], column: number | null): SheetCell => (column === null ? null : (row[column] ?? null));

/** One row below the header as a statement line, or why it is left out. */
function readLine(row: readonly SheetCell[], columns: Columns): StatementImportRow | SkipReason {
  const dateCells = [at(row, columns.date), at(row, columns.valueDate)];
  const [date, valueDate] = dateCells.map(readStatementDate);
  if (!date || !valueDate) {
    // A date written some other way is told apart from one left empty (a total row).
    const unreadable = dateCells.some((cell) => !isBlankCell(cell) && readStatementDate(cell) === null);
    return unreadable ? "unreadableDate" : "noDate";
  }
  const amountCells = [at(row, columns.debit), at(row, columns.credit), at(row, columns.balance)];
  if (amountCells.some(isUnreadableAmount)) return "unreadableAmount";
  const debit = readStatementAmount(amountCells[0]);
  const credit = readStatementAmount(amountCells[1]);
  const txnType = sideOf(at(row, columns.txnType), columns.txnType !== null, debit, credit);
  if (!txnType) return "noSide";
  const description = cellText(at(row, columns.description)).trim();
  if (description === "") return "noDescription";
  const codeCell = at(row, columns.txnCode);
  const txnCode = codeCell === null || codeCell === undefined ? null : cellText(codeCell).trim() || null;
  return {
    date: date.toISOString(),
    valueDate: valueDate.toISOString(),
    txnType,
    description,
    chequeNo: columns.chequeNo === null ? null : normalizeImportedChequeNo(at(row, columns.chequeNo)),
    debit,
    credit,
    balance: readStatementAmount(amountCells[2]),
    txnCode,
  };
}

const isBlankRow = (row: readonly SheetCell[]) => row.every(isBlankCell);

function readPeriod(rows: readonly (readonly SheetCell[])[]): { periodFrom: string; periodTo: string } {
  const head = rows
    .slice(0, HEAD_ROWS)
    .map((row) => row.map(cellText).join(" "))
    .join("\n");
  const match = PERIOD.exec(head);
  if (!match) throw new StatementParseError(MESSAGES.noPeriod);
  const from = readStatementDate(match[1]);
  const to = readStatementDate(match[2]);
  if (!from || !to) throw new StatementParseError(MESSAGES.badPeriod);
  if (from.getTime() > to.getTime()) throw new StatementParseError(MESSAGES.invertedPeriod);
  return { periodFrom: from.toISOString(), periodTo: to.toISOString() };
}

/**
 * Reads the statement layout from a worksheet's rows (its used range, blank
 * rows included, empty cells null). `firstSheetRow` is the sheet row number
 * of `rows[0]`, for the skipped-rows report. Fails with a
 * `StatementParseError` carrying one of `MESSAGES`.
 */
export function readStatementSheet(
  rows: readonly (readonly SheetCell[])[],
  sourceFile: string,
  firstSheetRow = 1,
): ParsedStatement {
  const accountNumber = findAccountNumber(rows);
  const headerIndex = rows.findIndex((row) => isHeaderRow(row.map(normalizeHeaderCell)));
  if (headerIndex < 0) throw new StatementParseError(MESSAGES.noHeader);
  const columns = findColumns(rows[headerIndex].map(normalizeHeaderCell));
  if (columns.date === null || columns.valueDate === null || columns.description === null) {
    throw new StatementParseError(MESSAGES.missingColumns);
  }

  const lines: StatementImportRow[] = [];
  const skippedRows: SkippedStatementRow[] = [];
  let ended = false;
  for (let index = headerIndex + 1; index < rows.length; index++) {
    const row = rows[index];
    const sheetRow = firstSheetRow + index;
    if (isBlankRow(row)) {
      ended = true;
      continue;
    }
    if (ended) {
      skippedRows.push({ sheetRow, reason: "belowBlankRow" });
      continue;
    }
    const line = readLine(row, columns);
    if (typeof line === "string") skippedRows.push({ sheetRow, reason: line });
    else lines.push(line);
  }
  if (lines.length === 0) {
    // Every row was left out: say how many and why, beside the plain message.
    const skipped = describeSkippedRows(skippedRows);
    throw new StatementParseError(skipped ? `${MESSAGES.noRows} — ${skipped}` : MESSAGES.noRows);
  }
  return { rows: lines, sourceFile, accountNumber, ...readPeriod(rows), skippedRows };
}
