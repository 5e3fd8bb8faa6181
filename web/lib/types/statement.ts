// Imported bank statements.

import type { ReconciliationLink } from "./reconciliation";
import type { IsoDateTime, Maybe, WireRecord } from "./wire";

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

/** One row read from a statement file, as sent to the import commands; the fields are the import page's. */
export type StatementImportRow = WireRecord;
