// The stand-in's own proposals of which entry each open statement line
// settles. Deterministic, so tests can count on them:
// - same cheque number and amount: AUTO_CHEQUE;
// - otherwise same amount, the entry's reference inside the line's
//   description and at most TRANSFER_DAYS apart: AUTO_TRANSFER;
// - several entries for one line, or one entry for several lines: a conflict;
// - no entry, and the description says bank charge or cash deposit: ignorable;
// - anything else: pending.
import type { StatementLine } from "../store.ts";
import { candidateTypes, type Entry } from "./entries.ts";
import { amountDiff, lineAmount, normalCheque, toCents } from "./lines.ts";

export const TRANSFER_DAYS = 5;
const DAY_MS = 86_400_000;

export interface ReconciliationMatch {
  statementId: string;
  entityType: string;
  entityId: string;
  matchType: "AUTO_CHEQUE" | "AUTO_TRANSFER" | "CONFLICT";
  amountDiff: number;
  dateDiffDays: number;
  bankRef: string | null;
  entryDate: string | null;
  entrySlNo: string | null;
  entryRef: string | null;
  entryParty: string | null;
  entryAmount: number | null;
  entryChequeNo: string | null;
  reason: string;
}

export interface ReconciliationPreview {
  auto: ReconciliationMatch[];
  conflicts: ReconciliationMatch[];
  pending: { statementId: string }[];
  ignorable: { statementId: string; ignoreCategory: "CASH_DEPOSIT" | "BANK_CHARGE" }[];
}

const squeeze = (value: string) => value.toLowerCase().replace(/[^a-z0-9]/g, "");

export function daysApart(a: string | null, b: string | null): number {
  if (!a || !b) return 0;
  const diff = Date.parse(a.slice(0, 10)) - Date.parse(b.slice(0, 10));
  return Number.isFinite(diff) ? Math.round(Math.abs(diff) / DAY_MS) : 0;
}

export function ignoreCategory(line: StatementLine): "CASH_DEPOSIT" | "BANK_CHARGE" | null {
  if (line.txnType === "Credit" && /cash\s*dep/i.test(line.description)) return "CASH_DEPOSIT";
  if (line.txnType === "Debit" && /\b(charges?|fees?|commission|vat)\b/i.test(line.description)) return "BANK_CHARGE";
  return null;
}

interface Candidate {
  entry: Entry;
  matchType: "AUTO_CHEQUE" | "AUTO_TRANSFER";
  bankRef: string | null;
}

/** The open entries by kind and amount in cents, so each line looks only at entries of its own amount. */
type EntryIndex = Map<string, Entry[]>;
const indexKey = (entityType: string, cents: number) => `${entityType}:${cents}`;

function indexEntries(entries: readonly Entry[]): EntryIndex {
  const index: EntryIndex = new Map();
  for (const entry of entries) {
    if (entry.amount === null) continue;
    const key = indexKey(entry.entityType, toCents(entry.amount));
    const list = index.get(key);
    if (list) list.push(entry);
    else index.set(key, [entry]);
  }
  return index;
}

function candidatesOf(line: StatementLine, index: EntryIndex): Candidate[] {
  const cents = toCents(lineAmount(line) ?? Number.NaN);
  const open = candidateTypes(line).flatMap((type) => index.get(indexKey(type, cents)) ?? []);
  const cheque = normalCheque(line.chequeNo);
  if (cheque !== "") {
    const byCheque = open.filter((e) => normalCheque(e.chequeNo) === cheque);
    if (byCheque.length > 0) return byCheque.map((entry) => ({ entry, matchType: "AUTO_CHEQUE", bankRef: line.chequeNo }));
  }
  const description = squeeze(line.description);
  return open
    .filter((e) => e.ref !== null && squeeze(e.ref).length >= 3 && description.includes(squeeze(e.ref)))
    .filter((e) => daysApart(line.date, e.date) <= TRANSFER_DAYS)
    .map((entry) => ({ entry, matchType: "AUTO_TRANSFER", bankRef: entry.ref }));
}

/** The bank's reference that ties the line to this entry by the rules above, or null. */
export function bankRefOf(line: StatementLine, entry: Entry): string | null {
  const [candidate] = candidatesOf(line, indexEntries([entry]));
  return candidate?.bankRef ?? null;
}

function matchOf(line: StatementLine, candidate: Candidate, matchType: ReconciliationMatch["matchType"], reason: string) {
  const { entry } = candidate;
  return {
    statementId: line.id,
    entityType: entry.entityType,
    entityId: entry.id,
    matchType,
    amountDiff: amountDiff(line, entry.amount),
    dateDiffDays: daysApart(line.valueDate, entry.date),
    bankRef: candidate.bankRef,
    entryDate: entry.date,
    entrySlNo: entry.slNo,
    entryRef: entry.ref,
    entryParty: entry.party,
    entryAmount: entry.amount,
    entryChequeNo: entry.chequeNo,
    reason,
  } satisfies ReconciliationMatch;
}

const entryKey = (entry: Entry) => `${entry.entityType}:${entry.id}`;
const code = (entityType: string) => ({ BANK_PAYMENT: "BP", BANK_RECEIPT: "BR", BANK_DEPOSIT: "BD" })[entityType] ?? entityType;

/**
 * Proposes matches for the lines without a link among the entries that are
 * neither reconciled nor linked. Lines come in date order, then by id.
 */
export function previewReconciliation(lines: readonly StatementLine[], entries: readonly Entry[]): ReconciliationPreview {
  const ordered = [...lines].sort((a, b) => a.date.localeCompare(b.date) || a.id.localeCompare(b.id));
  const index = indexEntries(entries.filter((e) => !e.reconciled));
  const found = ordered.map((line) => ({ line, candidates: candidatesOf(line, index) }));
  const claims = new Map<string, number>();
  for (const { candidates } of found) {
    if (candidates.length === 1)
      claims.set(entryKey(candidates[0].entry), (claims.get(entryKey(candidates[0].entry)) ?? 0) + 1);
  }

  const preview: ReconciliationPreview = { auto: [], conflicts: [], pending: [], ignorable: [] };
  for (const { line, candidates } of found) {
    if (candidates.length === 0) {
      const category = ignoreCategory(line);
      if (category) preview.ignorable.push({ statementId: line.id, ignoreCategory: category });
      else preview.pending.push({ statementId: line.id });
    } else if (candidates.length > 1) {
      const names = candidates.map((c) => `${code(c.entry.entityType)} ${c.entry.slNo ?? c.entry.id}`).join(", ");
      const first = candidates[0];
      preview.conflicts.push({
        ...matchOf(line, first, "CONFLICT", `${candidates.length} entries match: ${names}`),
        entityType: candidateTypes(line)[0],
        entityId: "",
        amountDiff: 0,
        dateDiffDays: 0,
        bankRef: null,
        entryDate: null,
        entrySlNo: null,
        entryRef: null,
        entryParty: null,
        entryAmount: null,
        entryChequeNo: null,
      });
    } else {
      const [candidate] = candidates;
      const shared = (claims.get(entryKey(candidate.entry)) ?? 0) > 1;
      const days = daysApart(line.valueDate, candidate.entry.date);
      const reason = shared
        ? "Several statement lines match this entry"
        : candidate.matchType === "AUTO_CHEQUE"
          ? "Same cheque number and amount"
          : `Same amount and reference ${candidate.bankRef}, ${days} day${days === 1 ? "" : "s"} apart`;
      (shared ? preview.conflicts : preview.auto).push(
        matchOf(line, candidate, shared ? "CONFLICT" : candidate.matchType, reason),
      );
    }
  }
  return preview;
}
