// Reading a bank statement spreadsheet (.xlsx or .xls): its first worksheet
// becomes rows of cells, which the statement layout turns into lines. Runs
// alike in the browser and in Node.

import { read, utils, type WorkSheet } from "@e965/xlsx";
import { formatFileSize } from "../formatUtils";
import type { SheetCell } from "./cellReaders";
import { readStatementSheet, StatementParseError, type ParsedStatement } from "./statementLayout";

/** The largest statement file read: 20 MiB. */
export const MAX_STATEMENT_FILE_BYTES = 20 * 1024 * 1024;

/**
 * The most cells a worksheet may span. A statement of 10,000 lines spans
 * about 150,000; the cap keeps a file that declares an enormous sheet from
 * freezing the window.
 */
export const MAX_SHEET_CELLS = 4_000_000;

export const NO_WORKSHEETS = "Excel file has no worksheets";

/** The refusal of a file above `MAX_STATEMENT_FILE_BYTES`. */
export function tooLargeMessage(size: number): string {
  return `Statement file is too large (${formatFileSize(size)}); the limit is ${formatFileSize(MAX_STATEMENT_FILE_BYTES)}`;
}

/** Whether a file name is taken as a statement: it ends in ".xlsx" or ".xls", in any case. */
export function isStatementFileName(name: string): boolean {
  const lower = name.toLowerCase();
  return lower.endsWith(".xlsx") || lower.endsWith(".xls");
}

/** The refusal of a file whose name is not a spreadsheet's. */
export function unsupportedFileMessage(name: string): string {
  return `Unsupported file: ${name} (expected .xlsx or .xls)`;
}

/** The name of a file dropped on the window: its path after the last "/" or "\", else "statement.xlsx". */
export function droppedStatementName(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return path.slice(cut + 1) || "statement.xlsx";
}

/**
 * The sheet's range, its end moved in to the last row and column that hold a
 * cell (a sheet may declare far more than it holds). Null for an empty sheet.
 */
function heldRange(sheet: WorkSheet) {
  const declared = sheet["!ref"];
  if (!declared) return null;
  const range = utils.decode_range(declared);
  let lastRow = -1;
  let lastColumn = -1;
  for (const key of Object.keys(sheet)) {
    if (key.startsWith("!")) continue;
    const { r, c } = utils.decode_cell(key);
    if (r > lastRow) lastRow = r;
    if (c > lastColumn) lastColumn = c;
  }
  if (lastRow < range.s.r || lastColumn < range.s.c) return null;
  range.e.r = Math.min(range.e.r, lastRow);
  range.e.c = Math.min(range.e.c, lastColumn);
  return range;
}

/** The sheet's rows over its used range, blank rows included; every row as wide as the range, empty cells null. */
export function worksheetRows(sheet: WorkSheet): { rows: SheetCell[][]; firstSheetRow: number } {
  const range = heldRange(sheet);
  if (!range) return { rows: [], firstSheetRow: 1 };
  const width = range.e.c - range.s.c + 1;
  const height = range.e.r - range.s.r + 1;
  if (width * height > MAX_SHEET_CELLS) {
    throw new StatementParseError(`The worksheet is too large to read (${height} rows × ${width} columns)`);
  }
  // Date cells stay the calendar dates they name: without the UTC option the
  // reader would move them to the computer's time zone.
  const rows = utils.sheet_to_json<SheetCell[]>(sheet, {
    header: 1,
    range,
    raw: true,
    defval: null,
    blankrows: true,
    UTC: true,
  });
  for (const row of rows) {
    for (let column = 0; column < width; column++) row[column] ??= null;
    row.length = width;
  }
  return { rows, firstSheetRow: range.s.r + 1 };
}

/**
 * Reads a statement file's first worksheet into statement lines. Fails with
 * the size limit's message, "Excel file has no worksheets", the reader's own
 * error, or one of the layout's messages (`StatementParseError`).
 */
export function parseBankStatement(fileBytes: Uint8Array, fileName: string): ParsedStatement {
  if (fileBytes.byteLength > MAX_STATEMENT_FILE_BYTES) throw new StatementParseError(tooLargeMessage(fileBytes.byteLength));
  const workbook = read(fileBytes, {
    type: "array",
    cellDates: true,
    UTC: true,
    sheets: 0,
    cellFormula: false,
    cellHTML: false,
    cellText: false,
  });
  const first = workbook.SheetNames[0];
  const sheet = first === undefined ? undefined : workbook.Sheets[first];
  if (!sheet) throw new StatementParseError(NO_WORKSHEETS);
  const { rows, firstSheetRow } = worksheetRows(sheet);
  return readStatementSheet(rows, fileName, firstSheetRow);
}
