// Imported bank statements.

import { z } from "zod";
import { bankStatementSchema, type ReconciliationLink } from "./reconciliation";
import { maybeDate, maybeNumber, maybeText, maybeTextOrNumber, type IsoDateTime, type Maybe } from "./wire";

/** One line of an imported bank statement (entity type "BANK_STATEMENT"). */
export interface BankStatement {
  id: string;
  date: IsoDateTime;
  valueDate?: Maybe<IsoDateTime>;
  /** "Debit" or "Credit", in any letter case. */
  txnType: string;
  description?: Maybe<string>;
  chequeNo?: Maybe<string>;
  debit?: Maybe<number>;
  credit?: Maybe<number>;
  balance?: Maybe<number>;
  txnCode?: Maybe<string>;
  importBatchId: string;
  sourceFile: string;
}

/** The amount of a statement line: `debit` for a debit, else `credit`. */
export function statementAmount(line: Pick<BankStatement, "txnType" | "debit" | "credit">): number | null {
  const amount = line.txnType.toLowerCase() === "debit" ? line.debit : line.credit;
  return amount ?? null;
}

/** A statement line with its reconciliation link (`get_bank_statements`). */
export interface StatementRow {
  statement: BankStatement;
  link: ReconciliationLink | null;
}

/** One import of a statement file (`get_statement_imports`); its `id` is the lines' `importBatchId`. */
export interface StatementImport {
  id: string;
  sourceFile?: Maybe<string>;
  accountNumber?: Maybe<string>;
  periodFrom?: Maybe<IsoDateTime>;
  periodTo?: Maybe<IsoDateTime>;
  rowCount?: Maybe<number>;
  createdBy?: Maybe<string>;
  createdAt?: Maybe<IsoDateTime>;
}

/** One line read from a statement file, as sent to the import commands. */
export interface StatementImportRow {
  /** Transaction date: midnight UTC of the day, as an ISO text. */
  date: IsoDateTime;
  valueDate: IsoDateTime;
  txnType: "Debit" | "Credit";
  /** Trimmed, never empty. */
  description: string;
  /** Without leading zeros. */
  chequeNo: string | null;
  debit: number | null;
  credit: number | null;
  balance: number | null;
  txnCode: string | null;
}

/** What an import records about its file besides the lines. */
export interface StatementImportMeta {
  periodFrom: IsoDateTime;
  periodTo: IsoDateTime;
  accountNumber: string | null;
}

// Replies of the statement import commands, checked as they arrive.

/** `preview_bank_statement_import`: which of the rows sent (by 0-based index) are already stored. */
export const statementImportPreviewSchema = z.looseObject({
  duplicates: z.array(z.number().int().nonnegative()),
  newCount: z.number(),
  duplicateCount: z.number(),
});
export type StatementImportPreview = z.infer<typeof statementImportPreviewSchema>;

/** `import_bank_statement`: the lines stored and how many duplicates were left out. */
export const statementImportResultSchema = z.looseObject({
  added: z.array(bankStatementSchema),
  skipped: z.number(),
});
export type StatementImportResult = z.infer<typeof statementImportResultSchema>;

const fieldList = z
  .array(z.string())
  .nullish()
  .transform((fields) => fields ?? []);

/** An entry that deleting a statement file unlinks from its line. */
export const statementUnlinkSchema = z.looseObject({
  entityType: z.string(),
  entityId: z.string(),
  slNo: maybeTextOrNumber,
  party: maybeText,
  amount: maybeNumber,
  entryDate: maybeDate,
  /** Fields restored to their values before the match. */
  revertFields: fieldList,
  /** Fields edited after the match, left as they are. */
  keptFields: fieldList,
});
export type StatementUnlink = z.infer<typeof statementUnlinkSchema>;

/** `preview_delete_statement_import`: the lines a file holds and the entries its deletion unlinks. */
export const statementDeletePreviewSchema = z.looseObject({
  lines: z.number(),
  unlinks: z.array(statementUnlinkSchema),
});
export type StatementDeletePreview = z.infer<typeof statementDeletePreviewSchema>;

/** `delete_statement_import`: the lines removed and the entries unlinked. */
export const statementDeleteResultSchema = z.looseObject({
  deleted: z.number(),
  unlinked: z.array(statementUnlinkSchema),
});
export type StatementDeleteResult = z.infer<typeof statementDeleteResultSchema>;
