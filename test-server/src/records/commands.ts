// Commands of the bank records: list, create, update, delete, serial numbers,
// uniqueness, delete rights, and the history with undo and redo.
import { randomUUID } from "node:crypto";
import { signedIn, type CommandTable, type UserContext } from "../context.ts";
import type { Params } from "../params.ts";
import { CommandError, ErrorCode, conflict, invalidParams, notFound } from "../protocol.ts";
import type { AuditEntry, BankRecord, UserRecord } from "../store.ts";
import {
  RECORD_KINDS,
  copy,
  findRecord,
  isValueFree,
  kindNamed,
  nextSerial,
  readClientId,
  readFields,
  readYear,
  recordsOf,
  type RecordKind,
} from "./kinds.ts";
import {
  announce,
  diffOf,
  logChange,
  newBatchId,
  redoLast,
  redoRecord,
  stamp,
  undoBatch,
  undoLast,
  undoRecord,
  wireEntry,
} from "./history.ts";

/** Administrators may delete anything; a user needs `canDelete` in a permission for the table. */
export function canDelete(user: UserRecord, tableId: string): boolean {
  if (user.role === "ADMIN") return true;
  return user.permissions.some((p) => p.tableId === tableId && p.canDelete);
}

function refuseWithoutDeleteRight(ctx: UserContext, kind: RecordKind): void {
  if (!canDelete(ctx.user, kind.tableId)) {
    throw new CommandError(ErrorCode.FORBIDDEN, `You may not delete ${kind.label.toLowerCase()}s`);
  }
}

/** Refuses values that another record of the year already holds, in the words of a database constraint. */
function refuseTaken(ctx: UserContext, kind: RecordKind, record: Record<string, unknown>, year: number, id: string | null) {
  for (const field of kind.uniqueFields) {
    if (!isValueFree(ctx.store, kind, field, record[field], year, id)) {
      throw conflict(`UNIQUE constraint failed: ${kind.plural}.${field}`);
    }
  }
}

export function requireRecord(ctx: UserContext, kind: RecordKind, id: string): BankRecord {
  const record = findRecord(ctx.store, kind, id);
  if (!record) throw notFound(`${kind.label} not found`);
  return record;
}

/**
 * Changes some fields of a record, with its history entry (given the extra
 * members, such as the undo that takes it back) and `DATA_CHANGED`; unchanged
 * fields change nothing.
 */
export function changeRecord(
  ctx: UserContext,
  kind: RecordKind,
  record: BankRecord,
  changes: Record<string, unknown>,
  action = "UPDATE",
  batchId = newBatchId(),
  audit: Pick<AuditEntry, "undoAs" | "replacement"> = {},
): BankRecord {
  const diff = diffOf(record, changes);
  if (Object.keys(diff).length === 0) return copy(record);
  const before = copy(record);
  const year = typeof changes.year === "number" ? changes.year : record.year;
  refuseTaken(ctx, kind, { ...record, ...changes }, year, record.id);
  Object.assign(record, changes);
  stamp(ctx, record, false);
  Object.assign(logChange(ctx, kind, { action, record, diff, snapshot: before, batchId }), audit);
  announce(ctx, kind, "update", record);
  return copy(record);
}

/**
 * A new record of the year from a create request's fields, with its id, serial
 * number and stamps, checked against the year's unique values but not stored yet.
 */
export function newRecord(ctx: UserContext, kind: RecordKind, request: Record<string, unknown>, year: number): BankRecord {
  const fields = readFields(kind, request);
  const id = kind.clientMadeId ? readClientId(request.id) : randomUUID();
  // A repeated create of a client-made id is refused whole; it never makes a second record.
  const taken = recordsOf(ctx.store, kind).some((r) => r.id.toLowerCase() === id.toLowerCase());
  if (kind.clientMadeId && taken) throw conflict(`UNIQUE constraint failed: ${kind.plural}.id`);
  const record: BankRecord = { id, year, documents: [], ...fields };
  if (record.slNo === null || record.slNo === undefined) record.slNo = String(nextSerial(ctx.store, kind, year));
  refuseTaken(ctx, kind, record, year, null);
  stamp(ctx, record, true);
  return record;
}

/**
 * Stores a new record with its history entry (in the given batch, with the
 * given extra members) and tells every client.
 */
export function addRecord(
  ctx: UserContext,
  kind: RecordKind,
  record: BankRecord,
  batchId = newBatchId(),
  audit: Pick<AuditEntry, "link" | "undoAs"> = {},
): BankRecord {
  recordsOf(ctx.store, kind).push(record);
  Object.assign(logChange(ctx, kind, { action: "CREATE", record, snapshot: record, batchId }), audit);
  announce(ctx, kind, "create", record);
  return copy(record);
}

function create(kind: RecordKind, params: Params, ctx: UserContext): BankRecord {
  const request = params.obj("request");
  return addRecord(ctx, kind, newRecord(ctx, kind, request, readYear(request.year)));
}

function update(kind: RecordKind, params: Params, ctx: UserContext): BankRecord {
  const record = requireRecord(ctx, kind, params.id("id"));
  const request = params.obj("request");
  const changes = readFields(kind, request);
  if (request.year !== undefined) changes.year = readYear(request.year);
  return changeRecord(ctx, kind, record, changes);
}

function remove(ctx: UserContext, kind: RecordKind, record: BankRecord, batchId: string): void {
  const records = recordsOf(ctx.store, kind);
  records.splice(records.indexOf(record), 1);
  logChange(ctx, kind, { action: "DELETE", record, snapshot: record, batchId });
}

function kindCommands(kind: RecordKind): CommandTable {
  return {
    // A year can hold thousands of records: each is copied one level deep,
    // which is a whole copy as the store changes a record only by replacing
    // its fields (documents included), never a field's value in place.
    [`get_${kind.plural}`]: signedIn((p, ctx) => {
      const year = readYear(p.raw.year);
      return recordsOf(ctx.store, kind)
        .filter((r) => r.year === year)
        .map((r) => ({ ...r }));
    }),

    [`create_${kind.single}`]: signedIn((p, ctx) => create(kind, p, ctx)),

    [`update_${kind.single}`]: signedIn((p, ctx) => update(kind, p, ctx)),

    [`delete_${kind.single}`]: signedIn((p, ctx) => {
      refuseWithoutDeleteRight(ctx, kind);
      const record = requireRecord(ctx, kind, p.id("id"));
      remove(ctx, kind, record, newBatchId());
      announce(ctx, kind, "delete", record);
      return null;
    }),

    [`delete_${kind.plural}_batch`]: signedIn((p, ctx) => {
      const ids = p.ids("ids");
      refuseWithoutDeleteRight(ctx, kind);
      // Records already gone (deleted meanwhile by another client) are skipped.
      const records = [...new Set(ids)].flatMap((id) => findRecord(ctx.store, kind, id) ?? []);
      const batchId = newBatchId();
      for (const record of records) remove(ctx, kind, record, batchId);
      if (records.length > 0) {
        ctx.dataChanged({ type: kind.recordType, action: "batch_delete", ids: records.map((r) => r.id) });
      }
      return { deleted: records.length };
    }),
  };
}

const UNIQUE_CHECK_FIELDS = new Set(["pvNo", "chequeNo"]);

/** The entity type a history command names: a record kind, or the statement lines an import logs. */
function historyEntityType(name: unknown): string {
  return name === "BANK_STATEMENT" || name === "BankStatement" ? "BANK_STATEMENT" : kindNamed(name).entityType;
}

export const recordCommands: CommandTable = {
  ...Object.assign({}, ...RECORD_KINDS.map(kindCommands)),

  get_next_slno: signedIn((p, ctx) => nextSerial(ctx.store, kindNamed(p.raw.entityType), readYear(p.raw.year))),

  check_unique_value: signedIn((p, ctx) => {
    const kind = kindNamed(p.raw.entityType);
    const field = p.str("field");
    if (!UNIQUE_CHECK_FIELDS.has(field) || !kind.uniqueFields.includes(field)) {
      throw invalidParams(`${field} is not a unique field of ${kind.entityType}`);
    }
    const value = p.raw.value;
    if (value !== null && value !== undefined && typeof value !== "string" && typeof value !== "number") {
      throw invalidParams("value must be a text");
    }
    return isValueFree(ctx.store, kind, field, value, readYear(p.raw.year), p.optStr("excludeId"));
  }),

  can_user_delete_record: signedIn((p, ctx) => canDelete(ctx.user, p.str("tableId"))),

  get_recent_activities: signedIn((p, ctx) => {
    const year = p.raw.year === undefined || p.raw.year === null ? null : readYear(p.raw.year);
    const limit = Math.min(Math.max(p.optInt("limit", 30), 1), 500);
    const offset = Math.max(p.optInt("offset", 0), 0);
    const filter = p.optStr("entityType");
    const entityType = filter === null ? null : (RECORD_KINDS.find((k) => k.recordType === filter)?.entityType ?? filter);
    const matching = ctx.store.data.audit
      .filter((e) => (year === null || e.year === year) && (entityType === null || e.entityType === entityType))
      .reverse();
    return { logs: matching.slice(offset, offset + limit).map(wireEntry), total: matching.length };
  }),

  get_audit_logs: signedIn((p, ctx) => {
    const entityType = kindNamed(p.raw.entityType).entityType;
    const entityId = p.id("entityId");
    return ctx.store.data.audit
      .filter((e) => e.entityType === entityType && e.entityId === entityId)
      .reverse()
      .map(wireEntry);
  }),

  // `userId` is not read: a user undoes and redoes only their own changes.
  undo_last_action: signedIn((_p, ctx) => undoLast(ctx)),
  redo_last_action: signedIn((_p, ctx) => redoLast(ctx)),

  undo_action: signedIn((p, ctx) => undoRecord(ctx, historyEntityType(p.raw.entityType), p.id("entityId"))),
  redo_action: signedIn((p, ctx) => redoRecord(ctx, historyEntityType(p.raw.entityType), p.id("entityId"))),
  undo_batch: signedIn((p, ctx) => undoBatch(ctx, p.id("batchId"), "undo")),
  redo_batch: signedIn((p, ctx) => undoBatch(ctx, p.id("batchId"), "redo")),
};
