// How a pushed change reaches the reconciliation page's lines and imports:
// imported and created lines are appended, deleted lines and files removed,
// links set and cleared. Lines are merged by id, so a change that repeats
// the page's own adds nothing twice.

import { isChangeOf, type DataChange } from "@/lib/events";
import type { BankStatement, ReconciliationLink, StatementImport, StatementRow } from "@/lib/types";
import { bankStatementSchema, reconciliationLinkSchema, statementImportsSchema } from "@/lib/types/reconciliation";

export interface StatementState {
  rows: readonly StatementRow[];
  imports: readonly StatementImport[];
}

export interface StatementMerge extends StatementState {
  /** The imports are to be fetched again (an import without its record). */
  refetchImports: boolean;
  /** The preview is to be fetched again. */
  refetchPreview: boolean;
}

/** Pushed lines are checked as the page's own fetch is: a line of the wrong shape is left out. */
function appendLines(rows: readonly StatementRow[], lines: readonly unknown[]): readonly StatementRow[] {
  const known = new Set(rows.map((row) => row.statement.id));
  const added: StatementRow[] = [];
  for (const line of lines) {
    const checked = bankStatementSchema.safeParse(line);
    if (!checked.success || known.has(checked.data.id)) continue;
    known.add(checked.data.id);
    added.push({ statement: checked.data as BankStatement, link: null });
  }
  return added.length === 0 ? rows : [...rows, ...added];
}

function checkedImport(entry: unknown): StatementImport | null {
  const checked = statementImportsSchema.safeParse([entry]);
  return checked.success ? checked.data[0] : null;
}

function putImport(imports: readonly StatementImport[], entry: StatementImport): readonly StatementImport[] {
  const index = imports.findIndex((item) => item.id === entry.id);
  if (index < 0) return [...imports, entry];
  const next = [...imports];
  next[index] = entry;
  return next;
}

function setLink(rows: readonly StatementRow[], statementId: unknown, link: ReconciliationLink | null) {
  if (typeof statementId !== "string") return rows;
  const index = rows.findIndex((row) => row.statement.id === statementId);
  if (index < 0 || (link === null && rows[index].link === null)) return rows;
  const next = [...rows];
  next[index] = { ...rows[index], link };
  return next;
}

function unchanged(state: StatementState): StatementMerge {
  return { ...state, refetchImports: false, refetchPreview: false };
}

/** Applies one `DATA_CHANGED` to the page's lines and imports; other kinds and actions change nothing. */
export function mergeStatementChange(state: StatementState, change: DataChange | null | undefined): StatementMerge {
  if (!change) return unchanged(state);
  if (isChangeOf(change, "reconciliationLink")) {
    if (change.action === "create") {
      const checked = reconciliationLinkSchema.safeParse(change.data);
      if (!checked.success) return unchanged(state);
      const link = checked.data as ReconciliationLink;
      return { ...unchanged(state), rows: setLink(state.rows, link.statementId, link) };
    }
    if (change.action === "delete") {
      // An unlinked line may be proposed again, or be part of a conflict.
      const rows = setLink(state.rows, change.statementId, null);
      return { ...unchanged(state), rows, refetchPreview: rows !== state.rows };
    }
    return unchanged(state);
  }
  if (!isChangeOf(change, "bankStatement")) return unchanged(state);
  switch (change.action) {
    case "import": {
      if (!Array.isArray(change.data)) return unchanged(state);
      const rows = appendLines(state.rows, change.data);
      const entry = checkedImport(change.statementImport);
      if (entry) return { rows, imports: putImport(state.imports, entry), refetchImports: false, refetchPreview: true };
      return { rows, imports: state.imports, refetchImports: true, refetchPreview: true };
    }
    case "create": {
      if (!bankStatementSchema.safeParse(change.data).success) return unchanged(state);
      return {
        rows: appendLines(state.rows, [change.data]),
        imports: state.imports,
        refetchImports: true,
        refetchPreview: true,
      };
    }
    case "delete": {
      if (change.id === undefined || !state.rows.some((row) => row.statement.id === change.id)) return unchanged(state);
      return { ...unchanged(state), rows: state.rows.filter((row) => row.statement.id !== change.id) };
    }
    case "importDeleted": {
      const batch = change.importBatchId;
      if (typeof batch !== "string") return unchanged(state);
      return { ...unchanged(state), ...removeImport(state, batch, change.deletedIds) };
    }
    default:
      return unchanged(state);
  }
}

/**
 * Removes a statement file: the lines named in `deletedIds` when that is a
 * non-empty list, else every line of the batch; and the import itself.
 */
export function removeImport(state: StatementState, importBatchId: string, deletedIds?: unknown): StatementState {
  const ids = Array.isArray(deletedIds) && deletedIds.length > 0 ? new Set(deletedIds.map(String)) : null;
  const gone = (row: StatementRow) => (ids ? ids.has(row.statement.id) : row.statement.importBatchId === importBatchId);
  const rows = state.rows.some(gone) ? state.rows.filter((row) => !gone(row)) : state.rows;
  const imports = state.imports.some((entry) => entry.id === importBatchId)
    ? state.imports.filter((entry) => entry.id !== importBatchId)
    : state.imports;
  return { rows, imports };
}
