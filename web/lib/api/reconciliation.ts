// Statements, reconciliation and matching receipts against the accounting package.

import {
  reconciliationPreviewSchema,
  statementImportsSchema,
  statementRowsSchema,
  type ReconciliationMatch,
  type ReconciliationPreview,
} from "../types/reconciliation";
import {
  statementDeletePreviewSchema,
  statementDeleteResultSchema,
  statementImportPreviewSchema,
  statementImportResultSchema,
  type StatementImport,
  type StatementImportMeta,
  type StatementImportRow,
  type StatementRow,
} from "../types/statement";
import { tallyMatchPreviewSchema, tallyMatchResultSchema, type TallyMatchConfirmRequest } from "../types/tallyMatch";
import type { WireRecord } from "../types/wire";
import { sendChecked, sendWsCommand } from "./core";

export const getBankStatements = async (year?: number | null): Promise<StatementRow[]> =>
  (await sendChecked("get_bank_statements", statementRowsSchema, { year: year ?? null })) as StatementRow[];
export const getStatementImports = (): Promise<StatementImport[]> =>
  sendChecked("get_statement_imports", statementImportsSchema);
export const previewBankStatementImport = (rows: StatementImportRow[]) =>
  sendChecked("preview_bank_statement_import", statementImportPreviewSchema, { rows });
/** Imports the rows; `fileData` is the file's bytes as numbers 0 to 255. */
export const importBankStatement = (
  rows: StatementImportRow[],
  sourceFile: string,
  fileData: number[],
  meta: StatementImportMeta,
) => sendChecked("import_bank_statement", statementImportResultSchema, { rows, sourceFile, fileData, meta });
export const previewDeleteStatementImport = (importBatchId: string) =>
  sendChecked("preview_delete_statement_import", statementDeletePreviewSchema, { importBatchId });
export const deleteStatementImport = (importBatchId: string, force = false) =>
  sendChecked("delete_statement_import", statementDeleteResultSchema, { importBatchId, force });

export const previewReconciliation = async (year?: number | null): Promise<ReconciliationPreview> =>
  (await sendChecked("preview_reconciliation", reconciliationPreviewSchema, {
    year: year ?? null,
  })) as ReconciliationPreview;
export const confirmReconciliation = (matches: Partial<ReconciliationMatch>[]) =>
  sendWsCommand<WireRecord>("confirm_reconciliation", { matches });
export const getRecoEntry = (entityType: string, entityId: string) =>
  sendWsCommand<WireRecord>("get_reco_entry", { entityType, entityId });
export const previewAutoAdd = (entityType: string, year?: number | null) =>
  sendWsCommand<WireRecord>("preview_auto_add", { entityType, year: year ?? null });

export interface AutoAddSelection {
  adds: unknown[];
  ignoredStatementIds: string[];
  unignoredStatementIds: string[];
}

/** Sends only the three lists of the selection. */
export const confirmAutoAdd = (selection: AutoAddSelection) =>
  sendWsCommand<WireRecord>("confirm_auto_add", {
    adds: selection.adds,
    ignoredStatementIds: selection.ignoredStatementIds,
    unignoredStatementIds: selection.unignoredStatementIds,
  });

export const previewTallyMatch = (year: number) =>
  sendChecked("preview_tally_match", tallyMatchPreviewSchema, { request: { year } });
export const confirmTallyMatch = (request: TallyMatchConfirmRequest) =>
  sendChecked("confirm_tally_match", tallyMatchResultSchema, { request });
