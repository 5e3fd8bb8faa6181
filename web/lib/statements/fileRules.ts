// Which files are taken as bank statements, how big they may be and how many
// lines one import may carry. Kept apart from the reader so that the dialogs
// can check a file without loading the spreadsheet reader.

import { formatFileSize } from "../formatUtils";

/** The largest statement file read: 20 MiB. */
export const MAX_STATEMENT_FILE_BYTES = 20 * 1024 * 1024;

/** The refusal of a file above the limit (`MAX_STATEMENT_FILE_BYTES` unless another is given). */
export function tooLargeMessage(size: number, limit: number = MAX_STATEMENT_FILE_BYTES): string {
  return `Statement file is too large (${formatFileSize(size)}); the limit is ${formatFileSize(limit)}`;
}

/** The most lines the server takes in one import. */
export const MAX_STATEMENT_IMPORT_LINES = 100_000;

/**
 * Why a statement of `lines` lines cannot be imported at once: it holds more
 * lines than the server takes in one import (`MAX_STATEMENT_IMPORT_LINES`
 * unless another limit is given). Null when it can.
 */
export function tooManyLinesMessage(lines: number, limit: number = MAX_STATEMENT_IMPORT_LINES): string | null {
  if (lines <= limit) return null;
  return `This file holds ${lines} lines; the server takes at most ${limit} per import.`;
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
