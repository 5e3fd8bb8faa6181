// The rules of the matching dialogs: the side-by-side check of a statement
// line against a proposed entry, the entries offered for a manual match, the
// items sent to confirm a match, and the texts of the preview.

import { formatAmount } from "@/lib/formatUtils";
import {
  chequesMatch,
  entityCode,
  formatAmountDiff,
  formatRecoDate,
  toCents,
  type ReconEntityType,
} from "@/lib/reconciliation/reconciliationRules";
import type {
  BankStatement,
  MatchType,
  ReconciliationLink,
  ReconciliationMatch,
  ReconciliationPreview,
  StatementRow,
} from "@/lib/types";
import { statementAmount as lineAmount } from "@/lib/types/statement";

// ---- the side-by-side check

export type Tone = "ok" | "bad" | "warn" | "mute";

export interface ComparisonRow {
  label: "Chq" | "Amt" | "Date" | "Ref";
  statement: string;
  entry: string;
  tone: Tone;
}

const present = (value: string | number | null | undefined): string =>
  value === null || value === undefined ? "" : String(value).trim();

const DEPOSIT_REF = "Deposit · date+amt";
/** Dates up to this many days apart compare as agreeing. */
const CLOSE_DAYS = 3;

function chequeRow(match: ReconciliationMatch, statement: BankStatement | null): ComparisonRow {
  const line = present(statement?.chequeNo);
  const entry = present(match.entryChequeNo);
  if (line === "" || entry === "") return { label: "Chq", statement: "No cheque", entry: "Transfer", tone: "mute" };
  const agree = chequesMatch(line, entry);
  return {
    label: "Chq",
    statement: line,
    entry: agree && line !== entry ? `${entry} · 0-padded` : entry,
    tone: agree ? "ok" : "bad",
  };
}

const amountText = (amount: number | null | undefined) =>
  typeof amount === "number" && Number.isFinite(amount) ? formatAmount(amount) : "—";

function amountRow(match: ReconciliationMatch, statement: BankStatement | null): ComparisonRow {
  const line = statement ? lineAmount(statement) : null;
  const entry = match.entryAmount;
  const both = typeof line === "number" && Number.isFinite(line) && typeof entry === "number" && Number.isFinite(entry);
  return {
    label: "Amt",
    statement: amountText(line),
    entry: amountText(entry),
    tone: !both ? "mute" : toCents(line) === toCents(entry) ? "ok" : "bad",
  };
}

function dateRow(match: ReconciliationMatch, statement: BankStatement | null): ComparisonRow {
  const line = statement ? formatRecoDate(statement.valueDate) : "";
  const entry = formatRecoDate(match.entryDate);
  if (line === "" || entry === "") return { label: "Date", statement: line || "—", entry: entry || "—", tone: "mute" };
  const days = Math.abs(match.dateDiffDays ?? 0);
  return {
    label: "Date",
    statement: line,
    entry: `${entry} ${days === 0 ? "(=)" : `(→ ${days}d)`}`,
    tone: days <= CLOSE_DAYS ? "ok" : "warn",
  };
}

function refRow(match: ReconciliationMatch): ComparisonRow {
  if (match.entityType === "BANK_DEPOSIT") return { label: "Ref", statement: DEPOSIT_REF, entry: DEPOSIT_REF, tone: "mute" };
  const bankRef = present(match.bankRef);
  const entryRef = present(match.entryRef);
  return {
    label: "Ref",
    statement: bankRef ? `REF ${bankRef}` : "No bank ref",
    entry: entryRef ? `REF ${entryRef}` : "—",
    tone: !bankRef ? "warn" : match.matchType === "AUTO_TRANSFER" ? "ok" : "mute",
  };
}

/** The four rows of the check of a statement line (or none) against a proposed entry. */
export function comparisonRows(match: ReconciliationMatch, statement: BankStatement | null): ComparisonRow[] {
  return [chequeRow(match, statement), amountRow(match, statement), dateRow(match, statement), refRow(match)];
}

// ---- entries offered for a manual match

export interface MatchCandidate {
  entityType: ReconEntityType;
  id: string;
  slNo: string;
  party: string;
  chequeNo: string;
  ref: string;
  amount: number | null;
  /** The date as the record holds it, or null. */
  date: string | null;
  reconciled: boolean;
  linked: boolean;
  /** "<party> <chequeNo> <ref> <slNo> <amount>" in lower case, what the search looks in. */
  searchText: string;
}

type Fields = Record<string, unknown>;

const text = (value: unknown): string => (typeof value === "string" ? value : typeof value === "number" ? String(value) : "");
const firstText = (...values: unknown[]): string => values.map(text).find((value) => value !== "") ?? "";
const dateOf = (...values: unknown[]): string | null => firstText(...values) || null;

/** The key by which linked entries are known: "<entityType>:<id>". */
export const entryKey = (entityType: string, id: string) => `${entityType}:${id}`;

/** A payment, receipt or deposit as the manual match offers it. */
export function toCandidate(entityType: ReconEntityType, record: Fields, linkedIds: ReadonlySet<string>): MatchCandidate {
  const id = text(record.id);
  const amount = typeof record.amount === "number" && Number.isFinite(record.amount) ? record.amount : null;
  const byKind =
    entityType === "BANK_PAYMENT"
      ? {
          party: text(record.favoredTo),
          chequeNo: text(record.chequeNo),
          ref: text(record.ref),
          date: dateOf(record.chequeDate, record.pvDate),
        }
      : entityType === "BANK_RECEIPT"
        ? {
            party: firstText(record.party, record.favouredTo),
            chequeNo: text(record.chequeNo),
            ref: text(record.ref),
            date: dateOf(record.chequeDate, record.depDate),
          }
        : { party: text(record.description), chequeNo: "", ref: "", date: dateOf(record.date) };
  const slNo = text(record.slNo);
  return {
    entityType,
    id,
    slNo,
    ...byKind,
    amount,
    reconciled: text(record.bankReconciled) !== "",
    linked: linkedIds.has(entryKey(entityType, id)),
    searchText: [byKind.party, byKind.chequeNo, byKind.ref, slNo, amount === null ? "" : String(amount)]
      .join(" ")
      .toLowerCase(),
  };
}

export interface CandidateFilter {
  allowed: readonly string[];
  showReconciled: boolean;
  search: string;
}

/** The candidates shown: of an allowed kind, open unless reconciled ones are wanted, and matching the search. */
export function visibleCandidates(candidates: readonly MatchCandidate[], filter: CandidateFilter): MatchCandidate[] {
  const term = filter.search.trim().toLowerCase();
  return candidates.filter(
    (candidate) =>
      filter.allowed.includes(candidate.entityType) &&
      (filter.showReconciled || (!candidate.reconciled && !candidate.linked)) &&
      (term === "" || candidate.searchText.includes(term)),
  );
}

/** The order of the kinds in the candidate list. */
export const CANDIDATE_KIND_ORDER: readonly ReconEntityType[] = ["BANK_PAYMENT", "BANK_RECEIPT", "BANK_DEPOSIT"];

// ---- confirming

export interface ConfirmItem {
  statementId: string;
  entityType: string;
  entityId: string;
  matchType: MatchType;
}

/** An automatic match goes with its own type; every match the user chose is "MANUAL". */
export function confirmItem(match: ReconciliationMatch, manual: boolean): ConfirmItem {
  return {
    statementId: match.statementId,
    entityType: match.entityType,
    entityId: match.entityId,
    matchType: manual || match.matchType === "CONFLICT" ? "MANUAL" : match.matchType,
  };
}

/** The headline of a match type in the detail view. */
export function matchTypeLabel(matchType: string | null | undefined): string {
  if (matchType === "AUTO_CHEQUE") return "Auto · cheque";
  if (matchType === "AUTO_TRANSFER") return "Auto · transfer";
  return "Manual";
}

/** The link a proposal would make, for showing it before anything is written. */
export function previewLink(match: ReconciliationMatch, now: Date): ReconciliationLink {
  return {
    id: `preview-${match.statementId}`,
    statementId: match.statementId,
    entityType: match.entityType as ReconciliationLink["entityType"],
    entityId: match.entityId,
    matchType: match.matchType === "CONFLICT" ? "MANUAL" : match.matchType,
    amountDiff: match.amountDiff ?? 0,
    dateDiffDays: match.dateDiffDays ?? 0,
    bankRef: match.bankRef ?? null,
    batchId: "",
    createdBy: null,
    createdAt: now.toISOString(),
  };
}

// ---- texts of the preview

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

/** "<pending> pending · <ignored> ignored (<c> cash deposit, <h> charge). Anything still unmatched …" */
export function previewSummary(preview: Pick<ReconciliationPreview, "pending" | "ignorable">): string {
  const ignored = preview.ignorable.length;
  const cash = preview.ignorable.filter((line) => line.ignoreCategory === "CASH_DEPOSIT").length;
  const charges = ignored - cash;
  const kinds =
    ignored > 0
      ? ` (${cash} ${plural(cash, "cash deposit", "cash deposits")}, ${charges} ${plural(charges, "charge", "charges")})`
      : "";
  return `${preview.pending.length} pending · ${ignored} ignored${kinds}. Anything still unmatched can be classified from the statement table's status pill.`;
}

const entryName = (match: ReconciliationMatch) => {
  const slNo = present(match.entrySlNo);
  return `${entityCode(match.entityType)} ${slNo ? `#${slNo} ` : ""}${present(match.entryParty)}`.trimEnd();
};

const valueDateOf = (row: StatementRow | undefined) => formatRecoDate(row?.statement.valueDate) || "—";

/** "<value date> · <Chq or Transfer> → <code> #<slNo> <party>" of an automatic match. */
export function autoMatchTitle(match: ReconciliationMatch, row: StatementRow | undefined): string {
  return `${valueDateOf(row)} · ${match.matchType === "AUTO_CHEQUE" ? "Chq" : "Transfer"} → ${entryName(match)}`;
}

/** "<value date> · <description>" of a conflict. */
export function conflictTitle(row: StatementRow | undefined): string {
  return `${valueDateOf(row)} · ${row?.statement.description ?? ""}`.trimEnd();
}

/** A conflict has a candidate when it names one entry. */
export const hasCandidate = (match: ReconciliationMatch) => present(match.entityId) !== "";

/** "Candidate: <code> #<slNo> <party> · Δ <difference>[ · <n>d apart]". */
export function candidateText(match: ReconciliationMatch): string {
  const days = Math.abs(match.dateDiffDays ?? 0);
  const apart = days > 0 ? ` · ${days}d apart` : "";
  return `Candidate: ${entryName(match)} · Δ ${formatAmountDiff(match.amountDiff ?? 0)}${apart}`;
}

/** "Confirm" followed by " (<n>)" with n matches chosen. */
export const confirmLabel = (selected: number) => (selected > 0 ? `Confirm (${selected})` : "Confirm");
