// Statement files made by the test itself, written as .xlsx and as .xls and
// read back. This file runs once per time zone of the test projects, so a
// date that moves with the computer's zone fails in one of them.

import { utils, write } from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import type { StatementImportRow } from "../types/statement";
import type { SheetCell } from "./cellReaders";
import {
  describeSkippedRows,
  droppedStatementName,
  isStatementFileName,
  MAX_STATEMENT_FILE_BYTES,
  MESSAGES,
  parseBankStatement,
  readStatementSheet,
  tooLargeMessage,
  worksheetRows,
  type SkippedStatementRow,
} from "./index";

type Sheet = SheetCell[][];
type BookType = "xlsx" | "biff8";

function statementFile(rows: Sheet, bookType: BookType, origin = "A1"): Uint8Array {
  const sheet = utils.sheet_add_aoa({}, rows, { cellDates: true, UTC: true, origin });
  const book = utils.book_new();
  utils.book_append_sheet(book, sheet, "Statement");
  return new Uint8Array(write(book, { type: "array", bookType }) as ArrayBuffer);
}

const day = (text: string) => new Date(`${text}T00:00:00.000Z`);
const HEAD: Sheet = [["Account Number : 1001234567"], ["Period From 01-Jan-2025 to 31-Jan-2025"]];

function line(overrides: Partial<StatementImportRow>): StatementImportRow {
  return {
    date: "2025-01-02T00:00:00.000Z",
    valueDate: "2025-01-02T00:00:00.000Z",
    txnType: "Debit",
    description: "",
    chequeNo: null,
    debit: null,
    credit: null,
    balance: null,
    txnCode: null,
    ...overrides,
  };
}

interface Layout {
  name: string;
  sheet: Sheet;
  origin?: string;
  rows: StatementImportRow[];
  skipped: SkippedStatementRow[];
}

const LAYOUTS: Layout[] = [
  {
    name: "dates as text with a type column and every optional column",
    sheet: [
      ...HEAD,
      ["Date", "Value Date", "Transaction Type", "Description", "Cheque No", "Debit", "Credit", "Balance", "Txn Code"],
      ["02-Jan-2025", "3-jan-2025", "DR", "  Cheque 77  ", "000077", "1,500.00", "", "8,500.00", " CHQ "],
      ["05-Jan-2025", "05-Jan-2025", "Credit", "Transfer in", null, "-", "250.5", "8,750.50", null],
    ],
    rows: [
      line({
        valueDate: "2025-01-03T00:00:00.000Z",
        description: "Cheque 77",
        chequeNo: "77",
        debit: 1500,
        balance: 8500,
        txnCode: "CHQ",
      }),
      line({
        date: "2025-01-05T00:00:00.000Z",
        valueDate: "2025-01-05T00:00:00.000Z",
        txnType: "Credit",
        description: "Transfer in",
        credit: 250.5,
        balance: 8750.5,
      }),
    ],
    skipped: [],
  },
  {
    name: "serial numbers, the amounts deciding the side, other column names",
    sheet: [
      ...HEAD,
      ["Date", "Value  Date ", "Narration", "Withdrawal", "Deposit", "Running Balance"],
      [45659, 45660, "Bank charges", 10.5, null, 989.5],
      [45661, 45661, "Salary refund", 0, 300, 1289.5],
    ],
    rows: [
      line({ valueDate: "2025-01-03T00:00:00.000Z", description: "Bank charges", debit: 10.5, balance: 989.5 }),
      line({
        date: "2025-01-04T00:00:00.000Z",
        valueDate: "2025-01-04T00:00:00.000Z",
        txnType: "Credit",
        description: "Salary refund",
        debit: 0,
        credit: 300,
        balance: 1289.5,
      }),
    ],
    skipped: [],
  },
  {
    name: "date cells and DR/CR columns",
    sheet: [
      ...HEAD,
      ["DATE", "VALUE DATE", "DETAILS", "DR", "CR"],
      [day("2025-01-31"), day("2025-01-31"), "Cash deposit", null, 5000],
      [day("2025-01-01"), day("2025-01-02"), "Rent", 7000, null],
    ],
    rows: [
      line({
        date: "2025-01-31T00:00:00.000Z",
        valueDate: "2025-01-31T00:00:00.000Z",
        txnType: "Credit",
        description: "Cash deposit",
        credit: 5000,
      }),
      line({ date: "2025-01-01T00:00:00.000Z", description: "Rent", debit: 7000 }),
    ],
    skipped: [],
  },
  {
    name: "the header in a later row, a total row, and rows below a blank row",
    origin: "B3",
    sheet: [
      ["Commercial bank statement"],
      [null, "Account Number: AE-77"],
      [null, null, "Period 01-Jan-2025 to 31-Jan-2025"],
      [],
      ["Date", "Value Date", "Description", "Debit", "Credit"],
      ["2025-01-02", "2025-01-02", "Supplier", 100, null],
      ["2025-01-02", "2025-01-02", "Both sides", 5, 5],
      ["2025-01-02", "2025-01-02", "   ", 5, null],
      ["2025-01-02", "2025-01-02", "Fee", "12 AED", null],
      [null, null, "Total", 100, 0],
      [null, "  ", null],
      ["2025-01-03", "2025-01-03", "Second block", 1, null],
    ],
    rows: [line({ description: "Supplier", debit: 100 })],
    // The sheet starts at row 3: the header is sheet row 7.
    skipped: [
      { sheetRow: 9, reason: "noSide" },
      { sheetRow: 10, reason: "noDescription" },
      { sheetRow: 11, reason: "unreadableAmount" },
      { sheetRow: 12, reason: "noDate" },
      { sheetRow: 14, reason: "belowBlankRow" },
    ],
  },
];

describe.each<BookType>(["xlsx", "biff8"])("parseBankStatement of a %s file", (bookType) => {
  it.each(LAYOUTS)("reads $name", ({ sheet, origin, rows, skipped }) => {
    const parsed = parseBankStatement(statementFile(sheet, bookType, origin), "jan.xlsx");
    expect(parsed.rows).toEqual(rows);
    expect(parsed.skippedRows).toEqual(skipped);
    expect(parsed.sourceFile).toBe("jan.xlsx");
    expect([parsed.periodFrom, parsed.periodTo]).toEqual(["2025-01-01T00:00:00.000Z", "2025-01-31T00:00:00.000Z"]);
  });

  it("reads the account number, and none when the head names none", () => {
    const named = parseBankStatement(statementFile(LAYOUTS[3].sheet, bookType, "B3"), "a.xls");
    expect(named.accountNumber).toBe("AE-77");
    const unnamed = parseBankStatement(statementFile(LAYOUTS[0].sheet.slice(1), bookType), "a.xls");
    expect(unnamed.accountNumber).toBeNull();
  });
});

// The bank's other exports: an HTML table saved under an .xls name, or CSV
// under one. Every cell is text, and dates are written day first.

type TextSheet = string[][];

const escapeHtml = (text: string) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");

function htmlExport(rows: TextSheet): Uint8Array {
  const body = rows
    .map((row) => `<tr>${row.map((cell) => `<td>${cell === "" ? "&nbsp;" : escapeHtml(cell)}</td>`).join("")}</tr>`)
    .join("\n");
  return new TextEncoder().encode(`<html><head><meta charset="utf-8"></head><body><table>\n${body}\n</table></body></html>`);
}

function csvExport(rows: TextSheet): Uint8Array {
  const quoted = (cell: string) => (/[",\n]/.test(cell) ? `"${cell.replaceAll('"', '""')}"` : cell);
  return new TextEncoder().encode(rows.map((row) => row.map(quoted).join(",")).join("\r\n") + "\r\n");
}

const TEXT_HEAD: TextSheet = [["Account Number : 1001234567"], ["Period From 01-Jan-2026 to 31-Jan-2026"]];
const TEXT_HEADER = ["Date", "Value Date", "Description", "Cheque No", "Debit", "Credit", "Balance"];
const jan = (dayOfMonth: string) => `2026-01-${dayOfMonth}T00:00:00.000Z`;

describe.each<[string, (rows: TextSheet) => Uint8Array]>([
  ["an HTML table", htmlExport],
  ["CSV", csvExport],
])("parseBankStatement of %s saved as .xls", (_kind, exportOf) => {
  it("reads day-first dates as those calendar days, and skips rows whose dates are written otherwise", () => {
    const sheet: TextSheet = [
      ...TEXT_HEAD,
      TEXT_HEADER,
      ["05/01/2026", "05/01/2026", "CHQ 77 GULF SUPPLIES", "000077", "1,500.00", "", "8,500.00"],
      ["13/01/2026", "13-01-2026", "TRANSFER FROM ACME", "", "", "250.50", "8,750.50"],
      ["14.01.26", "5-Jan-26", "BANK CHARGES", "", "25", "", "8,725.50"],
      ["31/01/2026", "31-Jan-2026", "CASH DEPOSIT", "", "", "1,000", "9,725.50"],
      // Month first, a day February lacks, a year first, a time of day: none of the bank's forms.
      ["01/13/2026", "01/13/2026", "MONTH FIRST", "", "5", "", ""],
      ["30/02/2026", "30/02/2026", "NO SUCH DAY", "", "5", "", ""],
      ["2026/01/20", "20/01/2026", "YEAR FIRST", "", "5", "", ""],
      ["20/01/2026 10:15", "20/01/2026", "WITH A TIME", "", "5", "", ""],
      ["", "", "Total", "", "1,525.00", "1,250.50", ""],
    ];
    const parsed = parseBankStatement(exportOf(sheet), "jan.xls");
    expect(parsed.rows).toEqual([
      line({
        date: jan("05"),
        valueDate: jan("05"),
        description: "CHQ 77 GULF SUPPLIES",
        chequeNo: "77",
        debit: 1500,
        balance: 8500,
      }),
      line({
        date: jan("13"),
        valueDate: jan("13"),
        txnType: "Credit",
        description: "TRANSFER FROM ACME",
        credit: 250.5,
        balance: 8750.5,
      }),
      line({ date: jan("14"), valueDate: jan("05"), description: "BANK CHARGES", debit: 25, balance: 8725.5 }),
      line({
        date: jan("31"),
        valueDate: jan("31"),
        txnType: "Credit",
        description: "CASH DEPOSIT",
        credit: 1000,
        balance: 9725.5,
      }),
    ]);
    expect(parsed.skippedRows).toEqual([
      { sheetRow: 8, reason: "unreadableDate" },
      { sheetRow: 9, reason: "unreadableDate" },
      { sheetRow: 10, reason: "unreadableDate" },
      { sheetRow: 11, reason: "unreadableDate" },
      { sheetRow: 12, reason: "noDate" },
    ]);
    expect([parsed.periodFrom, parsed.periodTo, parsed.accountNumber]).toEqual([jan("01"), jan("31"), "1001234567"]);
  });

  it("says how many rows were skipped and why when no row is left", () => {
    const sheet: TextSheet = [
      ...TEXT_HEAD,
      TEXT_HEADER,
      ["01/13/2026", "01/13/2026", "MONTH FIRST", "", "5", "", ""],
      ["05/01/2026", "05/01/2026", "BOTH SIDES", "", "5", "5", ""],
    ];
    expect(() => parseBankStatement(exportOf(sheet), "jan.xls")).toThrow(
      "No statement rows found in the file — 2 rows skipped: 1 with a date that does not read as DD/MM/YYYY, " +
        "DD-MM-YYYY, DD.MM.YYYY or D-Mon-YYYY (row 4); 1 with both or neither of debit and credit (row 5).",
    );
  });
});

describe("the time zone of this run", () => {
  it("is the one the test project set, so the date cells above were read in it", () => {
    expect(process.env.TZ).toBeTruthy();
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(process.env.TZ);
  });
});

const HEADER = ["Date", "Value Date", "Description", "Debit", "Credit"];

describe("readStatementSheet failures", () => {
  it.each<[string, Sheet, string]>([
    ["no header row", [...HEAD, ["Date", "Description", "Debit", "Credit"], ["2025-01-02", "x", 1, null]], MESSAGES.noHeader],
    [
      "a value date header with more words",
      [...HEAD, ["Date", "Value Date (AED)", "Description", "Debit", "Credit"]],
      MESSAGES.noHeader,
    ],
    [
      "no date column",
      [...HEAD, ["Value Date", "Narration", "Withdrawal", "Deposit"], ["2025-01-02", "x", 1, null]],
      MESSAGES.missingColumns,
    ],
    ["a header without lines, and no period either", [HEADER, [], ["2025-01-02", "2025-01-02", "x", 1, null]], MESSAGES.noRows],
    ["only skipped rows", [...HEAD, HEADER, ["2025-01-02", "2025-01-02", "x", 1, 1]], MESSAGES.noRows],
    ["no period", [HEADER, ["2025-01-02", "2025-01-02", "x", 1, null]], MESSAGES.noPeriod],
    [
      "a period month that does not exist",
      [["Period From 01-Jnx-2025 to 31-Jan-2025"], HEADER, ["2025-01-02", "2025-01-02", "x", 1, null]],
      MESSAGES.badPeriod,
    ],
    [
      "an inverted period",
      [["Period From 31-Jan-2025 to 01-Jan-2025"], HEADER, ["2025-01-02", "2025-01-02", "x", 1, null]],
      MESSAGES.invertedPeriod,
    ],
  ])("%s", (_label, sheet, message) => {
    expect(() => readStatementSheet(sheet, "s.xlsx")).toThrow(message);
  });
});

describe("readStatementSheet head and sides", () => {
  const withHead = (head: Sheet, ...lines: Sheet) => readStatementSheet([...head, HEADER, ...lines], "s.xlsx");

  it("takes the later of two account numbers in the head and ignores one below it", () => {
    const head: Sheet = [["Account Number : 111", "account number:222"], ...HEAD.slice(1)];
    const filler: Sheet = Array.from({ length: 10 }, () => ["x"]);
    const parsed = readStatementSheet(
      [...head, ...filler, ["Account Number : 333"], HEADER, ["2025-01-02", "2025-01-02", "x", 1, null]],
      "s.xlsx",
    );
    expect(parsed.accountNumber).toBe("222");
  });

  it("finds the period in any cell of the head, the first one counting", () => {
    const head: Sheet = [["Statement", "period  from 2-Feb-2025 to 3-Feb-2025"], ["Period From 01-Jan-2025 to 31-Jan-2025"]];
    const parsed = withHead(head, ["2025-02-02", "2025-02-02", "x", 1, null]);
    expect([parsed.periodFrom, parsed.periodTo]).toEqual(["2025-02-02T00:00:00.000Z", "2025-02-03T00:00:00.000Z"]);
  });

  it.each<[SheetCell, number | null, number | null, "Debit" | "Credit" | null]>([
    ["DR", null, 10, "Debit"],
    ["debit card", null, 10, "Debit"],
    ["CR", 10, null, "Credit"],
    ["Credit", 10, null, "Credit"],
    // "Dr." is neither "dr" nor a word beginning with "debit": the amounts decide.
    ["Dr.", null, 10, "Credit"],
    [null, 10, null, "Debit"],
    ["", 10, 10, null],
    ["", 0, 0, null],
  ])("type %j with debit %j and credit %j gives %j", (type, debit, credit, side) => {
    const header = ["Date", "Value Date", "Type", "Description", "Debit", "Credit"];
    const sheet: Sheet = [...HEAD, header, ["2025-01-02", "2025-01-02", type, "x", debit, credit]];
    if (side === null) {
      expect(() => readStatementSheet(sheet, "s.xlsx")).toThrow(MESSAGES.noRows);
    } else {
      expect(readStatementSheet(sheet, "s.xlsx").rows.map((row) => row.txnType)).toEqual([side]);
    }
  });

  it("takes the first of two columns with the same name", () => {
    const parsed = readStatementSheet([...HEAD, [...HEADER, "Debit"], ["2025-01-02", "2025-01-02", "x", 4, null, 9]], "s.xlsx");
    expect(parsed.rows[0].debit).toBe(4);
  });
});

describe("parseBankStatement size limit", () => {
  it.each<BookType>(["xlsx", "biff8"])("reads a %s statement of exactly the limit and refuses it a byte below", (bookType) => {
    const file = statementFile(LAYOUTS[0].sheet, bookType);
    expect(parseBankStatement(file, "jan.xlsx", { maxBytes: file.byteLength }).rows).toEqual(LAYOUTS[0].rows);
    expect(() => parseBankStatement(file, "jan.xlsx", { maxBytes: file.byteLength - 1 })).toThrow(
      tooLargeMessage(file.byteLength, file.byteLength - 1),
    );
  });

  it("names the size and the limit in the refusal", () => {
    expect(tooLargeMessage(3 * 1024 * 1024, 2 * 1024 * 1024)).toBe("Statement file is too large (3.0 MB); the limit is 2.0 MB");
    expect(tooLargeMessage(MAX_STATEMENT_FILE_BYTES + 1)).toBe("Statement file is too large (20.0 MB); the limit is 20.0 MB");
  });

  it("refuses a file above 20 MiB by default before reading it", () => {
    const bytes = new Uint8Array(MAX_STATEMENT_FILE_BYTES + 1);
    expect(() => parseBankStatement(bytes, "big.xlsx")).toThrow("Statement file is too large (20.0 MB); the limit is 20.0 MB");
  });

  // The one read at the real limit: 20 MiB through the spreadsheet reader takes
  // a second or two on a quiet machine.
  it("reads a file of exactly 20 MiB by default", { timeout: 30_000 }, () => {
    // Not a workbook at all: the reader's verdict, not the size limit's.
    const bytes = new Uint8Array(MAX_STATEMENT_FILE_BYTES);
    expect(() => parseBankStatement(bytes, "big.xlsx")).not.toThrow(/too large/);
  });
});

describe("worksheetRows", () => {
  it("reads a sheet that declares far more than it holds only over what it holds", () => {
    const sheet = { "!ref": "A1:XFD1048576", A1: { t: "s", v: "x" }, B3: { t: "n", v: 2 } } as const;
    expect(worksheetRows(sheet)).toEqual({
      rows: [
        ["x", null],
        [null, null],
        [null, 2],
      ],
      firstSheetRow: 1,
    });
  });

  it("refuses a sheet whose cells span more than it can read", () => {
    const sheet = { "!ref": "A1:Z200000", A1: { t: "s", v: "x" }, Z200000: { t: "n", v: 1 } } as const;
    expect(() => worksheetRows(sheet)).toThrow("The worksheet is too large to read (200000 rows × 26 columns)");
  });
});

describe("statement file names", () => {
  it.each<[string, boolean]>([
    ["jan.xlsx", true],
    ["JAN.XLS", true],
    ["jan.xlsm", false],
    ["jan.csv", false],
    ["xlsx", false],
  ])("%s is taken: %s", (name, taken) => {
    expect(isStatementFileName(name)).toBe(taken);
  });

  it.each<[string, string]>([
    ["/home/clerk/Statements/jan.xlsx", "jan.xlsx"],
    ["C:\\Users\\clerk\\jan.xls", "jan.xls"],
    ["/mixed\\dir/sub\\feb.xlsx", "feb.xlsx"],
    ["/home/clerk/", "statement.xlsx"],
    ["plain.xlsx", "plain.xlsx"],
  ])("a dropped %s is named %s", (path, name) => {
    expect(droppedStatementName(path)).toBe(name);
  });
});

describe("describeSkippedRows", () => {
  it.each<[SkippedStatementRow[], string | null]>([
    [[], null],
    [[{ sheetRow: 9, reason: "noDate" }], "1 row skipped: 1 without a readable date or value date (row 9)."],
    [
      [
        { sheetRow: 9, reason: "noSide" },
        { sheetRow: 10, reason: "noDate" },
        { sheetRow: 11, reason: "noSide" },
      ],
      "3 rows skipped: 2 with both or neither of debit and credit (rows 9, 11); 1 without a readable date or value date (row 10).",
    ],
    [
      Array.from({ length: 7 }, (_, index) => ({ sheetRow: 20 + index, reason: "belowBlankRow" as const })),
      "7 rows skipped: 7 below the first blank row (rows 20, 21, 22, 23, 24, …).",
    ],
  ])("%j", (skipped, text) => {
    expect(describeSkippedRows(skipped)).toBe(text);
  });
});
