// The note that tells which rows of a statement file were left out, and why.

import type { SkippedStatementRow, SkipReason } from "./statementLayout";

const REASONS: Record<SkipReason, string> = {
  noDate: "without a readable date or value date",
  unreadableDate: "with a date that does not read as DD/MM/YYYY, DD-MM-YYYY, DD.MM.YYYY or D-Mon-YYYY",
  unreadableAmount: "with an amount that is not a number",
  noSide: "with both or neither of debit and credit",
  noDescription: "without a description",
  belowBlankRow: "below the first blank row",
};

/** How many row numbers each reason lists before "…". */
const LISTED_ROWS = 5;

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

/**
 * "3 rows skipped: 2 without a readable date or value date (rows 14, 20);
 * 1 below the first blank row (row 31)." Reasons come in the order they were
 * first met; null when nothing was skipped.
 */
export function describeSkippedRows(skipped: readonly SkippedStatementRow[]): string | null {
  if (skipped.length === 0) return null;
  const byReason = new Map<SkipReason, number[]>();
  for (const { sheetRow, reason } of skipped) {
    const rows = byReason.get(reason) ?? [];
    rows.push(sheetRow);
    byReason.set(reason, rows);
  }
  const parts = [...byReason].map(([reason, rows]) => {
    const listed = rows.slice(0, LISTED_ROWS).join(", ") + (rows.length > LISTED_ROWS ? ", …" : "");
    return `${rows.length} ${REASONS[reason]} (${plural(rows.length, "row", "rows")} ${listed})`;
  });
  return `${skipped.length} ${plural(skipped.length, "row", "rows")} skipped: ${parts.join("; ")}.`;
}
