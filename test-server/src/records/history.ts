// The audit history of the bank records, with undo and redo.
import { randomUUID } from "node:crypto";
import type { UserContext } from "../context.ts";
import { CommandError, ErrorCode, conflict } from "../protocol.ts";
import type { AuditEntry, BankRecord } from "../store.ts";
import {
  RECORD_KINDS,
  copy,
  documentList,
  findRecord,
  isValueFree,
  kindNamed,
  recordsOf,
  type DocumentRef,
  type RecordKind,
} from "./kinds.ts";

export type Diff = Record<string, { old: unknown; new: unknown }>;

/** Actions a user can take back; further ones register their own undo below. */
const UNDOABLE = new Set(["CREATE", "UPDATE", "DELETE", "DOCUMENT_ADD"]);

/** Compares field values as their JSON (documents are lists of objects). */
export const sameValue = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/** The fields of `changes` whose value differs from the record's. */
export function diffOf(record: Record<string, unknown>, changes: Record<string, unknown>): Diff {
  const diff: Diff = {};
  for (const [key, value] of Object.entries(changes)) {
    if (!sameValue(record[key], value)) diff[key] = { old: record[key] ?? null, new: value ?? null };
  }
  return diff;
}

export function newBatchId(): string {
  return randomUUID();
}

/** An entry as the clients read it. */
export function wireEntry(entry: AuditEntry) {
  const { id, entityType, entityId, action, diff, snapshot, changedBy, createdAt, isUndone, batchId } = entry;
  return { id, entityType, entityId, action, diff, snapshot, changedBy, createdAt, isUndone, batchId };
}

/** What the history knows of a changed item: a bank record, or another kept item such as a statement line. */
export interface HistoryItem {
  id: string;
  /** The working year the activity panel lists the change under. */
  year?: number | null;
}

/** Adds an entry to the history. A new change (not an undo or redo) ends what the user could redo. */
export function logChange(
  ctx: UserContext,
  kind: Pick<RecordKind, "entityType">,
  change: { action: string; record: HistoryItem; diff?: Diff | null; snapshot: Record<string, unknown>; batchId: string },
): AuditEntry {
  const { data } = ctx.store;
  data.auditSeq += 1;
  const entry: AuditEntry = {
    id: randomUUID(),
    seq: data.auditSeq,
    entityType: kind.entityType,
    entityId: change.record.id,
    action: change.action,
    diff: change.diff && Object.keys(change.diff).length > 0 ? JSON.stringify(change.diff) : null,
    snapshot: copy(change.snapshot),
    changedBy: ctx.user.name,
    userId: ctx.user.id,
    createdAt: ctx.now().toISOString(),
    isUndone: false,
    batchId: change.batchId,
    year: change.record.year ?? null,
  };
  data.audit.push(entry);
  if (change.action !== "UNDO" && change.action !== "REDO") delete data.redoStacks[ctx.user.id];
  ctx.store.changed();
  return entry;
}

/** Sets the record's server-kept stamps for a change by the context's user. */
export function stamp(ctx: UserContext, record: Record<string, unknown>, created: boolean): void {
  const now = ctx.now().toISOString();
  if (created) {
    record.createdBy = ctx.user.name;
    record.createdAt = now;
  }
  record.updatedBy = ctx.user.name;
  record.updatedAt = now;
}

/** Tells every client about a change of one record. */
export function announce(ctx: UserContext, kind: RecordKind, action: "create" | "update" | "delete", record: BankRecord) {
  ctx.dataChanged(
    action === "delete"
      ? { type: kind.recordType, action, id: record.id }
      : { type: kind.recordType, action, id: record.id, data: copy(record) },
  );
}

// ---- undo and redo -------------------------------------------------------

/**
 * The fields an undo or redo gives the record. Most changes put back the
 * recorded old or new values; an attachment takes away, or brings back, only
 * the documents it added, so documents attached or removed since stay as they are.
 */
function targetOf(entry: AuditEntry, record: BankRecord, recorded: Diff, direction: Direction): Record<string, unknown> {
  if (entry.action === "DOCUMENT_ADD" && recorded.documents) {
    const before = new Set(documentList(recorded.documents.old).map((d) => d.path));
    const added = documentList(recorded.documents.new).filter((d) => !before.has(d.path));
    const current = documentList(record.documents);
    const addedPaths = new Set(added.map((d) => d.path));
    const currentPaths = new Set(current.map((d) => d.path));
    return {
      documents:
        direction === "undo"
          ? current.filter((d) => !addedPaths.has(d.path))
          : [...current, ...added.filter((d) => !currentPaths.has(d.path))],
    };
  }
  return Object.fromEntries(
    Object.entries(recorded).map(([field, change]) => [field, direction === "undo" ? change.old : change.new]),
  );
}

export type Direction = "undo" | "redo";

/**
 * What taking an entry back writes over: per field it writes, the value the
 * entry (or its undo) left there. A field is read off the item as it stands
 * by `read` (its own value unless the action writes only part of it).
 */
export interface Footprint {
  left: Record<string, unknown>;
  read?: (item: Record<string, unknown>, field: string) => unknown;
}

/** The item taking an entry back writes to, as it stands, and what it writes over there. */
interface Reach {
  item: Record<string, unknown>;
  footprint: Footprint;
}

/**
 * Undo and redo of an action whose effect reaches past the record's own
 * fields (a reconciliation link): the module owning that effect registers it.
 */
export interface ActionUndo {
  /** Throws a conflict when what the entry acts on is gone or taken (the record, a line, a link); nothing is changed yet. */
  check(ctx: UserContext, entry: AuditEntry, direction: Direction): void;
  /**
   * The item the entry acts on, as it stands, and what taking it back writes
   * over; none when it brings the item back, or writes nothing of it. Without
   * it, the entry counts as the change of its bank record its action names.
   */
  footprint?(ctx: UserContext, entry: AuditEntry, direction: Direction): Reach | null;
  /** Performs it, announcing what changed; gives the item as it is afterwards and its changed fields. */
  apply(ctx: UserContext, entry: AuditEntry, direction: Direction): { record: HistoryItem; diff: Diff | null };
  /**
   * Runs once after every entry of this action in one undo or redo has been
   * applied, for what belongs to them together (one announcement of many items).
   */
  settle?(ctx: UserContext, entries: AuditEntry[], direction: Direction): void;
}

const actionUndos = new Map<string, ActionUndo>();

export function registerActionUndo(action: string, undo: ActionUndo): void {
  actionUndos.set(action, undo);
}

const canTakeBack = (action: string) => UNDOABLE.has(action) || actionUndos.has(action);

interface Step {
  entry: AuditEntry;
  /** The record kind; none for an entry a registered undo takes back. */
  kind: RecordKind | null;
  /**
   * What happens to the record: it comes back, goes away, gets the diff's old
   * or new values, or what the action's registered undo does.
   */
  effect: "insert" | "remove" | "assign" | "registered";
  /** Fields a later change set to another value than the one this entry (or its undo) left. */
  changedSince: string[];
  /** Unique fields of a record that comes back whose values another record took since. */
  takenSince: string[];
}

const registeredAs = (entry: AuditEntry) => entry.undoAs ?? entry.action;

const recordedDiff = (entry: AuditEntry): Diff => (entry.diff ? JSON.parse(entry.diff) : {});

/** Whether taking the entry back takes its record away: the undo of a create, the redo of a delete. */
const takesAway = (entry: AuditEntry, direction: Direction) =>
  direction === "undo" ? entry.action === "CREATE" : entry.action === "DELETE";

/** Whether taking the entry back brings its record back: the redo of a create, the undo of a delete. */
const bringsBack = (entry: AuditEntry, direction: Direction) =>
  direction === "undo" ? entry.action === "DELETE" : entry.action === "CREATE";

const byPath = (documents: DocumentRef[]) => [...documents].sort((a, b) => a.path.localeCompare(b.path));

/**
 * A footprint on the documents of the given paths alone, which an attachment
 * or a replacement touches: `left` those of them the record held after it.
 */
export function documentsFootprint(paths: string[], left: DocumentRef[]): Footprint {
  const touched = new Set(paths);
  return {
    left: { documents: byPath(left) },
    read: (item, field) =>
      field === "documents" ? byPath(documentList(item.documents).filter((d) => touched.has(d.path))) : item[field],
  };
}

/**
 * What a change of a bank record left on it. A change left its new values,
 * or its old ones once undone. A create left the whole record as created, and
 * a delete, once undone, the whole record as it was deleted (its server-kept
 * stamps aside: an edit taken back since leaves them changed). An attachment
 * touches only the documents it added: it left them attached, or, once
 * undone, not attached.
 */
function recordFootprint(entry: AuditEntry, kind: RecordKind, direction: Direction): Footprint {
  if (takesAway(entry, direction)) {
    const snapshot = entry.snapshot ?? {};
    return { left: Object.fromEntries(["year", ...Object.keys(kind.fields)].map((field) => [field, snapshot[field]])) };
  }
  const recorded = recordedDiff(entry);
  if (entry.action === "DOCUMENT_ADD" && recorded.documents) {
    const before = new Set(documentList(recorded.documents.old).map((d) => d.path));
    const added = documentList(recorded.documents.new).filter((d) => !before.has(d.path));
    if (direction === "redo") return documentsFootprint(added.map((d) => d.path), []);
    // The undo takes away those of its files still attached; one removed since is left as it is.
    const attached = (item: Record<string, unknown>) =>
      added.map((d) => documentList(item.documents).find((held) => held.path === d.path) ?? d);
    return { left: { documents: added }, read: (item, field) => (field === "documents" ? attached(item) : item[field]) };
  }
  return {
    left: Object.fromEntries(
      Object.entries(recorded).map(([field, change]) => [field, direction === "undo" ? change.new : change.old]),
    ),
  };
}

/**
 * The one check of every undo and redo: the fields whose value is no longer
 * the one the entry left. Writing the other value back, or taking the item
 * away, would undo a later change.
 */
function changedSince(item: Record<string, unknown>, { left, read }: Footprint): string[] {
  return Object.entries(left)
    .filter(([field, value]) => !sameValue(read ? read(item, field) : item[field], value))
    .map(([field]) => field);
}

/** The unique fields of a record coming back whose values another record of its year holds now. */
function takenSince(ctx: UserContext, kind: RecordKind, record: BankRecord): string[] {
  return kind.uniqueFields.filter((field) => !isValueFree(ctx.store, kind, field, record[field], record.year, record.id));
}

/** A field as the history shows its name: "ref" → "Ref", "chequeNo" → "Cheque No". */
function fieldName(field: string): string {
  const spaced = field.replace(/([A-Z])/g, " $1").trim();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

/**
 * Plans taking back one entry. `pending` holds, per record, the fields that
 * the steps planned before this one will have set, so that several changes of
 * one record in one operation are checked against each other's results.
 */
function planStep(
  ctx: UserContext,
  entry: AuditEntry,
  direction: Direction,
  pending: Map<string, Record<string, unknown>>,
): Step {
  const key = `${entry.entityType}:${entry.entityId}`;
  const registered = actionUndos.get(registeredAs(entry));
  // The bank record the entry changed; none for another kept item (a statement line).
  const kind = RECORD_KINDS.find((k) => k.entityType === entry.entityType) ?? null;
  const record = kind ? findRecord(ctx.store, kind, entry.entityId) : undefined;
  let effect: Step["effect"];
  if (registered) {
    registered.check(ctx, entry, direction);
    effect = "registered";
  } else {
    const label = kindNamed(entry.entityType).label.toLowerCase();
    if (entry.action === "CREATE") effect = direction === "undo" ? "remove" : "insert";
    else if (entry.action === "DELETE") effect = direction === "undo" ? "insert" : "remove";
    else effect = "assign";
    if (effect === "insert" && record) throw conflict(`Cannot ${direction}: the ${label} exists again`);
    if (effect !== "insert" && !record) throw conflict(`Cannot ${direction}: the ${label} no longer exists`);
  }
  const planned = record ? ({ ...record, ...pending.get(key) } as BankRecord) : undefined;
  // What taking it back writes over: as its registered undo tells, else as the change of its bank record.
  let reach: Reach | null = null;
  if (registered?.footprint) reach = registered.footprint(ctx, entry, direction);
  else if (planned && kind) reach = { item: planned, footprint: recordFootprint(entry, kind, direction) };
  if (effect === "assign") {
    pending.set(key, { ...pending.get(key), ...targetOf(entry, planned!, recordedDiff(entry), direction) });
  }
  return {
    entry,
    kind: registered ? null : kind,
    effect,
    changedSince: reach ? changedSince(reach.item, reach.footprint) : [],
    takenSince: kind && !record && bringsBack(entry, direction) ? takenSince(ctx, kind, entry.snapshot as BankRecord) : [],
  };
}

/** "Ref", "Ref, Description" with the verb that goes with one or more. */
function named(fields: string[]): string {
  const names = [...new Set(fields.map(fieldName))];
  return `${names.join(", ")} ${names.length === 1 ? "was" : "were"}`;
}

/**
 * Plans taking back the entries in the given order; refuses, changing nothing,
 * when a field of any of them was changed since, naming every such field, or
 * when a record it brings back holds a unique value another record took since.
 */
function planSteps(ctx: UserContext, ordered: AuditEntry[], direction: Direction): Step[] {
  const pending = new Map<string, Record<string, unknown>>();
  const steps = ordered.map((entry) => planStep(ctx, entry, direction, pending));
  const changed = steps.flatMap((step) => step.changedSince);
  if (changed.length > 0) throw conflict(`Cannot ${direction}: ${named(changed)} changed since`);
  const taken = steps.flatMap((step) => step.takenSince);
  if (taken.length > 0) throw conflict(`Cannot ${direction}: ${named(taken)} taken since by another record`);
  return steps;
}

function applyStep(ctx: UserContext, step: Step, direction: Direction, batchId: string): void {
  const { entry, effect } = step;
  if (effect === "registered") {
    const { record, diff } = actionUndos.get(registeredAs(entry))!.apply(ctx, entry, direction);
    logTakenBack(ctx, entry, direction, batchId, { record, diff, snapshot: { ...record } });
    return;
  }
  const kind = step.kind!;
  const records = recordsOf(ctx.store, kind);
  let record: BankRecord;
  let diff: Diff | null = null;
  if (effect === "insert") {
    record = copy(entry.snapshot as BankRecord);
    records.push(record);
    announce(ctx, kind, "create", record);
  } else if (effect === "remove") {
    const index = records.findIndex((r) => r.id === entry.entityId);
    [record] = records.splice(index, 1);
    announce(ctx, kind, "delete", record);
  } else {
    record = findRecord(ctx.store, kind, entry.entityId)!;
    const target = targetOf(entry, record, recordedDiff(entry), direction);
    diff = diffOf(record, target);
    Object.assign(record, target);
    stamp(ctx, record, false);
    announce(ctx, kind, "update", record);
  }
  logTakenBack(ctx, entry, direction, batchId, { record, diff, snapshot: record });
}

/** Logs the undo or redo of `entry` and marks the entry undone or not. */
function logTakenBack(
  ctx: UserContext,
  entry: AuditEntry,
  direction: Direction,
  batchId: string,
  change: { record: HistoryItem; diff: Diff | null; snapshot: Record<string, unknown> },
): void {
  const logged = logChange(
    ctx,
    { entityType: entry.entityType },
    {
      action: direction === "undo" ? "UNDO" : "REDO",
      ...change,
      record: { id: change.record.id, year: change.record.year ?? entry.year },
      batchId,
    },
  );
  entry.isUndone = direction === "undo";
  if (direction === "undo") entry.undoneBySeq = logged.seq;
  else delete entry.undoneBySeq;
}

export interface UndoResult {
  entityType: string;
  action: string;
  batched: boolean;
  undone: number;
}

/** Undoes or redoes the entries as one operation: all of them, or none when one cannot be. */
function run(ctx: UserContext, entries: AuditEntry[], direction: Direction): UndoResult {
  const ordered = [...entries].sort((a, b) => (direction === "undo" ? b.seq - a.seq : a.seq - b.seq));
  const steps = planSteps(ctx, ordered, direction);
  const batchId = newBatchId();
  for (const step of steps) applyStep(ctx, step, direction, batchId);
  const registered = new Map<string, AuditEntry[]>();
  for (const { entry, effect } of steps) {
    if (effect === "registered") registered.set(registeredAs(entry), [...(registered.get(registeredAs(entry)) ?? []), entry]);
  }
  for (const [action, taken] of registered) actionUndos.get(action)!.settle?.(ctx, taken, direction);
  const stacks = ctx.store.data.redoStacks;
  const ids = entries.map((e) => e.id);
  if (direction === "undo") {
    (stacks[ctx.user.id] ??= []).push(ids);
  } else if (stacks[ctx.user.id]) {
    stacks[ctx.user.id] = stacks[ctx.user.id].filter((group) => !group.some((id) => ids.includes(id)));
  }
  ctx.store.changed();
  return { entityType: ordered[0].entityType, action: ordered[0].action, batched: entries.length > 1, undone: entries.length };
}

const undoable = (e: AuditEntry) => canTakeBack(e.action) && !e.ended && !e.isUndone;
const redoable = (e: AuditEntry) => canTakeBack(e.action) && !e.ended && e.isUndone;

/** The latest change the user made that is not undone, with the rest of its operation. */
export function undoLast(ctx: UserContext): UndoResult {
  const { audit } = ctx.store.data;
  const last = audit.findLast((e) => e.userId === ctx.user.id && undoable(e));
  if (!last) throw new CommandError(ErrorCode.CONFLICT, "Nothing to undo");
  return run(ctx, audit.filter((e) => e.batchId === last.batchId && undoable(e)), "undo");
}

/** The operation the user undid last, when nothing new was done since. */
export function redoLast(ctx: UserContext): UndoResult {
  const stack = ctx.store.data.redoStacks[ctx.user.id] ?? [];
  while (stack.length > 0) {
    const ids = stack[stack.length - 1];
    const entries = ctx.store.data.audit.filter((e) => ids.includes(e.id) && redoable(e));
    if (entries.length > 0) return run(ctx, entries, "redo");
    stack.pop(); // redone meanwhile through the history or the activity panel
  }
  throw new CommandError(ErrorCode.CONFLICT, "Nothing to redo");
}

/** The latest change of one record that is not undone, whoever made it. */
export function undoRecord(ctx: UserContext, entityType: string, entityId: string): UndoResult {
  const entry = ctx.store.data.audit.findLast((e) => e.entityType === entityType && e.entityId === entityId && undoable(e));
  if (!entry) throw new CommandError(ErrorCode.CONFLICT, "Nothing to undo for this record");
  return run(ctx, [entry], "undo");
}

/** The change of one record that was undone last. */
export function redoRecord(ctx: UserContext, entityType: string, entityId: string): UndoResult {
  const candidates = ctx.store.data.audit.filter(
    (e) => e.entityType === entityType && e.entityId === entityId && redoable(e),
  );
  if (candidates.length === 0) throw new CommandError(ErrorCode.CONFLICT, "Nothing to redo for this record");
  const entry = candidates.reduce((a, b) => ((b.undoneBySeq ?? 0) > (a.undoneBySeq ?? 0) ? b : a));
  return run(ctx, [entry], "redo");
}

export function undoBatch(ctx: UserContext, batchId: string, direction: Direction): UndoResult {
  const entries = ctx.store.data.audit.filter(
    (e) => e.batchId === batchId && (direction === "undo" ? undoable(e) : redoable(e)),
  );
  if (entries.length === 0) {
    throw new CommandError(ErrorCode.CONFLICT, direction === "undo" ? "Nothing to undo in this batch" : "Nothing to redo in this batch");
  }
  return run(ctx, entries, direction);
}
