// Pure rules of the activity panel: keys and merging of entries, batch
// groups, the labels, colours and times of the cards.

import { format as formatDate, isValid, parseISO } from "date-fns";
import { entityTypeOfRecordType } from "@/lib/domainConstants";
import type { AuditLogEntry } from "@/lib/types";

export const LIVE_UPDATE_DELAY_MS = 800;

/** The filter values of the panel, "" for every kind. */
export const ACTIVITY_FILTERS: readonly { value: string; label: string }[] = [
  { value: "", label: "All Activity" },
  { value: "BANK_PAYMENT", label: "Bank Payments" },
  { value: "BANK_RECEIPT", label: "Bank Receipts" },
  { value: "BANK_DEPOSIT", label: "Daily Deposits" },
  { value: "BANK_STATEMENT", label: "Statement Lines" },
];

function seconds(createdAt: unknown): number {
  const date = typeof createdAt === "string" ? parseISO(createdAt) : null;
  return date && isValid(date) ? Math.floor(date.getTime() / 1000) : NaN;
}

/** "entityType:entityId:action:s" with s the whole seconds of `createdAt`. */
export function activityEntryKey(entry: Pick<AuditLogEntry, "entityType" | "entityId" | "action" | "createdAt">): string {
  return `${entry.entityType}:${entry.entityId}:${entry.action}:${seconds(entry.createdAt)}`;
}

const hasId = (entry: AuditLogEntry) => typeof entry.id === "string" && entry.id !== "";

/**
 * Whether `entry` is already among `list`: by its id when it has one, else
 * by its time-and-record key. Two distinct entries of one second are both kept.
 */
function presentIn(list: readonly AuditLogEntry[]): (entry: AuditLogEntry) => boolean {
  const ids = new Set(list.filter(hasId).map((entry) => entry.id));
  const keys = new Set(list.filter((entry) => !hasId(entry)).map(activityEntryKey));
  return (entry) => (hasId(entry) ? ids.has(entry.id) : keys.has(activityEntryKey(entry)));
}

/** A live update: the fetched entries not yet shown go in front, in the server's order. */
export function mergeLiveEntries(list: readonly AuditLogEntry[], fetched: readonly AuditLogEntry[]): AuditLogEntry[] {
  const present = presentIn(list);
  const fresh = fetched.filter((entry) => !present(entry));
  return fresh.length === 0 ? [...list] : [...fresh, ...list];
}

/** A further page: its entries not yet shown go at the end. */
export function appendPage(list: readonly AuditLogEntry[], fetched: readonly AuditLogEntry[]): AuditLogEntry[] {
  const present = presentIn(list);
  return [...list, ...fetched.filter((entry) => !present(entry))];
}

/** Ids of the merged list that are neither in the previous list nor seen since the last reload. */
export function newEntryIds(
  merged: readonly AuditLogEntry[],
  previous: readonly AuditLogEntry[],
  seen: ReadonlySet<string>,
): string[] {
  const before = new Set(previous.map((entry) => entry.id));
  return merged.map((entry) => entry.id).filter((id) => !before.has(id) && !seen.has(id));
}

const CHANGE_ENTITY_TYPES: Readonly<Record<string, string>> = {
  BankPayment: "BANK_PAYMENT",
  BankReceipt: "BANK_RECEIPT",
  BankDailyDeposit: "BANK_DEPOSIT",
  BankStatement: "BANK_STATEMENT",
};

/** The entity type of a live change's record `type`; any other type unchanged. */
export function entityTypeOfChange(type: unknown): string {
  const text = typeof type === "string" ? type : "";
  return Object.hasOwn(CHANGE_ENTITY_TYPES, text) ? CHANGE_ENTITY_TYPES[text] : (entityTypeOfRecordType(text) ?? text);
}

// ---- batches --------------------------------------------------------------------

export interface ActivityBatch {
  key: string;
  batchId: string;
  action: string;
  members: AuditLogEntry[];
}

export type ActivityItem = { kind: "entry"; entry: AuditLogEntry } | { kind: "batch"; batch: ActivityBatch };

const BATCHED_ACTIONS = new Set(["CREATE", "DELETE", "RECONCILE"]);

/**
 * Groups the entries of one batch operation shown next to each other: an
 * entry of a batch creating, deleting or reconciling, when the list holds
 * another entry of that batch and action, starts a group with the entries
 * directly after it of the same batch and action.
 */
export function groupActivityBatches(list: readonly AuditLogEntry[]): ActivityItem[] {
  const counts = new Map<string, number>();
  const groupKey = (entry: AuditLogEntry) => `${entry.batchId}:${entry.action}`;
  const batchable = (entry: AuditLogEntry) =>
    typeof entry.batchId === "string" && entry.batchId !== "" && BATCHED_ACTIONS.has(entry.action);
  for (const entry of list) if (batchable(entry)) counts.set(groupKey(entry), (counts.get(groupKey(entry)) ?? 0) + 1);
  const items: ActivityItem[] = [];
  for (let index = 0; index < list.length;) {
    const entry = list[index];
    if (!batchable(entry) || (counts.get(groupKey(entry)) ?? 0) < 2) {
      items.push({ kind: "entry", entry });
      index += 1;
      continue;
    }
    const members: AuditLogEntry[] = [];
    while (index < list.length && batchable(list[index]) && groupKey(list[index]) === groupKey(entry)) {
      members.push(list[index]);
      index += 1;
    }
    items.push({
      kind: "batch",
      batch: { key: groupKey(entry), batchId: entry.batchId as string, action: entry.action, members },
    });
  }
  return items;
}

const plural = (count: number, word: string, many = `${word}s`) => `${count} ${count === 1 ? word : many}`;

/** What a batch card says after the user's name: "deleted 5 Payments", "imported 120 statement lines". */
export function batchSummary(batch: Pick<ActivityBatch, "action" | "members">): string {
  const count = batch.members.length;
  const entityType = batch.members[0]?.entityType ?? "";
  if (batch.action === "CREATE" && entityType === "BANK_STATEMENT") return `imported ${plural(count, "statement line")}`;
  if (batch.action === "RECONCILE") return `reconciled ${plural(count, "entry", "entries")}`;
  const verb = batch.action === "CREATE" ? "created" : "deleted";
  return `${verb} ${plural(count, entityLabel(entityType))}`;
}

// ---- entries --------------------------------------------------------------------------

const ENTITY_LABELS: Readonly<Record<string, string>> = {
  BANK_PAYMENT: "Payment",
  BankPayment: "Payment",
  BANK_RECEIPT: "Receipt",
  BankReceipt: "Receipt",
  BANK_DEPOSIT: "Deposit",
  BankDailyDeposit: "Deposit",
  BANK_STATEMENT: "Statement",
};

export function entityLabel(entityType: string): string {
  return Object.hasOwn(ENTITY_LABELS, entityType) ? ENTITY_LABELS[entityType] : entityType;
}

export type ActionTone =
  "green" | "blue" | "teal" | "cyan" | "red" | "orange" | "purple" | "violet" | "sky" | "amber" | "neutral";
export type ActionIcon = "plus" | "pencil" | "filePlus" | "arrows" | "bin" | "undo" | "redo" | "send";

export interface ActionStyle {
  verb: string;
  badge: string;
  tone: ActionTone;
  icon: ActionIcon;
}

const ACTION_STYLES: Readonly<Record<string, ActionStyle>> = {
  CREATE: { verb: "created", badge: "Created", tone: "green", icon: "plus" },
  UPDATE: { verb: "updated", badge: "Updated", tone: "blue", icon: "pencil" },
  DOCUMENT_ADD: { verb: "added documents to", badge: "Docs Added", tone: "teal", icon: "filePlus" },
  RECONCILE: { verb: "reconciled", badge: "Reconciled", tone: "cyan", icon: "arrows" },
  DELETE: { verb: "deleted", badge: "Deleted", tone: "red", icon: "bin" },
  UNDO: { verb: "undid", badge: "Undone", tone: "orange", icon: "undo" },
  REDO: { verb: "redid", badge: "Redone", tone: "purple", icon: "redo" },
  TALLY_PDC: { verb: "posted the PDC entry to Tally for", badge: "Tally PDC", tone: "violet", icon: "send" },
  TALLY_ENTRY: { verb: "posted the bank entry to Tally for", badge: "Tally entry", tone: "sky", icon: "send" },
  TALLY_RECO: { verb: "reconciled in Tally", badge: "Tally recon", tone: "cyan", icon: "send" },
  TALLY_UNDO: { verb: "removed a Tally entry for", badge: "Tally undone", tone: "amber", icon: "undo" },
};

export function actionStyle(action: string): ActionStyle {
  return Object.hasOwn(ACTION_STYLES, action)
    ? ACTION_STYLES[action]
    : { verb: "updated", badge: action, tone: "neutral", icon: "pencil" };
}

/** An entry offers undo unless it is undone, an undo or redo itself, or a posting to the accounting package. */
export function canUndoEntry(entry: Pick<AuditLogEntry, "isUndone" | "action">): boolean {
  return !entry.isUndone && entry.action !== "UNDO" && entry.action !== "REDO" && !entry.action.startsWith("TALLY_");
}

const LABEL_FIELDS = ["favoredTo", "favouredTo", "party", "partyName", "description", "favored_to", "favoured_to", "slNo"];

/** The record an entry names: a party or description from its snapshot, else the first 8 characters of its id. */
export function activityRecordLabel(entry: Pick<AuditLogEntry, "entityId" | "snapshot">): string {
  const fallback = String(entry.entityId ?? "").slice(0, 8);
  const snapshot = entry.snapshot;
  if (snapshot === null || typeof snapshot !== "object" || Array.isArray(snapshot)) return fallback;
  const inner = (snapshot as Record<string, unknown>).entry;
  const source = (inner !== null && typeof inner === "object" && !Array.isArray(inner) ? inner : snapshot) as Record<
    string,
    unknown
  >;
  for (const field of LABEL_FIELDS) {
    const value = source[field];
    if (value !== null && value !== undefined && typeof value !== "object" && String(value) !== "") return String(value);
  }
  return fallback;
}

/** "just now", "42s ago", "5m ago", "3h ago", "2d ago", then the date ("Mar 7, 14:05"); "" for an invalid date. */
export function relativeActivityTime(createdAt: unknown, now: Date): string {
  const date = typeof createdAt === "string" ? parseISO(createdAt) : null;
  if (!date || !isValid(date)) return "";
  const elapsed = (now.getTime() - date.getTime()) / 1000;
  if (elapsed < 10) return "just now";
  if (elapsed < 60) return `${Math.floor(elapsed)}s ago`;
  if (elapsed < 3600) return `${Math.floor(elapsed / 60)}m ago`;
  if (elapsed < 86400) return `${Math.floor(elapsed / 3600)}h ago`;
  if (elapsed < 7 * 86400) return `${Math.floor(elapsed / 86400)}d ago`;
  return formatDate(date, "MMM d, HH:mm");
}

/** The time of a batch card: relative, or month, day and 2-digit hour and minute in the "en-US" form a week on. */
export function batchActivityTime(createdAt: unknown, now: Date): string {
  const date = typeof createdAt === "string" ? parseISO(createdAt) : null;
  if (!date || !isValid(date)) return "";
  if (now.getTime() - date.getTime() < 7 * 86400 * 1000) return relativeActivityTime(createdAt, now);
  return date.toLocaleString("en-US", { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });
}

/** The header's line under "Activity". */
export function activitySubtitle(total: number): string {
  if (total === 0) return "Real-time activity log";
  return `${total} ${total === 1 ? "action" : "actions"} recorded`;
}
