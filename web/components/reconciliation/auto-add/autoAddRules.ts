// The rules of auto add, apart from the dialog: bucket labels, the add and
// ignored views made from the server's lists and the user's moves, edits of
// party and reference, the filter, select all, the items sent with an add,
// and the texts of the outcome.

import { toCents } from "@/lib/reconciliation/reconciliationRules";
import type { AutoAddCandidate, AutoAddItem, AutoAddPreview, AutoAddResult, AutoAddSkippedLine } from "@/lib/types";

export type AutoAddView = "add" | "ignored" | "matched";
export type BucketTone = "muted" | "sky" | "green" | "amber";

export const AUTO_ADD_BUCKET_LABELS: Readonly<Record<string, { label: string; tone: BucketTone }>> = {
  IGNORE_CHARGE: { label: "Bank charge", tone: "muted" },
  IGNORE_CASH_DEPOSIT: { label: "Cash deposit", tone: "muted" },
  BP_CHEQUE: { label: "Cheque", tone: "sky" },
  BP_TT: { label: "Transfer", tone: "sky" },
  BR_CHEQUE: { label: "Cheque", tone: "green" },
  BR_TT: { label: "Transfer", tone: "green" },
  BR_CASH: { label: "Cash", tone: "green" },
  BD_CASH: { label: "Cash", tone: "green" },
  MANUAL: { label: "Review", tone: "amber" },
};

/** The badge of a bucket; an unknown one shows its own code, muted when it begins with "IGNORE_", else amber. */
export function bucketBadge(bucket: string): { label: string; tone: BucketTone } {
  const known = Object.hasOwn(AUTO_ADD_BUCKET_LABELS, bucket) ? AUTO_ADD_BUCKET_LABELS[bucket] : undefined;
  return known ?? { label: bucket, tone: bucket.startsWith("IGNORE_") ? "muted" : "amber" };
}

// ---- moves and views

/** The user's moves between the views, and the selection of the add view. */
export interface Moves {
  toIgnored: ReadonlySet<string>;
  toAdd: ReadonlySet<string>;
  selected: ReadonlySet<string>;
}

export const NO_MOVES: Moves = { toIgnored: new Set(), toAdd: new Set(), selected: new Set() };

const without = (set: ReadonlySet<string>, id: string) => {
  const next = new Set(set);
  next.delete(id);
  return next;
};
const withId = (set: ReadonlySet<string>, id: string) => new Set(set).add(id);

/** The moves at the start: every line proposed for adding selected. */
export function firstMoves(preview: AutoAddPreview): Moves {
  return { ...NO_MOVES, selected: new Set(preview.add.map((line) => line.statementId)) };
}

/** "Ignore" on a line of the add view. */
export function ignoreLine(moves: Moves, id: string): Moves {
  return { toIgnored: withId(moves.toIgnored, id), toAdd: without(moves.toAdd, id), selected: without(moves.selected, id) };
}

/** "Add" on a line of the ignored view. */
export function addLine(moves: Moves, id: string): Moves {
  return { toIgnored: without(moves.toIgnored, id), toAdd: withId(moves.toAdd, id), selected: withId(moves.selected, id) };
}

export function toggleLine(moves: Moves, id: string): Moves {
  return { ...moves, selected: moves.selected.has(id) ? without(moves.selected, id) : withId(moves.selected, id) };
}

export interface AutoAddViews {
  add: AutoAddCandidate[];
  ignored: AutoAddCandidate[];
}

/** The lines of each view: the server's lists with the user's moves laid over them. */
export function viewsOf(preview: AutoAddPreview | null, moves: Pick<Moves, "toIgnored" | "toAdd">): AutoAddViews {
  if (!preview) return { add: [], ignored: [] };
  const kept = (line: AutoAddCandidate) => !moves.toIgnored.has(line.statementId);
  const moved = (line: AutoAddCandidate) => moves.toAdd.has(line.statementId);
  return {
    add: [...preview.add.filter(kept), ...preview.ignored.filter(moved)],
    ignored: [...preview.add.filter((line) => !kept(line)), ...preview.ignored.filter((line) => !moved(line))],
  };
}

// ---- selection

/** True when the filter shows lines and every one of them is selected. */
export function allShownSelected(selected: ReadonlySet<string>, shown: readonly AutoAddCandidate[]): boolean {
  return shown.length > 0 && shown.every((line) => selected.has(line.statementId));
}

/** "Select all" selects the shown lines; "Clear" (when all are selected) deselects only them. */
export function toggleShown(moves: Moves, shown: readonly AutoAddCandidate[]): Moves {
  const selected = new Set(moves.selected);
  const clear = allShownSelected(moves.selected, shown);
  for (const line of shown) {
    if (clear) selected.delete(line.statementId);
    else selected.add(line.statementId);
  }
  return { ...moves, selected };
}

/** The selected lines of the add view, in its order. */
export function selectedLines(addView: readonly AutoAddCandidate[], selected: ReadonlySet<string>): AutoAddCandidate[] {
  return addView.filter((line) => selected.has(line.statementId));
}

/** The sum of the lines' amounts, counted in cents. */
export function sumAmounts(lines: readonly { amount: number }[]): number {
  return lines.reduce((cents, line) => cents + toCents(line.amount), 0) / 100;
}

// ---- edits

export type EditField = "favouredTo" | "ref";
/** What the user typed, per statement id and field; a field never typed into is absent. */
export type Edits = Readonly<Record<string, Partial<Record<EditField, string>>>>;

export function withEdit(edits: Edits, id: string, field: EditField, text: string): Edits {
  return { ...edits, [id]: { ...edits[id], [field]: text } };
}

/** The text an input of the line shows: the user's edit, else the proposed value. */
export function shownValue(line: AutoAddCandidate, edits: Edits, field: EditField): string {
  return edits[line.statementId]?.[field] ?? line[field] ?? "";
}

/** True when the party or reference of some line was typed into and now differs from its proposal. */
export function hasTypedEdits(preview: AutoAddPreview | null, edits: Edits): boolean {
  if (!preview || Object.keys(edits).length === 0) return false;
  const fields: EditField[] = ["favouredTo", "ref"];
  return [...preview.add, ...preview.ignored].some((line) => {
    const typed = edits[line.statementId];
    return typed !== undefined && fields.some((field) => typed[field] !== undefined && typed[field] !== (line[field] ?? ""));
  });
}

/** A field as sent: an edit that is blank after trimming is null, another as typed; unedited, the proposal. */
function sentValue(line: AutoAddCandidate, edits: Edits, field: EditField): string | null {
  const edited = edits[line.statementId]?.[field];
  if (edited === undefined) return line[field] ?? null;
  return edited.trim() === "" ? null : edited;
}

export function addItemOf(line: AutoAddCandidate, edits: Edits): AutoAddItem {
  return {
    statementId: line.statementId,
    bucket: line.bucket,
    favouredTo: sentValue(line, edits, "favouredTo"),
    ref: sentValue(line, edits, "ref"),
    bankRef: line.bankRef ?? null,
  };
}

/** What an add sends: the selected lines of the add view with their edits, and the moves. */
export function addRequest(addView: readonly AutoAddCandidate[], moves: Moves, edits: Edits) {
  return {
    adds: selectedLines(addView, moves.selected).map((line) => addItemOf(line, edits)),
    ignoredStatementIds: [...moves.toIgnored],
    unignoredStatementIds: [...moves.toAdd],
  };
}

// ---- filter

const needleOf = (filter: string) => filter.trim().toLowerCase();
const contains = (values: readonly (string | null | undefined)[], needle: string) =>
  values.some((value) => (value ?? "").toLowerCase().includes(needle));

/**
 * The lines of the add or ignored view the filter shows. It looks at the
 * line's own values (the server's party and reference), so a line does not
 * vanish while its party or reference is typed into.
 */
export function filterCandidates(lines: readonly AutoAddCandidate[], filter: string, view: "add" | "ignored") {
  const needle = needleOf(filter);
  if (needle === "") return lines;
  return lines.filter((line) =>
    contains(
      [
        line.description,
        line.chequeNo,
        line.bank,
        line.favouredTo,
        line.ref,
        view === "add" ? line.bankRef : null,
        line.paymentType,
        bucketBadge(line.bucket).label,
      ],
      needle,
    ),
  );
}

export function filterSkipped(lines: readonly AutoAddSkippedLine[], filter: string) {
  const needle = needleOf(filter);
  if (needle === "") return lines;
  return lines.filter((line) => contains([line.description, line.linkEntityType, line.linkMatchType], needle));
}

// ---- texts

export function dialogTitle(entityType: string): string {
  return entityType === "BANK_RECEIPT" ? "Auto add · Bank Receipts" : "Auto add · Bank Payments";
}

/** "Added 1 entry", "Added 3 entries · 2 already existed". */
export function addedMessage(result: Pick<AutoAddResult, "added" | "matched">): string {
  const count = result.added.length;
  const text = `Added ${count} ${count === 1 ? "entry" : "entries"}`;
  return result.matched > 0 ? `${text} · ${result.matched} already existed` : text;
}

const MATCH_TYPE_LABELS: Readonly<Record<string, string>> = {
  AUTO_CHEQUE: "Auto · cheque",
  AUTO_TRANSFER: "Auto · transfer",
  MANUAL: "Manual",
};

export function matchTypeLabel(matchType: string | null): string {
  if (matchType === null) return "";
  return Object.hasOwn(MATCH_TYPE_LABELS, matchType) ? MATCH_TYPE_LABELS[matchType] : matchType;
}

/**
 * The statement part of a skipped line's entry preview: a credit for a receipt
 * or a deposit (money paid in), else a debit.
 */
export function skippedStatement(line: AutoAddSkippedLine) {
  const credit = line.linkEntityType === "BANK_RECEIPT" || line.linkEntityType === "BANK_DEPOSIT";
  return {
    valueDate: line.valueDate,
    chequeNo: line.chequeNo,
    txnType: credit ? "Credit" : "Debit",
    ...(credit ? { credit: line.amount } : { debit: line.amount }),
  };
}
