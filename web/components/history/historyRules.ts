// Pure rules of the change histories: reading an entry's diff, naming its
// fields, its time and its badge.

import { format as formatDate, isValid, parseISO } from "date-fns";
import type { AuditDiff, AuditLogEntry } from "@/lib/types";
import { TALLY_FLAG_FIELDS } from "@/lib/flags";

export interface FieldChange {
  field: string;
  old: unknown;
  new: unknown;
}

/** An entry's diff as an object: a JSON text is parsed, anything unreadable counts as no diff. */
export function readDiff(diff: unknown): AuditDiff | null {
  let value = diff;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as AuditDiff) : null;
}

/** The changed fields of an entry, in the diff's order; a field whose change is not an object reads as old and new null. */
export function fieldChangesOf(entry: Pick<AuditLogEntry, "diff">): FieldChange[] {
  const diff = readDiff(entry.diff);
  if (!diff) return [];
  return Object.entries(diff).map(([field, change]) => {
    const pair = change !== null && typeof change === "object" ? (change as { old?: unknown; new?: unknown }) : {};
    return { field, old: pair.old ?? null, new: pair.new ?? null };
  });
}

/** The changes of one field, newest first as the server lists them. */
export function entriesOfField(
  entries: readonly AuditLogEntry[],
  field: string,
): { entry: AuditLogEntry; change: FieldChange }[] {
  const result: { entry: AuditLogEntry; change: FieldChange }[] = [];
  for (const entry of entries) {
    const change = fieldChangesOf(entry).find((candidate) => candidate.field === field);
    if (change) result.push({ entry, change });
  }
  return result;
}

/** The record history's rows of an entry: every changed field but the posting flags. */
export function shownRecordChanges(entry: Pick<AuditLogEntry, "diff">): FieldChange[] {
  return fieldChangesOf(entry).filter((change) => !TALLY_FLAG_FIELDS.has(change.field));
}

/** "pvNo" → "Pv No", "documents" → "Documents": a blank before each capital, trimmed, the first letter capitalised. */
export function fieldNameLabel(field: string): string {
  const spaced = field.replace(/([A-Z])/g, " $1").trim();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export const isDocumentsField = (field: string) => field.toLowerCase() === "documents";

/** `createdAt` in `pattern`, or "Unknown" when it is missing or does not read as a date. */
export function formatEntryTime(createdAt: unknown, pattern: string): string {
  if (typeof createdAt !== "string" || createdAt === "") return "Unknown";
  const date = parseISO(createdAt);
  return isValid(date) ? formatDate(date, pattern) : "Unknown";
}

export type BadgeTone = "green" | "blue" | "teal" | "orange" | "purple" | "outline";

const RECORD_HISTORY_BADGES: Readonly<Record<string, { label: string; tone: BadgeTone }>> = {
  CREATE: { label: "Created", tone: "green" },
  UPDATE: { label: "Updated", tone: "blue" },
  DOCUMENT_ADD: { label: "Docs Added", tone: "teal" },
  UNDO: { label: "Undone", tone: "orange" },
  REDO: { label: "Redone", tone: "purple" },
};

/** The record history's badge of an action; any other action shows as itself in an outlined badge. */
export function recordHistoryBadge(action: string): { label: string; tone: BadgeTone } {
  return Object.hasOwn(RECORD_HISTORY_BADGES, action) ? RECORD_HISTORY_BADGES[action] : { label: action, tone: "outline" };
}
