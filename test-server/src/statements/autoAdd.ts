// Auto add: entries made from the statement lines of one side (debits for
// payments, credits for receipts) that have none yet. The preview sorts the
// year's lines into those to add, those kept out and those already linked;
// the confirm creates the chosen entries, each linked to its line, as one
// undo batch. The rules are listed in the README; the preview's are in
// `autoAddPreview.ts`.
import { randomUUID } from "node:crypto";
import { signedIn, type CommandTable, type UserContext } from "../context.ts";
import type { Params } from "../params.ts";
import { conflict, invalidParams, isPlainObject } from "../protocol.ts";
import { addRecord, newRecord } from "../records/commands.ts";
import { announce, newBatchId, registerActionUndo } from "../records/history.ts";
import {
  BANK_DEPOSIT as DEPOSIT_KIND,
  RECORD_KINDS,
  copy,
  findRecord,
  kindNamed,
  recordsOf,
  type RecordKind,
} from "../records/kinds.ts";
import type { AuditEntry, BankRecord, StatementLine, Store } from "../store.ts";
import { AUTO_ADDED, CASH, CREATES, existingEntry, previewAutoAdd, sideEntries, sideOf, type Side } from "./autoAddPreview.ts";
import { optionalYear, statementYear } from "./commands.ts";
import { BANK_DEPOSIT, BANK_PAYMENT, BANK_RECEIPT } from "./entries.ts";
import { lineAmount, normalCheque } from "./lines.ts";
import { buildLink, wireLink } from "./links.ts";

// ---- confirm ---------------------------------------------------------------

interface AddItem {
  statementId: string;
  bucket: string;
  favouredTo: string | null;
  ref: string | null;
  bankRef: string | null;
}

function optionalText(item: Record<string, unknown>, key: string, where: string): string | null {
  const value = item[key];
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") throw invalidParams(`${where}.${key} must be a text or null`);
  const text = value.replace(/\p{Cc}/gu, " ").trim();
  return text === "" ? null : text;
}

function readAdds(value: unknown): AddItem[] {
  if (!Array.isArray(value)) throw invalidParams("adds must be a list");
  return value.map((item: unknown, index) => {
    const where = `adds[${index}]`;
    if (!isPlainObject(item)) throw invalidParams(`${where} must be an object`);
    if (typeof item.statementId !== "string" || item.statementId === "") {
      throw invalidParams(`${where}.statementId must be a non-empty text`);
    }
    if (typeof item.bucket !== "string") throw invalidParams(`${where}.bucket must be a text`);
    return {
      statementId: item.statementId,
      bucket: item.bucket,
      favouredTo: optionalText(item, "favouredTo", where),
      ref: optionalText(item, "ref", where),
      bankRef: optionalText(item, "bankRef", where),
    };
  });
}

/** The fields of the entry a bucket creates for the line. */
function entryFields(line: StatementLine, entityType: string, paymentType: string | null, item: AddItem) {
  const amount = lineAmount(line);
  const cheque = line.chequeNo;
  if (entityType === BANK_DEPOSIT) {
    return {
      id: randomUUID(),
      date: line.valueDate,
      amount,
      description: item.favouredTo ?? line.description,
      salesCashDate: null,
    };
  }
  const common = {
    paymentType,
    chequeNo: cheque,
    chequeDate: cheque ? line.valueDate : null,
    ref: item.ref,
    amount,
    status: "COMPLETED",
    narration: line.description,
  };
  return entityType === BANK_PAYMENT
    ? { ...common, pvDate: line.date, favoredTo: item.favouredTo, description: line.description }
    : { ...common, depDate: line.date, favouredTo: item.favouredTo, party: item.favouredTo, bank: null };
}

interface PlannedAdd {
  line: StatementLine;
  item: AddItem;
  kind: RecordKind;
  paymentType: string | null;
}

/** A line the server could not bucket gets the payment type its description suggests. */
const manualPaymentType = (line: StatementLine) => (CASH.test(line.description) ? "CASH" : "TT");

/**
 * Checks every item before anything changes. Lines linked meanwhile, and lines
 * whose entry exists (also one made by an earlier item of the same request),
 * count as matched and get nothing.
 */
function planAdds(store: Store, items: AddItem[]): { planned: PlannedAdd[]; matched: number } {
  const lines = new Map(store.data.statements.map((line) => [line.id, line]));
  const linked = new Set(store.data.reconciliationLinks.map((link) => link.statementId));
  const entries = { [BANK_PAYMENT]: sideEntries(store, BANK_PAYMENT), [BANK_RECEIPT]: sideEntries(store, BANK_RECEIPT) };
  const seen = new Set<string>();
  const planned: PlannedAdd[] = [];
  let matched = 0;
  for (const item of items) {
    const line = lines.get(item.statementId);
    if (!line) throw invalidParams(`No statement line ${item.statementId}`);
    if (seen.has(line.id)) continue;
    seen.add(line.id);
    const side: Side = line.txnType === "Debit" ? BANK_PAYMENT : BANK_RECEIPT;
    const creates =
      item.bucket === "MANUAL" ? { entityType: side, paymentType: manualPaymentType(line) } : CREATES[item.bucket];
    const fits = creates && (side === BANK_PAYMENT ? creates.entityType === BANK_PAYMENT : creates.entityType !== BANK_PAYMENT);
    if (!fits) throw invalidParams(`Bucket ${item.bucket} does not create an entry for statement line ${line.id}`);
    if (linked.has(line.id) || existingEntry(line, entries[side])) {
      matched += 1;
      continue;
    }
    const kind = RECORD_KINDS.find((k) => k.entityType === creates.entityType)!;
    planned.push({ line, item, kind, paymentType: creates.paymentType });
    const cheque = kind === DEPOSIT_KIND ? null : line.chequeNo;
    entries[side].add({
      entityType: kind.entityType,
      id: line.id,
      slNo: null,
      date: line.valueDate,
      party: null,
      ref: null,
      chequeNo: cheque,
      amount: lineAmount(line),
      reconciled: true,
    });
  }
  return { planned, matched };
}

function confirmAutoAdd(p: Params, ctx: UserContext) {
  const items = readAdds(p.raw.adds);
  const ignore = p.raw.ignoredStatementIds === undefined ? [] : p.ids("ignoredStatementIds");
  const unignore = p.raw.unignoredStatementIds === undefined ? [] : p.ids("unignoredStatementIds");
  const { planned, matched } = planAdds(ctx.store, items);

  const data = ctx.store.data;
  const ignored = new Set(data.autoAddIgnored);
  for (const id of ignore) ignored.add(id);
  for (const id of [...unignore, ...planned.map((add) => add.line.id)]) ignored.delete(id);
  data.autoAddIgnored = [...ignored];

  const batchId = newBatchId();
  const now = ctx.now().toISOString();
  const added: BankRecord[] = [];
  for (const { line, item, kind, paymentType } of planned) {
    const record = newRecord(ctx, kind, entryFields(line, kind.entityType, paymentType, item), statementYear(line));
    const cheque = kind !== DEPOSIT_KIND && normalCheque(line.chequeNo) !== "";
    const { link, fields } = buildLink({
      line,
      entityType: kind.entityType,
      record,
      matchType: cheque ? "AUTO_CHEQUE" : "MANUAL",
      bankRef: item.bankRef,
      batchId,
      createdBy: ctx.user.name,
      createdAt: now,
    });
    // The entry is born reconciled; the link keeps what it set, as any link does.
    Object.assign(record, fields);
    added.push(addRecord(ctx, kind, record, batchId, { link: copy(link), undoAs: AUTO_ADDED }));
    data.reconciliationLinks.push(link);
    ctx.dataChanged({ type: "ReconciliationLink", action: "create", data: wireLink(link) });
  }
  ctx.store.changed();
  return { added, matched, batchId };
}

// ---- undo and redo of an add ---------------------------------------------------

function createdOf(ctx: UserContext, entry: AuditEntry) {
  const kind = kindNamed(entry.entityType);
  return { kind, record: findRecord(ctx.store, kind, entry.entityId), link: entry.link };
}

function checkRedo(ctx: UserContext, entry: AuditEntry) {
  const { kind, record, link } = createdOf(ctx, entry);
  if (record) throw conflict(`Cannot redo: the ${kind.label.toLowerCase()} exists again`);
  const data = ctx.store.data;
  if (link && !data.statements.some((line) => line.id === link.statementId)) {
    throw conflict("Cannot redo: the statement line no longer exists");
  }
  if (link && data.reconciliationLinks.some((l) => l.statementId === link.statementId)) {
    throw conflict("Cannot redo: the statement line is already reconciled");
  }
}

registerActionUndo(AUTO_ADDED, {
  check(ctx, entry, direction) {
    if (direction === "redo") return checkRedo(ctx, entry);
    const { kind, record } = createdOf(ctx, entry);
    if (!record) throw conflict(`Cannot undo: the ${kind.label.toLowerCase()} no longer exists`);
  },
  apply(ctx, entry, direction) {
    const { kind, record, link } = createdOf(ctx, entry);
    const data = ctx.store.data;
    const records = recordsOf(ctx.store, kind);
    if (direction === "undo") {
      // The line may have been unlinked meanwhile (its statement file deleted): then only the entry goes.
      const stored = data.reconciliationLinks.find((l) => l.statementId === link?.statementId && l.entityId === entry.entityId);
      if (stored) {
        data.reconciliationLinks = data.reconciliationLinks.filter((l) => l !== stored);
        ctx.dataChanged({ type: "ReconciliationLink", action: "delete", statementId: stored.statementId });
      }
      records.splice(records.indexOf(record!), 1);
      announce(ctx, kind, "delete", record!);
      return { record: record!, diff: null };
    }
    const back = copy(entry.snapshot as BankRecord);
    records.push(back);
    announce(ctx, kind, "create", back);
    if (link) {
      data.reconciliationLinks.push(copy(link));
      ctx.dataChanged({ type: "ReconciliationLink", action: "create", data: wireLink(link) });
    }
    return { record: back, diff: null };
  },
});

export const autoAddCommands: CommandTable = {
  preview_auto_add: signedIn((p, ctx) => previewAutoAdd(ctx.store, sideOf(p.raw.entityType), optionalYear(p))),
  confirm_auto_add: signedIn(confirmAutoAdd),
};
