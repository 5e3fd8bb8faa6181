// Commands of the bank statements: listing lines and imported files, the
// duplicate check and the import, deleting an imported file (unlinking its
// lines first), the reconciliation preview and its confirmation.
import { randomUUID } from "node:crypto";
import { signedIn, type CommandTable, type UserContext } from "../context.ts";
import { noteFile, readFileData } from "../commands/documents.ts";
import { conflict, invalidParams, notFound } from "../protocol.ts";
import { changeRecord } from "../records/commands.ts";
import { newBatchId } from "../records/history.ts";
import { RECORD_KINDS, calendarDate, copy, recordsOf } from "../records/kinds.ts";
import type { Params } from "../params.ts";
import type { StatementImportRecord, StatementLine, Store } from "../store.ts";
import { confirmReconciliation, recoEntry } from "./confirm.ts";
import { entryOf, type Entry } from "./entries.ts";
import { endImportHistory, logImport } from "./importHistory.ts";
import { duplicateIndexes, readImportRows, statementYear, wireImport } from "./lines.ts";
import { entryRecord, unlinkPlan, wireLink, type StatementUnlink } from "./links.ts";
import { previewReconciliation } from "./matching.ts";

/** The largest statement file kept with an import, unless the server is started with another. */
export const MAX_STATEMENT_FILE_BYTES = 20 * 1024 * 1024;

const MIB = 1024 * 1024;
/** A size limit as the refusal names it: whole MiB where it is one, else bytes. */
const limitText = (bytes: number) => (bytes % MIB === 0 ? `${bytes / MIB} MiB` : `${bytes} bytes`);

export { statementYear, wireImport } from "./lines.ts";

/** A year parameter: a whole number, or null for every year. */
export function optionalYear(p: Params): number | null {
  const value = p.raw.year;
  if (value === undefined || value === null) return null;
  if (typeof value !== "number" || !Number.isInteger(value)) throw invalidParams("year must be a whole number or null");
  return value;
}

/** The lines of a year (every year for null) in date order, each with its link or null. */
export function statementRows(store: Store, year: number | null) {
  const links = new Map(store.data.reconciliationLinks.map((link) => [link.statementId, link]));
  return store.data.statements
    .filter((line) => year === null || statementYear(line) === year)
    .map((line, index) => ({ line, index }))
    .sort((a, b) => a.line.date.localeCompare(b.line.date) || a.index - b.index)
    .map(({ line }) => {
      const link = links.get(line.id);
      return { statement: copy(line), link: link ? wireLink(link) : null };
    });
}

/** A file name as a client sends it, reduced to its last part without control characters. */
function fileNameOf(value: string): string {
  const name =
    value
      .replace(/\p{Cc}/gu, "")
      .split(/[/\\]/)
      .pop()
      ?.trim() ?? "";
  return (name || "statement.xlsx").slice(0, 255);
}

function periodDate(meta: Record<string, unknown>, key: string): string | null {
  const value = meta[key];
  if (value === undefined || value === null || value === "") return null;
  const date = typeof value === "string" ? calendarDate(value) : null;
  if (date === null) throw invalidParams(`meta.${key} must be a calendar date`);
  return date;
}

function readMeta(p: Params) {
  const meta = p.raw.meta === undefined || p.raw.meta === null ? {} : p.obj("meta");
  const periodFrom = periodDate(meta, "periodFrom");
  const periodTo = periodDate(meta, "periodTo");
  if (periodFrom && periodTo && periodFrom > periodTo) throw invalidParams("The statement period is inverted");
  const account = meta.accountNumber;
  if (account !== undefined && account !== null && typeof account !== "string") {
    throw invalidParams("meta.accountNumber must be a text or null");
  }
  return { periodFrom, periodTo, accountNumber: account?.replace(/\p{Cc}/gu, "").trim() || null };
}

function requireImport(store: Store, importBatchId: string) {
  const lines = store.data.statements.filter((line) => line.importBatchId === importBatchId);
  const record = store.data.statementImports.find((i) => i.id === importBatchId);
  if (!record && lines.length === 0) throw notFound("Statement import not found");
  const ids = new Set(lines.map((line) => line.id));
  const links = store.data.reconciliationLinks.filter((link) => ids.has(link.statementId));
  return { record, lines, ids, links };
}

/** The entries a line may still be matched to: neither reconciled nor linked. */
function openEntries(store: Store): Entry[] {
  const linked = new Set(store.data.reconciliationLinks.map((link) => `${link.entityType}:${link.entityId}`));
  return RECORD_KINDS.flatMap((kind) =>
    recordsOf(store, kind)
      .filter((record) => !linked.has(`${kind.entityType}:${record.id}`))
      .map((record) => entryOf(kind.entityType, record)),
  );
}

async function importStatement(p: Params, ctx: UserContext) {
  const rows = readImportRows(p.raw.rows);
  const sourceFile = fileNameOf(p.str("sourceFile"));
  const meta = readMeta(p);
  const limit = ctx.backend.maxStatementFileBytes;
  const bytes = readFileData(p.raw.fileData, {
    bytes: limit,
    message: `The statement file is larger than ${limitText(limit)}`,
  });
  const freshOf = () => {
    const duplicates = new Set(duplicateIndexes(ctx.store.data.statements, rows));
    return { fresh: rows.filter((_row, index) => !duplicates.has(index)), skipped: duplicates.size };
  };
  if (freshOf().fresh.length === 0) return { added: [], skipped: rows.length };

  const filePath = await ctx.backend.files.saveBytes(sourceFile, bytes);
  // Looked for again after the wait: the same lines may have come meanwhile (the same file imported at once
  // in another window, an import's redo); what is added and skipped is decided from here on without a wait.
  const { fresh, skipped } = freshOf();
  if (fresh.length === 0) {
    await ctx.backend.files.remove(filePath);
    return { added: [], skipped };
  }
  noteFile(ctx.store, filePath, sourceFile, bytes.byteLength, ctx.now());
  const importBatchId = newBatchId();
  const added: StatementLine[] = fresh.map((row) => ({ id: randomUUID(), ...row, importBatchId, sourceFile }));
  const record: StatementImportRecord = {
    id: importBatchId,
    sourceFile,
    ...meta,
    rowCount: added.length,
    createdBy: ctx.user.name,
    createdAt: ctx.now().toISOString(),
    filePath,
  };
  ctx.store.data.statements.push(...added);
  ctx.store.data.statementImports.push(record);
  logImport(ctx, added, importBatchId);
  ctx.store.changed();
  ctx.dataChanged({ type: "BankStatement", action: "import", data: copy(added), statementImport: wireImport(record) });
  return { added: copy(added), skipped };
}

function deleteImport(p: Params, ctx: UserContext) {
  const importBatchId = p.id("importBatchId");
  const { lines, ids, links } = requireImport(ctx.store, importBatchId);
  if (links.length > 0 && !p.bool("force", false)) {
    throw conflict("This statement file has reconciled lines: preview what deleting it unlinks, then delete it with force");
  }
  const batchId = newBatchId();
  const unlinked: StatementUnlink[] = [];
  for (const link of links) {
    const { unlink, revert } = unlinkPlan(ctx.store, link);
    const record = entryRecord(ctx.store, link.entityType, link.entityId);
    const kind = RECORD_KINDS.find((k) => k.entityType === link.entityType);
    if (record && kind && Object.keys(revert).length > 0) changeRecord(ctx, kind, record, revert, "UPDATE", batchId);
    unlinked.push(unlink);
  }
  const data = ctx.store.data;
  data.reconciliationLinks = data.reconciliationLinks.filter((link) => !ids.has(link.statementId));
  data.statements = data.statements.filter((line) => line.importBatchId !== importBatchId);
  data.statementImports = data.statementImports.filter((i) => i.id !== importBatchId);
  endImportHistory(ctx, importBatchId);
  ctx.store.changed();
  ctx.dataChanged({ type: "BankStatement", action: "importDeleted", importBatchId, deletedIds: lines.map((line) => line.id) });
  return { deleted: lines.length, unlinked };
}

export const statementCommands: CommandTable = {
  get_bank_statements: signedIn((p, ctx) => statementRows(ctx.store, optionalYear(p))),

  get_statement_imports: signedIn((_p, ctx) =>
    [...ctx.store.data.statementImports]
      .sort((a, b) => (a.periodFrom ?? "").localeCompare(b.periodFrom ?? "") || a.createdAt.localeCompare(b.createdAt))
      .map(wireImport),
  ),

  preview_bank_statement_import: signedIn((p, ctx) => {
    const rows = readImportRows(p.raw.rows);
    const duplicates = duplicateIndexes(ctx.store.data.statements, rows);
    return { duplicates, newCount: rows.length - duplicates.length, duplicateCount: duplicates.length };
  }),

  import_bank_statement: signedIn(importStatement),

  preview_delete_statement_import: signedIn((p, ctx) => {
    const { lines, links } = requireImport(ctx.store, p.id("importBatchId"));
    return { lines: lines.length, unlinks: links.map((link) => unlinkPlan(ctx.store, link).unlink) };
  }),

  delete_statement_import: signedIn(deleteImport),

  preview_reconciliation: signedIn((p, ctx) => {
    const year = optionalYear(p);
    const linked = new Set(ctx.store.data.reconciliationLinks.map((link) => link.statementId));
    const lines = ctx.store.data.statements.filter((line) => !linked.has(line.id) && (year === null || statementYear(line) === year));
    return previewReconciliation(lines, openEntries(ctx.store));
  }),

  confirm_reconciliation: signedIn((p, ctx) => confirmReconciliation(ctx, p.raw.matches)),

  get_reco_entry: signedIn((p, ctx) => recoEntry(ctx.store, p.raw.entityType, p.id("entityId"))),
};
