// What the two statement dialogs show: the duplicate views of a parsed file,
// the list of imported files with their line counts, and the texts of the
// questions and toasts around importing and deleting a file.

import { entityCode, formatRecoDate, isoDay } from "@/lib/reconciliation/reconciliationRules";
import type { StatementDeleteResult, StatementImport, StatementRow, StatementUnlink } from "@/lib/types";

/** A calendar date sent as midnight UTC, shown as dd/MM/yy (its UTC day, whatever the computer's zone). */
export const statementDay = (iso: string | null | undefined): string => formatRecoDate(iso);

/** The yyyy-MM-dd UTC day of a date text, or null when it does not read as a date. */
function utcDay(text: string | null | undefined): string | null {
  if (!text) return null;
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : new Date(time).toISOString().slice(0, 10);
}

export type PreviewView = "all" | "new" | "dup";

/** The row indexes of each view, in sheet order: every row, those not among the duplicates, the duplicates. */
export function previewViews(rowCount: number, duplicates: readonly number[]): Record<PreviewView, number[]> {
  const duplicate = new Set(duplicates);
  const all = Array.from({ length: rowCount }, (_, index) => index);
  return { all, new: all.filter((index) => !duplicate.has(index)), dup: all.filter((index) => duplicate.has(index)) };
}

/** "Imported 12 new lines", with ", skipped 3 duplicates" when the server left some out. */
export function importedToast(result: { added: readonly unknown[]; skipped: number }): string {
  const text = `Imported ${result.added.length} new lines`;
  return result.skipped > 0 ? `${text}, skipped ${result.skipped} duplicates` : text;
}

/** "Period 01/01/25 → 31/01/25", with " · Account <number>" when the file names one. */
export function periodLine(from: string, to: string, accountNumber: string | null): string {
  const period = `Period ${statementDay(from)} → ${statementDay(to)}`;
  return accountNumber ? `${period} · Account ${accountNumber}` : period;
}

/**
 * The warning for lines dated outside the period the file states, as when the
 * bank types the period wrongly: "3 of 12 lines are dated outside the stated
 * period (02/12/26 to 31/12/26). …". Null when every line lies within it.
 */
export function outsidePeriodWarning(parsed: {
  rows: readonly { date: string }[];
  periodFrom: string;
  periodTo: string;
}): string | null {
  const from = isoDay(parsed.periodFrom);
  const to = isoDay(parsed.periodTo);
  const outside = parsed.rows
    .map((row) => isoDay(row.date))
    .filter((day) => day !== "" && (day < from || day > to))
    .sort();
  if (outside.length === 0) return null;
  const first = statementDay(outside[0]);
  const last = statementDay(outside[outside.length - 1]);
  const span = first === last ? first : `${first} to ${last}`;
  const total = parsed.rows.length;
  const lines = `${outside.length} of ${total} ${total === 1 ? "line" : "lines"} ${outside.length === 1 ? "is" : "are"}`;
  return `${lines} dated outside the stated period (${span}). Check the period before importing; the import is still possible.`;
}

/** One imported file as the files dialog lists it. */
export interface StatementFileEntry extends StatementImport {
  /** Inferred from lines that have no import record. */
  legacy: boolean;
  /** The page's lines of this file, and how many of them are reconciled. */
  lineCount: number;
  reconciledCount: number;
}

/** The name a file is shown by: its file name, else its id. */
export const fileLabel = (entry: Pick<StatementImport, "id" | "sourceFile">) => entry.sourceFile || entry.id;

/**
 * The imported files: the server's imports, and for every batch of lines
 * without one an inferred legacy entry (its name from its lines, its period
 * from their earliest to latest value day). Sorted by the period's start.
 */
export function statementFiles(rows: readonly StatementRow[], imports: readonly StatementImport[]): StatementFileEntry[] {
  const batches = new Map<string, StatementRow[]>();
  for (const row of rows) {
    const batchId = row.statement.importBatchId;
    if (!batchId) continue;
    const lines = batches.get(batchId) ?? [];
    lines.push(row);
    batches.set(batchId, lines);
  }
  const counts = (id: string) => {
    const lines = batches.get(id) ?? [];
    return { lineCount: lines.length, reconciledCount: lines.filter((row) => row.link).length };
  };
  const entries: StatementFileEntry[] = imports.map((entry) => ({ ...entry, legacy: false, ...counts(entry.id) }));
  const known = new Set(imports.map((entry) => entry.id));
  for (const [id, lines] of batches) {
    if (known.has(id)) continue;
    const days = lines.map((row) => utcDay(row.statement.valueDate)).filter((day): day is string => day !== null);
    days.sort();
    entries.push({
      id,
      sourceFile: lines.find((row) => row.statement.sourceFile)?.statement.sourceFile ?? null,
      accountNumber: null,
      periodFrom: days.length > 0 ? `${days[0]}T00:00:00.000Z` : "",
      periodTo: days.length > 0 ? `${days[days.length - 1]}T00:00:00.000Z` : "",
      rowCount: lines.length,
      createdBy: null,
      createdAt: "",
      legacy: true,
      ...counts(id),
    });
  }
  const start = (entry: StatementFileEntry) => entry.periodFrom ?? "";
  return entries.sort((a, b) => (start(a) < start(b) ? -1 : start(a) > start(b) ? 1 : 0));
}

/** The lines of one file, newest value date first. */
export function fileLines(rows: readonly StatementRow[], batchId: string): StatementRow[] {
  const time = (row: StatementRow) => {
    const parsed = Date.parse(row.statement.valueDate ?? "");
    return Number.isNaN(parsed) ? Number.NEGATIVE_INFINITY : parsed;
  };
  return rows.filter((row) => row.statement.importBatchId === batchId).sort((a, b) => time(b) - time(a));
}

/** "<from> → <to>" of a file's period. */
export const filePeriod = (entry: Pick<StatementImport, "periodFrom" | "periodTo">) =>
  `${statementDay(entry.periodFrom)} → ${statementDay(entry.periodTo)}`;

/**
 * The one question asked before deleting a file whose deletion unlinks
 * nothing; `lines` is the server's count of the lines it removes, in every year.
 */
export function deleteQuestion(entry: StatementFileEntry, lines: number): string {
  return `Delete '${fileLabel(entry)}' (${lines} lines, ${filePeriod(entry)})? You can re-upload the file afterwards.`;
}

/** "BP 12 · Acme · 1500.00 · 07/03/25": the entry a deletion unlinks, with what is known of it. */
export function unlinkLabel(unlink: StatementUnlink): string {
  const code = entityCode(unlink.entityType);
  const slNo = unlink.slNo === null || unlink.slNo === undefined || unlink.slNo === "" ? "" : ` ${unlink.slNo}`;
  const parts = [`${code}${slNo}`];
  if (unlink.party) parts.push(unlink.party);
  if (typeof unlink.amount === "number") parts.push(unlink.amount.toFixed(2));
  if (unlink.entryDate) parts.push(statementDay(unlink.entryDate));
  return parts.join(" · ");
}

/** "Deleted 12 lines from 'jan.xlsx'", with the entries unlinked and the fields kept when there are any. */
export function deletedToast(name: string, result: StatementDeleteResult): string {
  let text = `Deleted ${result.deleted} lines from '${name}'`;
  if (result.unlinked.length > 0) text += `, unlinked ${result.unlinked.length} entries`;
  const kept = result.unlinked.reduce((sum, unlink) => sum + unlink.keptFields.length, 0);
  if (kept > 0) text += ` · ${kept} fields kept (edited after match)`;
  return text;
}
