// Reading a bank statement spreadsheet (.xlsx or .xls): its first worksheet
// becomes rows of cells, which the statement layout turns into lines. Runs
// alike in the browser and in Node.

import { read, utils, type WorkSheet } from "@e965/xlsx";
import type { SheetCell } from "./cellReaders";
import { MAX_STATEMENT_FILE_BYTES, tooLargeMessage } from "./fileRules";
import { readStatementSheet, StatementParseError, type ParsedStatement } from "./statementLayout";

/**
 * The most cells a worksheet may span. A statement of 10,000 lines spans
 * about 150,000; the cap keeps a file that declares an enormous sheet from
 * freezing the window.
 */
export const MAX_SHEET_CELLS = 4_000_000;

export const NO_WORKSHEETS = "Excel file has no worksheets";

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

export interface StatementReadOptions {
  /** The largest file read; default `MAX_STATEMENT_FILE_BYTES`. */
  maxBytes?: number;
}

/**
 * Reads a statement file's first worksheet into statement lines. Fails with
 * the size limit's message, "Excel file has no worksheets", the reader's own
 * error, or one of the layout's messages (`StatementParseError`).
 */
export function parseBankStatement(
  fileBytes: Uint8Array,
  fileName: string,
  { maxBytes = MAX_STATEMENT_FILE_BYTES }: StatementReadOptions = {},
): ParsedStatement {
  if (fileBytes.byteLength > maxBytes) throw new StatementParseError(tooLargeMessage(fileBytes.byteLength, maxBytes));
  // A statement saved as an HTML table or as CSV carries every cell as text:
  // `raw` keeps that text as it stands, so that dates are read day first by
  // the statement's own readers and never guessed month first in the
  // computer's time zone. Date cells of a real workbook still come as dates.
  const workbook = read(fileBytes, {
    type: "array",
    raw: true,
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
