// Statements, reconciliation and the accounting package.

import type { ReconciliationMatch } from "../types/reconciliation";
import type { StatementImport, StatementImportRow, StatementRow } from "../types/statement";
import type {
  TallyLedger,
  TallyPostPreview,
  TallyPostRecord,
  TallyPostRequest,
  TallyPostResult,
  TallySettings,
  TallySyncStatus,
} from "../types/tally";
import type { WireRecord } from "../types/wire";
import { sendWsCommand, type Params } from "./core";

export const getBankStatements = (year?: number | null) =>
  sendWsCommand<StatementRow[]>("get_bank_statements", { year: year ?? null });
export const getStatementImports = () => sendWsCommand<StatementImport[]>("get_statement_imports");
export const previewBankStatementImport = (rows: StatementImportRow[]) =>
  sendWsCommand<WireRecord>("preview_bank_statement_import", { rows });
export const importBankStatement = (rows: StatementImportRow[], sourceFile: string, fileData: unknown, meta: unknown) =>
  sendWsCommand<WireRecord>("import_bank_statement", { rows, sourceFile, fileData, meta });
export const previewDeleteStatementImport = (importBatchId: string) =>
  sendWsCommand<WireRecord>("preview_delete_statement_import", { importBatchId });
export const deleteStatementImport = (importBatchId: string, force = false) =>
  sendWsCommand<WireRecord>("delete_statement_import", { importBatchId, force });

export const previewReconciliation = (year?: number | null) =>
  sendWsCommand<WireRecord>("preview_reconciliation", { year: year ?? null });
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

export const previewTallyMatch = (year: number) => sendWsCommand<WireRecord>("preview_tally_match", { request: { year } });
export const confirmTallyMatch = (request: Params) => sendWsCommand<WireRecord>("confirm_tally_match", { request });
export const getTallySettings = () => sendWsCommand<TallySettings>("get_tally_settings");
export const saveTallySettings = (request: TallySettings) => sendWsCommand<unknown>("save_tally_settings", { request });
export const testTallyConnection = () => sendWsCommand<WireRecord>("test_tally_connection");
export const startTallyLedgerSync = () => sendWsCommand<TallySyncStatus>("start_tally_ledger_sync");
export const getTallySyncStatus = () => sendWsCommand<TallySyncStatus>("get_tally_sync_status");
export const listTallyLedgers = (filter: string) => sendWsCommand<TallyLedger[]>("list_tally_ledgers", { filter });
export const tallyPreviewPost = (request: TallyPostRequest) =>
  sendWsCommand<TallyPostPreview>("tally_preview_post", { request });
export const tallyPost = (request: TallyPostRequest) => sendWsCommand<TallyPostResult>("tally_post", { request });
/** Sends the caller's request with `confirm` true added. */
export const tallyRevertReconciliation = (request: TallyPostRequest) =>
  sendWsCommand<TallyPostResult>("tally_revert_reconciliation", { request: { ...request, confirm: true } });
export const getTallyPost = (entityType: string, entityId: string) =>
  sendWsCommand<TallyPostRecord[]>("get_tally_post", { request: { entityType, entityId } });
