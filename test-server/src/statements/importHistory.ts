// A statement import in the history: each imported line is a "CREATE" of a
// statement line, all in the import's batch, so that undo takes the whole
// import back (and the activity panel shows it as one import) and redo brings
// the lines, and the file's record, back.
import type { UserContext } from "../context.ts";
import { conflict } from "../protocol.ts";
import { logChange, registerActionUndo, type Direction } from "../records/history.ts";
import { copy } from "../records/kinds.ts";
import type { AuditEntry, StatementLine } from "../store.ts";
import { duplicateIndexes, statementYear, wireImport } from "./lines.ts";

export const STATEMENT_ENTITY = "BANK_STATEMENT";
const IMPORTED = "STATEMENT_IMPORT";

/** Logs the lines of one import as creates in the import's batch. */
export function logImport(ctx: UserContext, lines: StatementLine[], importBatchId: string): void {
  for (const line of lines) {
    const entry = logChange(
      ctx,
      { entityType: STATEMENT_ENTITY },
      { action: "CREATE", record: { id: line.id, year: statementYear(line) }, snapshot: { ...line }, batchId: importBatchId },
    );
    entry.undoAs = IMPORTED;
  }
}

/** A deleted statement file ends its import's history: its lines are gone, and undo goes on to older changes. */
export function endImportHistory(ctx: UserContext, importBatchId: string): void {
  for (const entry of ctx.store.data.audit) {
    if (entry.batchId === importBatchId && entry.entityType === STATEMENT_ENTITY) entry.ended = true;
  }
}

const lineOf = (entry: AuditEntry) => entry.snapshot as unknown as StatementLine;
const storedLine = (ctx: UserContext, id: string) => ctx.store.data.statements.find((line) => line.id === id);

function check(ctx: UserContext, entry: AuditEntry, direction: Direction): void {
  const data = ctx.store.data;
  if (direction === "undo") {
    if (!storedLine(ctx, entry.entityId)) throw conflict("Cannot undo: the statement line no longer exists");
    if (data.reconciliationLinks.some((link) => link.statementId === entry.entityId)) {
      throw conflict("Cannot undo: a statement line of the import is reconciled");
    }
    return;
  }
  if (storedLine(ctx, entry.entityId)) throw conflict("Cannot redo: the statement line exists again");
  if (duplicateIndexes(data.statements, [lineOf(entry)]).length > 0) {
    throw conflict("Cannot redo: the statement line was imported again");
  }
}

function apply(ctx: UserContext, entry: AuditEntry, direction: Direction) {
  const data = ctx.store.data;
  if (direction === "undo") data.statements = data.statements.filter((line) => line.id !== entry.entityId);
  else data.statements.push(copy(lineOf(entry)));
  // The line itself stands for the undo or redo in the history: the panel names it by its description.
  return { record: { ...copy(lineOf(entry)), year: entry.year }, diff: null };
}

/** Per import batch: the file's record goes with its last line and comes back with its lines; one announcement each. */
function settle(ctx: UserContext, entries: AuditEntry[], direction: Direction): void {
  const data = ctx.store.data;
  const batches = new Map<string, AuditEntry[]>();
  for (const entry of [...entries].sort((a, b) => a.seq - b.seq)) {
    const batch = lineOf(entry).importBatchId;
    batches.set(batch, [...(batches.get(batch) ?? []), entry]);
  }
  for (const [importBatchId, members] of batches) {
    const ids = members.map((entry) => entry.entityId);
    if (direction === "undo") {
      if (data.statements.some((line) => line.importBatchId === importBatchId)) {
        for (const id of ids) ctx.dataChanged({ type: "BankStatement", action: "delete", id });
        continue;
      }
      const record = data.statementImports.find((i) => i.id === importBatchId);
      data.statementImports = data.statementImports.filter((i) => i.id !== importBatchId);
      if (record) for (const entry of members) entry.statementImport = copy(record);
      ctx.dataChanged({ type: "BankStatement", action: "importDeleted", importBatchId, deletedIds: ids });
      continue;
    }
    const kept = members.find((entry) => entry.statementImport)?.statementImport;
    if (kept && !data.statementImports.some((i) => i.id === importBatchId)) data.statementImports.push(copy(kept));
    for (const entry of members) delete entry.statementImport;
    const record = data.statementImports.find((i) => i.id === importBatchId);
    ctx.dataChanged({
      type: "BankStatement",
      action: "import",
      data: members.map((entry) => copy(lineOf(entry))),
      ...(record ? { statementImport: wireImport(record) } : {}),
    });
  }
  ctx.store.changed();
}

/** An undo takes the line away as imported; a redo brings it back, which `check` refuses once it was imported again. */
function footprint(ctx: UserContext, entry: AuditEntry, direction: Direction) {
  const line = direction === "undo" ? storedLine(ctx, entry.entityId) : undefined;
  return line ? { item: { ...line }, footprint: { left: { ...lineOf(entry) } } } : null;
}

registerActionUndo(IMPORTED, { check, footprint, apply, settle });
