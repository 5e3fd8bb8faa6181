// The reconciliation page's reads in the query cache: a year's statement
// lines, the imported files and the server's matching preview (and the
// proposals of auto add and the receipt check). The lines and
// the files are read once and kept current by the pushed changes, merged into
// the cached lists as they come (`statementChanges.ts`), as the lines of a
// year run to tens of thousands; a change that unlinks lines or brings new
// ones makes the preview stale, and a burst of them reads it once more after
// the read under way rather than once per change.

import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { getBankStatements, getStatementImports, previewAutoAdd, previewReconciliation, previewTallyMatch } from "../api";
import { checkReply } from "../api/replies";
import { isChangeOf, type DataChange } from "../events";
import { mergeStatementChange, removeImport } from "../reconciliation/statementChanges";
import type { StatementImport, StatementRow } from "../types";
import { autoAddPreviewSchema } from "../types/autoAdd";
import { readAgainAfterChange, setMergedRead } from "./changedRead";
import { readAgainFolded } from "./foldedRead";
import { serverKey } from "./keys";

const LINES_COMMAND = "get_bank_statements";

/** A year's statement lines with their links: read once, then kept current by the pushed changes. */
export const statementLinesQuery = (year: number) =>
  queryOptions({
    queryKey: serverKey(LINES_COMMAND, { year }),
    queryFn: () => getBankStatements(year) as Promise<readonly StatementRow[]>,
    staleTime: Infinity,
  });

/** The imported statement files: read once, then kept current by the pushed changes. */
export const statementImportsQuery = () =>
  queryOptions({
    queryKey: serverKey("get_statement_imports"),
    queryFn: () => getStatementImports() as Promise<readonly StatementImport[]>,
    staleTime: Infinity,
  });

/** The server's matching preview of every line (the page never names a year): read again at each opening. */
export const reconciliationPreviewQuery = () =>
  queryOptions({
    queryKey: serverKey("preview_reconciliation", { year: null }),
    queryFn: () => previewReconciliation(null),
  });

/** The receipt check's proposal of a year: the accounting package's receipt vouchers matched to the year's receipts. */
export const tallyMatchQuery = (year: number) =>
  queryOptions({
    queryKey: serverKey("preview_tally_match", { year }),
    queryFn: () => previewTallyMatch(year),
  });

/** Auto add's proposal: a year's lines of one side without an entry, each with the entry it would add. */
export const autoAddPreviewQuery = (entityType: string, year: number) =>
  queryOptions({
    queryKey: serverKey("preview_auto_add", { entityType, year }),
    queryFn: async () => checkReply("preview_auto_add", autoAddPreviewSchema, await previewAutoAdd(entityType, year)),
  });

/** The preview read anew now (joining a read under way); a failure keeps the one cached and is passed on. */
export function readPreviewAgain(client: QueryClient) {
  return client.fetchQuery({ ...reconciliationPreviewQuery(), staleTime: 0 });
}

/**
 * Reads the preview again after a change: at once when shown, one read at a
 * time, with one more after it for whatever came in meanwhile (an undone
 * batch unlinks its lines one push each); when not shown, it is only made
 * stale, to be read at the next opening.
 */
export function readPreviewAfterChange(client: QueryClient): void {
  const options = reconciliationPreviewQuery();
  const query = client.getQueryCache().find({ queryKey: options.queryKey, exact: true });
  if (!query) return;
  if (!query.isActive()) return void client.invalidateQueries({ queryKey: options.queryKey, exact: true });
  void readAgainFolded(client, options);
}

/** Sets each cached year of lines, and the cached files, to what `change` makes of them; answers what it left for a read. */
function mergeIntoCache(
  client: QueryClient,
  change: (rows: readonly StatementRow[], imports: readonly StatementImport[]) => ReturnType<typeof mergeStatementChange>,
) {
  const importsKey = statementImportsQuery().queryKey;
  const imports = client.getQueryData<readonly StatementImport[]>(importsKey);
  const filesAlone = change([], imports ?? []);
  if (imports && filesAlone.imports !== imports) setMergedRead(client, importsKey, filesAlone.imports);
  let { refetchImports, refetchPreview } = filesAlone;
  for (const query of client.getQueryCache().findAll({ queryKey: [LINES_COMMAND] })) {
    const rows = query.state.data as readonly StatementRow[] | undefined;
    if (!rows) continue;
    const merged = change(rows, imports ?? []);
    if (merged.rows !== rows) setMergedRead(client, query.queryKey, merged.rows);
    refetchImports ||= merged.refetchImports;
    refetchPreview ||= merged.refetchPreview;
  }
  return { refetchImports, refetchPreview };
}

/** Brings the cached lines, files and preview up to date after a pushed change of statement lines or links. */
export function applyStatementChange(client: QueryClient, change: DataChange): void {
  if (!isChangeOf(change, "bankStatement") && !isChangeOf(change, "reconciliationLink")) return;
  const left = mergeIntoCache(client, (rows, imports) => mergeStatementChange({ rows, imports }, change));
  if (left.refetchImports) readAgainAfterChange(client, statementImportsQuery().queryKey);
  if (left.refetchPreview) readPreviewAfterChange(client);
}

/** A statement file this window deleted: its lines and its record leave the cached lists, and the preview is read again. */
export function removeStatementFile(client: QueryClient, importBatchId: string): void {
  mergeIntoCache(client, (rows, imports) => ({
    ...removeImport({ rows, imports }, importBatchId),
    refetchImports: false,
    refetchPreview: false,
  }));
  readPreviewAfterChange(client);
}
