// Confirming matches: each one links a statement line to its entry, sets the
// fields a match sets on the entry, and is logged as a "RECONCILE" change of
// the entry in one batch, so the activity panel and undo treat the
// confirmation as one operation. Undo unlinks the lines and puts back what
// the match set; redo links them again. Both are refused, as any undo is,
// once another change set one of those fields since.
import { type UserContext } from "../context.ts";
import { conflict, invalidParams, isPlainObject, notFound } from "../protocol.ts";
import {
  announce,
  diffOf,
  logChange,
  newBatchId,
  registerActionUndo,
  stamp,
  type Diff,
  type Direction,
} from "../records/history.ts";
import { copy, findRecord, kindNamed, type RecordKind } from "../records/kinds.ts";
import type { AuditEntry, BankRecord, ReconciliationLinkRecord, StatementLine, Store } from "../store.ts";
import { candidateTypes, entryOf } from "./entries.ts";
import { buildLink, unlinkPlan, wireLink } from "./links.ts";
import { bankRefOf } from "./matching.ts";

export const RECONCILE = "RECONCILE";
const MATCH_TYPES = new Set(["AUTO_CHEQUE", "AUTO_TRANSFER", "MANUAL"]);

interface Confirmation {
  line: StatementLine;
  kind: RecordKind;
  record: BankRecord;
  matchType: string;
}

function idText(value: unknown, where: string): string {
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  if (typeof value !== "string" || value === "") throw invalidParams(`${where} must be a non-empty text`);
  return value;
}

const linkOfLine = (store: Store, statementId: string) =>
  store.data.reconciliationLinks.find((link) => link.statementId === statementId);
const linkOfEntry = (store: Store, entityType: string, entityId: string) =>
  store.data.reconciliationLinks.find((link) => link.entityType === entityType && link.entityId === entityId);

/** Why the line cannot be linked to the record now, or null. */
function refusal(store: Store, line: StatementLine, kind: RecordKind, record: BankRecord): string | null {
  if (linkOfLine(store, line.id)) return "The statement line is already reconciled";
  if (linkOfEntry(store, kind.entityType, record.id)) return "This entry is already reconciled to another statement line";
  if (entryOf(kind.entityType, record).reconciled) return "This entry is already marked reconciled";
  return null;
}

/** Reads and checks every requested match; one that cannot be made refuses them all. */
function readConfirmations(store: Store, value: unknown): Confirmation[] {
  if (!Array.isArray(value) || value.length === 0) throw invalidParams("matches must be a non-empty list");
  const lines = new Set<string>();
  const entries = new Set<string>();
  return value.map((item, index) => {
    const where = `matches[${index}]`;
    if (!isPlainObject(item)) throw invalidParams(`${where} must be an object`);
    const statementId = idText(item.statementId, `${where}.statementId`);
    const kind = kindNamed(item.entityType);
    const entityId = idText(item.entityId, `${where}.entityId`);
    const matchType = item.matchType;
    if (typeof matchType !== "string" || !MATCH_TYPES.has(matchType)) {
      throw invalidParams(`${where}.matchType must be AUTO_CHEQUE, AUTO_TRANSFER or MANUAL`);
    }
    const entryKey = `${kind.entityType}:${entityId}`;
    if (lines.has(statementId)) throw invalidParams(`${where} repeats a statement line`);
    if (entries.has(entryKey)) throw invalidParams(`${where} repeats an entry`);
    lines.add(statementId);
    entries.add(entryKey);

    const line = store.data.statements.find((l) => l.id === statementId);
    if (!line) throw notFound("Statement line not found");
    if (!candidateTypes(line).includes(kind.entityType)) {
      throw invalidParams("A debit line settles a payment; a credit line a receipt or a deposit");
    }
    const record = findRecord(store, kind, entityId);
    if (!record) throw notFound(`${kind.label} not found`);
    const refused = refusal(store, line, kind, record);
    if (refused) throw conflict(refused);
    return { line, kind, record, matchType };
  });
}

/**
 * Stores the link, sets its fields on the entry and announces both. A redo
 * passes the link it brings back, so the link keeps its id and batch.
 */
function makeLink(
  ctx: UserContext,
  { line, kind, record, matchType }: Confirmation,
  batchId: string,
  earlier?: ReconciliationLinkRecord,
): { link: ReconciliationLinkRecord; diff: Diff } {
  const { link, fields } = buildLink({
    line,
    entityType: kind.entityType,
    record,
    matchType,
    bankRef: earlier ? earlier.bankRef : bankRefOf(line, entryOf(kind.entityType, record)),
    batchId,
    createdBy: earlier ? earlier.createdBy : ctx.user.name,
    createdAt: earlier ? earlier.createdAt : ctx.now().toISOString(),
  });
  if (earlier) link.id = earlier.id;
  const diff = diffOf(record, fields);
  if (Object.keys(diff).length > 0) {
    Object.assign(record, fields);
    stamp(ctx, record, false);
    announce(ctx, kind, "update", record);
  }
  ctx.store.data.reconciliationLinks.push(link);
  ctx.dataChanged({ type: "ReconciliationLink", action: "create", data: wireLink(link) });
  return { link, diff };
}

export function confirmReconciliation(ctx: UserContext, matches: unknown) {
  const confirmations = readConfirmations(ctx.store, matches);
  const batchId = newBatchId();
  const confirmed = confirmations.map((confirmation) => {
    const { link, diff } = makeLink(ctx, confirmation, batchId);
    const { record, line, kind } = confirmation;
    const entry = logChange(ctx, kind, {
      action: RECONCILE,
      record,
      diff,
      snapshot: { entry: copy(record), statement: copy(line) },
      batchId,
    });
    entry.link = link;
    return wireLink(link);
  });
  ctx.store.changed();
  return { confirmed, batchId };
}

// ---- undo and redo of a confirmation ----------------------------------------

const CANNOT = { undo: "Cannot undo", redo: "Cannot redo" } as const;

function recordOf(ctx: UserContext, entry: AuditEntry, direction: Direction) {
  const kind = kindNamed(entry.entityType);
  const record = findRecord(ctx.store, kind, entry.entityId);
  if (!record) throw conflict(`${CANNOT[direction]}: the ${kind.label.toLowerCase()} no longer exists`);
  if (!entry.link) throw conflict(`${CANNOT[direction]}: the reconciliation was not recorded`);
  return { kind, record, link: entry.link };
}

function checkUndo(ctx: UserContext, entry: AuditEntry) {
  const { link } = recordOf(ctx, entry, "undo");
  if (!ctx.store.data.reconciliationLinks.some((l) => l.id === link.id)) {
    throw conflict("Cannot undo: the statement line is no longer linked to this entry");
  }
}

function checkRedo(ctx: UserContext, entry: AuditEntry): Confirmation {
  const { kind, record, link } = recordOf(ctx, entry, "redo");
  const line = ctx.store.data.statements.find((l) => l.id === link.statementId);
  if (!line) throw conflict("Cannot redo: the statement line no longer exists");
  const refused = refusal(ctx.store, line, kind, record);
  if (refused) throw conflict(`Cannot redo: ${refused.charAt(0).toLowerCase()}${refused.slice(1)}`);
  return { line, kind, record, matchType: link.matchType };
}

registerActionUndo(RECONCILE, {
  check(ctx, entry, direction) {
    if (direction === "undo") checkUndo(ctx, entry);
    else checkRedo(ctx, entry);
  },
  // The fields the link set: the match left their new values, its undo their earlier ones.
  footprint(ctx, entry, direction) {
    const { record, link } = recordOf(ctx, entry, direction);
    const left = Object.fromEntries(
      Object.entries(link.changes).map(([field, { before, after }]) => [field, direction === "undo" ? after : before]),
    );
    return { item: record, footprint: { left } };
  },
  apply(ctx, entry, direction) {
    if (direction === "redo") {
      const confirmation = checkRedo(ctx, entry);
      const { link, diff } = makeLink(ctx, confirmation, entry.link!.batchId, entry.link);
      entry.link = link;
      return { record: confirmation.record, diff };
    }
    const { kind, record, link } = recordOf(ctx, entry, "undo");
    const stored = ctx.store.data.reconciliationLinks.find((l) => l.id === link.id)!;
    const { revert } = unlinkPlan(ctx.store, stored);
    const diff = diffOf(record, revert);
    if (Object.keys(diff).length > 0) {
      Object.assign(record, revert);
      stamp(ctx, record, false);
      announce(ctx, kind, "update", record);
    }
    ctx.store.data.reconciliationLinks = ctx.store.data.reconciliationLinks.filter((l) => l.id !== stored.id);
    ctx.dataChanged({ type: "ReconciliationLink", action: "delete", statementId: stored.statementId });
    // The link as it stood, with what it had set, for a redo.
    entry.link = stored;
    return { record, diff };
  },
});

/** The entry record a link points at. */
export function recoEntry(store: Store, entityType: unknown, entityId: string): BankRecord {
  const kind = kindNamed(entityType);
  const record = findRecord(store, kind, entityId);
  if (!record) throw notFound(`${kind.label} not found`);
  return copy(record);
}
