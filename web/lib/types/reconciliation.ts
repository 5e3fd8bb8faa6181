// Links between statement lines and entries, and the matches a preview proposes.

import { z } from "zod";
import type { BankEntityType } from "../domainConstants";
import { maybeDate, maybeNumber, maybeText, type IsoDateTime, type Maybe } from "./wire";

export type MatchType = "AUTO_CHEQUE" | "AUTO_TRANSFER" | "MANUAL";

/** Links one statement line to one entry. */
export interface ReconciliationLink {
  id: string;
  statementId: string;
  entityType: BankEntityType;
  entityId: string;
  matchType: MatchType | "CONFLICT";
  amountDiff: number;
  dateDiffDays: number;
  bankRef?: Maybe<string>;
  batchId: string;
  createdBy?: Maybe<string>;
  createdAt: IsoDateTime;
}

/** A match a reconciliation preview proposes; `entityId` is empty for a conflict without a single candidate. */
export interface ReconciliationMatch {
  statementId: string;
  entityType: string;
  entityId: string;
  matchType: MatchType | "CONFLICT";
  amountDiff?: Maybe<number>;
  dateDiffDays?: Maybe<number>;
  bankRef?: Maybe<string>;
  entryDate?: Maybe<IsoDateTime>;
  entrySlNo?: Maybe<string | number>;
  entryRef?: Maybe<string>;
  entryParty?: Maybe<string>;
  entryAmount?: Maybe<number>;
  entryChequeNo?: Maybe<string>;
  reason?: Maybe<string>;
}

/** A line that needs no entry: a cash deposit, or (any other category) a bank charge. */
export interface IgnorableLine {
  statementId: string;
  ignoreCategory?: string | null;
}

/** The reply of `preview_reconciliation`. */
export interface ReconciliationPreview {
  auto: ReconciliationMatch[];
  conflicts: ReconciliationMatch[];
  pending: unknown[];
  ignorable: IgnorableLine[];
}

// ---- reply schemas of the reconciliation page's commands

const idText = z.union([z.string(), z.number()]).transform(String);

/** A link as the server sends it; checked where the page reads it. */
export const reconciliationLinkSchema = z.looseObject({
  id: idText,
  statementId: idText,
  entityType: z.string(),
  entityId: idText,
  matchType: z.string(),
  amountDiff: maybeNumber,
  dateDiffDays: maybeNumber,
  bankRef: maybeText,
  batchId: maybeText,
  createdBy: maybeText,
  createdAt: maybeDate,
});

/** One statement line (entity type "BANK_STATEMENT"). */
export const bankStatementSchema = z.looseObject({
  id: idText,
  date: maybeDate,
  valueDate: maybeDate,
  txnType: maybeText.transform((side) => side ?? ""),
  description: maybeText,
  chequeNo: maybeText,
  debit: maybeNumber,
  credit: maybeNumber,
  balance: maybeNumber,
  txnCode: maybeText,
  importBatchId: maybeText.transform((id) => id ?? ""),
  sourceFile: maybeText.transform((name) => name ?? ""),
});

/** The reply of `get_bank_statements`: the lines with their links. */
export const statementRowsSchema = z.array(
  z.object({ statement: bankStatementSchema, link: reconciliationLinkSchema.nullish().transform((link) => link ?? null) }),
);

/** The reply of `get_statement_imports`. */
export const statementImportsSchema = z.array(
  z.looseObject({
    id: idText,
    sourceFile: maybeText,
    accountNumber: maybeText,
    periodFrom: maybeDate,
    periodTo: maybeDate,
    rowCount: maybeNumber,
    createdBy: maybeText,
    createdAt: maybeDate,
  }),
);

const reconciliationMatchSchema = z.looseObject({
  statementId: idText,
  entityType: z.string(),
  entityId: idText.nullish().transform((id) => id ?? ""),
  matchType: z.string(),
  amountDiff: maybeNumber,
  dateDiffDays: maybeNumber,
  bankRef: maybeText,
  entryDate: maybeDate,
  entrySlNo: z.union([z.string(), z.number()]).nullish(),
  entryRef: maybeText,
  entryParty: maybeText,
  entryAmount: maybeNumber,
  entryChequeNo: maybeText,
  reason: maybeText,
});

/** The reply of `preview_reconciliation`; a missing list reads as empty. */
export const reconciliationPreviewSchema = z.looseObject({
  auto: z
    .array(reconciliationMatchSchema)
    .nullish()
    .transform((list) => list ?? []),
  conflicts: z
    .array(reconciliationMatchSchema)
    .nullish()
    .transform((list) => list ?? []),
  pending: z
    .array(z.unknown())
    .nullish()
    .transform((list) => list ?? []),
  ignorable: z
    .array(z.looseObject({ statementId: idText, ignoreCategory: maybeText }))
    .nullish()
    .transform((list) => list ?? []),
});
