// Bank statement files: reading the bank's spreadsheet export into statement
// lines. No browser-only imports: the same code runs in Node for tests and
// benchmarks.

export * from "./cellReaders";
export * from "./statementLayout";
export * from "./fileRules";
export * from "./parseBankStatement";
export * from "./skippedRows";
