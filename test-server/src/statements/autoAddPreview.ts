// The auto add preview: the year's statement lines of one side sorted into
// those to add (with the entry each would make), those kept out and those
// already linked, and the rules it sorts them by: the bucket of a line, its
// reference and party, and the entry that already stands for it.
import { invalidParams } from "../protocol.ts";
import { RECORD_KINDS, recordsOf } from "../records/kinds.ts";
import type { StatementLine, Store } from "../store.ts";
import { statementYear } from "./commands.ts";
import { BANK_DEPOSIT, BANK_PAYMENT, BANK_RECEIPT, entryOf, type Entry } from "./entries.ts";
import { lineAmount, normalCheque, toCents } from "./lines.ts";
import { TRANSFER_DAYS, daysApart, ignoreCategory } from "./matching.ts";

export interface AutoAddCandidate {
  statementId: string;
  bucket: string;
  amount: number;
  valueDate: string;
  description: string;
  chequeNo: string | null;
  bank: string | null;
  paymentType: string;
  favouredTo: string | null;
  ref: string | null;
  bankRef: string | null;
  matchHint: string | null;
  reason: string;
  addable: boolean;
}

export interface AutoAddSkippedLine {
  statementId: string;
  valueDate: string;
  chequeNo: string | null;
  description: string;
  favouredTo: string | null;
  amount: number;
  linkEntityType: string;
  linkEntityId: string;
  linkMatchType: string;
  linkEntrySlNo: string | null;
}

export type Side = "BANK_PAYMENT" | "BANK_RECEIPT";

/** What each bucket creates: the kind of entry and its payment type. */
export const CREATES: Record<string, { entityType: string; paymentType: string | null }> = {
  BP_CHEQUE: { entityType: BANK_PAYMENT, paymentType: "CHEQUE" },
  BP_TT: { entityType: BANK_PAYMENT, paymentType: "TT" },
  BR_CHEQUE: { entityType: BANK_RECEIPT, paymentType: "CHEQUE" },
  BR_TT: { entityType: BANK_RECEIPT, paymentType: "TT" },
  BR_CASH: { entityType: BANK_RECEIPT, paymentType: "CASH" },
  BD_CASH: { entityType: BANK_DEPOSIT, paymentType: null },
};

/** How the creation of an entry made by auto add is taken back: the entry goes, and its link with it. */
export const AUTO_ADDED = "AUTO_ADDED";

/** Words of a bank's description that name the kind of transaction, not the party. */
const BANK_WORDS = new Set(
  "CHQ CHEQUE PAID DEP DEPOSIT TT TRF TRANSFER FT IPI INWARD OUTWARD IN OUT REMITTANCE REMIT SWIFT WPS TO FROM BY FOR RECEIVED PAYMENT CASH CLEARING NO REF DT ON AED".split(
    " ",
  ),
);
const TRANSFER = /\b(TT|TRF|TRANSFER|FT|IPI|REMIT\w*|SWIFT|WPS|INWARD|OUTWARD)\b/i;
export const CASH = /\bcash\b/i;

export const sideOf = (entityType: unknown): Side => {
  if (entityType !== BANK_PAYMENT && entityType !== BANK_RECEIPT) {
    throw invalidParams("entityType must be BANK_PAYMENT or BANK_RECEIPT");
  }
  return entityType;
};
const sideMatches = (line: StatementLine, side: Side) => (line.txnType === "Debit") === (side === BANK_PAYMENT);
const code = (entityType: string) => ({ BANK_PAYMENT: "BP", BANK_RECEIPT: "BR", BANK_DEPOSIT: "BD" })[entityType] ?? entityType;
const entryName = (entry: Entry) => `${code(entry.entityType)} #${entry.slNo ?? entry.id}`;

/** The bank's reference in a description: its first word of letters and digits, at least four long, not the cheque. */
export function referenceOf(line: Pick<StatementLine, "description" | "chequeNo">): string | null {
  const cheque = normalCheque(line.chequeNo);
  const word = line.description
    .split(/\s+/)
    .find((w) => w.length >= 4 && /\d/.test(w) && /[a-z]/i.test(w) && normalCheque(w) !== cheque);
  return word ?? null;
}

/** The party a description names: its words less the bank's own words and any word holding a digit. */
export function partyOf(description: string): string | null {
  const words = description
    .split(/\s+/)
    .filter((w) => w !== "" && !/\d/.test(w) && !BANK_WORDS.has(w.toUpperCase().replace(/[^A-Z]/g, "")));
  const party = words.join(" ").replace(/^[^\p{L}]+|[^\p{L}.)]+$/gu, "");
  return party === "" ? null : party;
}

/** The bucket of a line that gets an entry, with the server's note. */
export function bucketOf(line: StatementLine): { bucket: string; reason: string } {
  const payment = line.txnType === "Debit";
  if (normalCheque(line.chequeNo) !== "") {
    return { bucket: payment ? "BP_CHEQUE" : "BR_CHEQUE", reason: `Cheque ${line.chequeNo} — no entry has this cheque number` };
  }
  if (!payment && ignoreCategory(line) === "CASH_DEPOSIT") {
    return { bucket: "BD_CASH", reason: "Cash deposit — adding it creates a daily deposit" };
  }
  if (TRANSFER.test(line.description)) {
    return { bucket: payment ? "BP_TT" : "BR_TT", reason: "Transfer — no entry has this date and amount" };
  }
  if (!payment && CASH.test(line.description))
    return { bucket: "BR_CASH", reason: "Cash received — no entry has this date and amount" };
  return { bucket: "MANUAL", reason: "The description names no cheque, transfer or cash — check the type after adding" };
}

/**
 * Entries found by cheque number and by amount in cents, so that each line
 * looks only at the entries that could stand for it (a year holds thousands).
 * Within a cheque number or an amount the entries keep their order.
 */
export class EntryLookup {
  private readonly byCheque = new Map<string, Entry>();
  private readonly byCents = new Map<number, Entry[]>();

  constructor(entries: readonly Entry[] = []) {
    for (const entry of entries) this.add(entry);
  }

  add(entry: Entry): void {
    const cheque = normalCheque(entry.chequeNo);
    if (cheque !== "" && !this.byCheque.has(cheque)) this.byCheque.set(cheque, entry);
    if (entry.amount === null) return;
    const cents = toCents(entry.amount);
    const list = this.byCents.get(cents);
    if (list) list.push(entry);
    else this.byCents.set(cents, [entry]);
  }

  /** The first entry with this cheque number (without leading zeros). */
  withCheque(cheque: string): Entry | undefined {
    return this.byCheque.get(cheque);
  }

  /** The entries of this amount. */
  ofAmount(cents: number): readonly Entry[] {
    return this.byCents.get(cents) ?? [];
  }
}

/** The entries a line of the side could stand for: payments for a debit, receipts and deposits for a credit. */
export function sideEntries(store: Store, side: Side): EntryLookup {
  const types = side === BANK_PAYMENT ? [BANK_PAYMENT] : [BANK_RECEIPT, BANK_DEPOSIT];
  return new EntryLookup(
    RECORD_KINDS.filter((kind) => types.includes(kind.entityType)).flatMap((kind) =>
      recordsOf(store, kind).map((record) => entryOf(kind.entityType, record)),
    ),
  );
}

const squeeze = (value: string) => value.toLowerCase().replace(/[^a-z0-9]/g, "");

/**
 * The entry that already stands for the line: the same cheque number; or the
 * same amount on the same day; or the same amount at most five days away with
 * the entry's reference (three characters or more) inside the description.
 */
export function existingEntry(line: StatementLine, entries: readonly Entry[] | EntryLookup): Entry | null {
  const lookup = entries instanceof EntryLookup ? entries : new EntryLookup(entries);
  const cheque = normalCheque(line.chequeNo);
  const cents = toCents(lineAmount(line) ?? Number.NaN);
  const day = line.valueDate.slice(0, 10);
  const description = squeeze(line.description);
  const sameAmount = lookup.ofAmount(cents);
  const named = (e: Entry) => e.ref !== null && squeeze(e.ref).length >= 3 && description.includes(squeeze(e.ref));
  return (
    (cheque !== "" ? lookup.withCheque(cheque) : undefined) ??
    sameAmount.find((e) => e.date?.slice(0, 10) === day) ??
    sameAmount.find((e) => named(e) && daysApart(line.valueDate, e.date) <= TRANSFER_DAYS) ??
    null
  );
}

/** An entry of the same amount a few days off: the line may be that entry, entered with another date. */
function nearEntry(line: StatementLine, entries: EntryLookup): Entry | null {
  const cents = toCents(lineAmount(line) ?? Number.NaN);
  return entries.ofAmount(cents).find((e) => e.date !== null && daysApart(line.valueDate, e.date) <= TRANSFER_DAYS) ?? null;
}

function candidateOf(
  line: StatementLine,
  entries: EntryLookup,
  ignoredEarlier: boolean,
): { list: "add" | "ignored"; candidate: AutoAddCandidate } {
  const { bucket, reason } = bucketOf(line);
  const reference = referenceOf(line);
  const base = {
    statementId: line.id,
    amount: lineAmount(line) ?? 0,
    valueDate: line.valueDate,
    description: line.description,
    chequeNo: line.chequeNo,
    bank: null,
    paymentType: CREATES[bucket]?.paymentType ?? (CASH.test(line.description) ? "CASH" : "TT"),
    favouredTo: partyOf(line.description),
    ref: reference,
    bankRef: reference,
  };
  const existing = existingEntry(line, entries);
  if (existing) {
    const hint = `Already entered as ${entryName(existing)} — match it in Bank Reconciliation`;
    return { list: "ignored", candidate: { ...base, bucket, matchHint: hint, reason: "Entry exists", addable: false } };
  }
  const category = ignoreCategory(line);
  if (category === "BANK_CHARGE") {
    const note = "Bank charge — booked by the bank, no entry needed";
    const charge = { ...base, bucket: "IGNORE_CHARGE", favouredTo: null, ref: null, bankRef: null };
    return { list: "ignored", candidate: { ...charge, matchHint: null, reason: note, addable: false } };
  }
  const near = nearEntry(line, entries);
  const matchHint = near
    ? `${entryName(near)} has the same amount ${daysApart(line.valueDate, near.date)} day(s) apart — it may be this line`
    : null;
  if (ignoredEarlier) {
    return {
      list: "ignored",
      candidate: { ...base, bucket, matchHint, reason: "Ignored in an earlier auto add", addable: true },
    };
  }
  // A cash deposit belongs on the daily deposits page: proposed, but kept out until moved.
  const list = bucket === "BD_CASH" ? "ignored" : "add";
  return { list, candidate: { ...base, bucket, matchHint, reason, addable: true } };
}

export function previewAutoAdd(store: Store, side: Side, year: number | null) {
  const links = new Map(store.data.reconciliationLinks.map((link) => [link.statementId, link]));
  const ignored = new Set(store.data.autoAddIgnored);
  const entries = sideEntries(store, side);
  const lines = store.data.statements
    .filter((line) => sideMatches(line, side) && (year === null || statementYear(line) === year))
    .sort((a, b) => a.valueDate.localeCompare(b.valueDate) || a.date.localeCompare(b.date) || a.id.localeCompare(b.id));
  const preview = { add: [] as AutoAddCandidate[], ignored: [] as AutoAddCandidate[], skipped: [] as AutoAddSkippedLine[] };
  for (const line of lines) {
    const link = links.get(line.id);
    if (link) {
      const kind = RECORD_KINDS.find((k) => k.entityType === link.entityType);
      const record = kind ? recordsOf(store, kind).find((r) => r.id === link.entityId) : undefined;
      const entry = record ? entryOf(link.entityType, record) : null;
      preview.skipped.push({
        statementId: line.id,
        valueDate: line.valueDate,
        chequeNo: line.chequeNo,
        description: line.description,
        favouredTo: entry?.party ?? null,
        amount: lineAmount(line) ?? 0,
        linkEntityType: link.entityType,
        linkEntityId: link.entityId,
        linkMatchType: link.matchType,
        linkEntrySlNo: entry?.slNo ?? null,
      });
      continue;
    }
    const { list, candidate } = candidateOf(line, entries, ignored.has(line.id));
    preview[list].push(candidate);
  }
  return preview;
}
