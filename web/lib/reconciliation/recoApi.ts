// The reconciliation page's reads, with their replies checked: a reply of
// the wrong shape fails the read rather than reaching the table.

import { getBankStatements, getStatementImports, previewReconciliation } from "@/lib/api";
import { checkReply } from "@/lib/api/replies";
import type { StatementImport, StatementRow } from "@/lib/types";
import { reconciliationPreviewSchema, statementImportsSchema, statementRowsSchema } from "@/lib/types/reconciliation";
import type { ReconciliationPreview } from "./reconciliationRules";

export async function fetchStatementRows(year: number): Promise<StatementRow[]> {
  return checkReply("get_bank_statements", statementRowsSchema, await getBankStatements(year)) as StatementRow[];
}

export async function fetchStatementImports(): Promise<StatementImport[]> {
  return checkReply("get_statement_imports", statementImportsSchema, await getStatementImports());
}

/** The page never passes a year: the preview covers every line. */
export async function fetchReconciliationPreview(): Promise<ReconciliationPreview> {
  return checkReply(
    "preview_reconciliation",
    reconciliationPreviewSchema,
    await previewReconciliation(null),
  ) as ReconciliationPreview;
}
