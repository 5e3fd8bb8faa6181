// Statement lines as the import commands receive them, and the rule that
// tells a line already imported from a new one.
import { invalidParams, isPlainObject } from "../protocol.ts";
import { calendarDate } from "../records/kinds.ts";
import type { StatementImportRecord, StatementLine } from "../store.ts";

/** A line read from a request, before it has an id and a batch. */
export type ImportRow = Omit<StatementLine, "id" | "importBatchId" | "sourceFile">;

/** The most lines one import may carry. */
export const MAX_IMPORT_ROWS = 100_000;

/** The working year of a line: the UTC year of its date. */
export const statementYear = (line: StatementLine) => Number(line.date.slice(0, 4));

/** An imported file as the clients read it: where the server keeps the file stays on the server. */
export const wireImport = ({ filePath: _filePath, ...statementImport }: StatementImportRecord) => statementImport;

/** Amounts are kept and compared in whole cents. */
export const toCents = (amount: number) => Math.round(amount * 100);

/** The signed side amount of a line: debit for a debit, else credit. */
export function lineAmount(line: Pick<StatementLine, "txnType" | "debit" | "credit">): number | null {
  return line.txnType === "Debit" ? line.debit : line.credit;
}

function readDate(value: unknown, where: string): string {
  const date = typeof value === "string" ? calendarDate(value) : null;
  if (date === null) throw invalidParams(`${where} must be a calendar date`);
  return date;
}

function readAmount(value: unknown, where: string): number | null {
  if (value === undefined || value === null) return null;
  if (typeof value !== "number" || !Number.isFinite(value)) throw invalidParams(`${where} must be a number or null`);
  return value;
}

function readText(value: unknown, where: string): string | null {
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") throw invalidParams(`${where} must be a text or null`);
  const text = value.replace(/\p{Cc}/gu, " ").trim();
  return text === "" ? null : text;
}

/** The line's amount less the entry's, in AED, counted in whole cents. */
export function amountDiff(line: Pick<StatementLine, "txnType" | "debit" | "credit">, entryAmount: number | null): number {
  return (toCents(lineAmount(line) ?? 0) - toCents(entryAmount ?? 0)) / 100;
}

/** A cheque number without its leading zeros ("0" when only zeros); "" when none. */
export function normalCheque(value: string | null): string {
  const trimmed = (value ?? "").trim();
  if (trimmed === "") return "";
  return trimmed.replace(/^0+/, "") || "0";
}

/** Reads the `rows` of an import request; any malformed row refuses the whole request. */
export function readImportRows(value: unknown): ImportRow[] {
  if (!Array.isArray(value)) throw invalidParams("rows must be a list");
  if (value.length > MAX_IMPORT_ROWS) throw invalidParams(`rows may hold at most ${MAX_IMPORT_ROWS} lines`);
  return value.map((row: unknown, index) => {
    const where = `rows[${index}]`;
    if (!isPlainObject(row)) throw invalidParams(`${where} must be an object`);
    const side = typeof row.txnType === "string" ? row.txnType.trim().toLowerCase() : "";
    if (side !== "debit" && side !== "credit") throw invalidParams(`${where}.txnType must be Debit or Credit`);
    const description = readText(row.description, `${where}.description`);
    if (description === null) throw invalidParams(`${where}.description must not be empty`);
    const line: ImportRow = {
      date: readDate(row.date, `${where}.date`),
      valueDate: readDate(row.valueDate, `${where}.valueDate`),
      txnType: side === "debit" ? "Debit" : "Credit",
      description,
      chequeNo: readText(row.chequeNo, `${where}.chequeNo`),
      debit: readAmount(row.debit, `${where}.debit`),
      credit: readAmount(row.credit, `${where}.credit`),
      balance: readAmount(row.balance, `${where}.balance`),
      txnCode: readText(row.txnCode, `${where}.txnCode`),
    };
    if (lineAmount(line) === null) throw invalidParams(`${where} has no ${side} amount`);
    return line;
  });
}

/**
 * What makes two lines the same bank transaction: the day, the side and amount
 * in cents, and the bank's reference (cheque number, description and code).
 */
export function duplicateKey(line: ImportRow): string {
  const reference = [normalCheque(line.chequeNo), line.description.replace(/\s+/g, " ").toLowerCase(), line.txnCode ?? ""];
  return [line.date.slice(0, 10), line.txnType, toCents(lineAmount(line) ?? 0), ...reference].join("|");
}

/**
 * The indexes of `rows` that the stored lines already hold. Identical lines
 * are counted: a file with two equal bank charges where one is stored has one
 * duplicate and one new line, and the same file imported twice is all duplicates.
 */
export function duplicateIndexes(stored: readonly ImportRow[], rows: readonly ImportRow[]): number[] {
  const remaining = new Map<string, number>();
  for (const line of stored) {
    const key = duplicateKey(line);
    remaining.set(key, (remaining.get(key) ?? 0) + 1);
  }
  const duplicates: number[] = [];
  rows.forEach((row, index) => {
    const key = duplicateKey(row);
    const left = remaining.get(key) ?? 0;
    if (left > 0) {
      duplicates.push(index);
      remaining.set(key, left - 1);
    }
  });
  return duplicates;
}
