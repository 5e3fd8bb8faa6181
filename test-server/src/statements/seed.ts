// Test control: puts statement lines, imported files and links straight into
// the store (as an import and a confirmation would) and tells the clients.
import { randomUUID } from "node:crypto";
import type { Backend } from "../backend.ts";
import { newBatchId } from "../records/history.ts";
import { RECORD_KINDS, copy } from "../records/kinds.ts";
import type { StatementImportRecord, StatementLine } from "../store.ts";
import { readImportRows } from "./lines.ts";
import { buildLink, entryRecord, wireLink } from "./links.ts";
import { wireImport } from "./commands.ts";

export interface StatementSeed {
  /** Lines in the shape of an import request's rows, optionally with their own `id`. */
  lines?: (Record<string, unknown> & { id?: string })[];
  /** The import the lines belong to; a new one when not given. */
  importBatchId?: string;
  sourceFile?: string;
  /** Also record the imported file (default true); false leaves lines of no known file. */
  withImport?: boolean;
  periodFrom?: string | null;
  periodTo?: string | null;
  accountNumber?: string | null;
  /** Links to make, applying the fields a match sets on the entry. */
  links?: { statementId: string; entityType: string; entityId: string; matchType?: string; bankRef?: string | null }[];
  /** Push `DATA_CHANGED` for what was added (default true). */
  announce?: boolean;
}

export function seedStatements(
  backend: Backend,
  seed: StatementSeed,
): { lines: StatementLine[]; importBatchId: string | null } {
  const { store } = backend;
  const now = new Date(backend.clock()).toISOString();
  const rows = readImportRows(seed.lines ?? []);
  const importBatchId = rows.length > 0 ? (seed.importBatchId ?? newBatchId()) : null;
  const sourceFile = seed.sourceFile ?? "statement.xlsx";
  const lines: StatementLine[] = rows.map((row, index) => ({
    id: typeof seed.lines?.[index]?.id === "string" ? seed.lines[index].id! : randomUUID(),
    ...row,
    importBatchId: importBatchId!,
    sourceFile,
  }));
  store.data.statements.push(...lines);
  let record: StatementImportRecord | null = null;
  if (importBatchId && seed.withImport !== false && !store.data.statementImports.some((i) => i.id === importBatchId)) {
    const days = lines.map((line) => line.valueDate).sort();
    record = {
      id: importBatchId,
      sourceFile,
      accountNumber: seed.accountNumber ?? null,
      periodFrom: seed.periodFrom === undefined ? days[0] : seed.periodFrom,
      periodTo: seed.periodTo === undefined ? days[days.length - 1] : seed.periodTo,
      rowCount: lines.length,
      createdBy: null,
      createdAt: now,
      filePath: null,
    };
    store.data.statementImports.push(record);
  }
  const announce = seed.announce !== false;
  if (announce && lines.length > 0) {
    backend.push("DATA_CHANGED", {
      type: "BankStatement",
      action: "import",
      data: lines,
      ...(record ? { statementImport: wireImport(record) } : {}),
    });
  }

  for (const wanted of seed.links ?? []) {
    const line = store.data.statements.find((l) => l.id === wanted.statementId);
    const entry = entryRecord(store, wanted.entityType, wanted.entityId);
    if (!line || !entry) throw new Error(`No line ${wanted.statementId} or entry ${wanted.entityType} ${wanted.entityId}`);
    if (store.data.reconciliationLinks.some((l) => l.statementId === line.id))
      throw new Error(`Line ${line.id} is linked already`);
    const { link, fields } = buildLink({
      line,
      entityType: wanted.entityType,
      record: entry,
      matchType: wanted.matchType ?? "MANUAL",
      bankRef: wanted.bankRef ?? null,
      batchId: newBatchId(),
      createdBy: null,
      createdAt: now,
    });
    Object.assign(entry, fields);
    store.data.reconciliationLinks.push(link);
    if (announce) {
      const kind = RECORD_KINDS.find((k) => k.entityType === wanted.entityType)!;
      if (Object.keys(fields).length > 0) {
        backend.push("DATA_CHANGED", { type: kind.recordType, action: "update", id: entry.id, data: copy(entry) });
      }
      backend.push("DATA_CHANGED", { type: "ReconciliationLink", action: "create", data: wireLink(link) });
    }
  }
  store.changed();
  return { lines, importBatchId };
}
