// The preview of checking the year's receipts against the receipt vouchers
// already entered in the accounting package, and the rules it matches by:
// cheque keys, amounts, realization days, the order receipts are checked in,
// and the field values applying a match would set. Everything is
// deterministic: the same receipts and vouchers give the same answer.
import { copy } from "../records/kinds.ts";
import type { BankRecord, Store } from "../store.ts";
import { tallyState, type PackageReceiptVoucher } from "./tallyPackage.ts";
import { isFlagSet, packageDate } from "./tallyVouchers.ts";

export type MatchTier = "CHEQUE" | "REFERENCE" | "AMOUNT_DATE";

/** The receipt fields a match may set, in the order the changes list them. */
export const MATCH_FIELDS = ["party", "chequeNo", "chequeDate", "ref", "billNo", "paymentType", "bankEntry"] as const;
type MatchField = (typeof MATCH_FIELDS)[number];

/** How far (in days) a voucher may lie from the receipt's realization date for a match on amount and date. */
export const AMOUNT_DATE_WINDOW_DAYS = 3;
const SNIPPET_CHARS = 160;

export const text = (value: unknown) => (typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "");

/** The digits of a cheque number without leading zeros ("000123" → "123"); empty when it has none. */
export function chequeKey(value: unknown): string {
  const digits = text(value).replace(/\D/g, "");
  return digits === "" ? "" : digits.replace(/^0+(?=\d)/, "");
}

/** The cheque number a narration names ("CHQ NO. 000123", "Cheque #123"), as written; empty when none. */
export function narrationCheque(narration: string): string {
  const match = /\b(?:CHQ|CHEQUE)\s*(?:NO\.?|NUMBER|#)?\s*[:#.-]?\s*(\d{1,12})\b/i.exec(narration);
  return match ? match[1] : "";
}

/** The cheque number a voucher carries: its bank allocation's, else its narration's. */
const voucherCheque = (voucher: PackageReceiptVoucher) => voucher.instrumentNumber || narrationCheque(voucher.narration);

export const amountOf = (receipt: BankRecord) =>
  typeof receipt.amount === "number" && Number.isFinite(receipt.amount) ? receipt.amount : null;

export const sameAmount = (a: number, b: number) => Math.abs(a - b) < 0.005;

/** Days from the start of 1970 of a YYYYMMDD text or a stored date; null when neither. */
export function dayNumber(value: unknown): number | null {
  const day = /^\d{8}$/.test(text(value)) ? text(value) : packageDate(value);
  if (day === "") return null;
  return Date.UTC(Number(day.slice(0, 4)), Number(day.slice(4, 6)) - 1, Number(day.slice(6, 8))) / 86_400_000;
}

export const realizationDay = (receipt: BankRecord) => dayNumber(receipt.realizationDate) ?? dayNumber(receipt.depDate);

const aed = (amount: number) => `AED ${amount.toFixed(2)}`;
const shownDate = (day: string) => `${day.slice(6, 8)}/${day.slice(4, 6)}/${day.slice(0, 4)}`;

/** The receipts in their check order: by serial number (numbers first), then by id. */
export function inCheckOrder(receipts: readonly BankRecord[]): BankRecord[] {
  const serial = (receipt: BankRecord) => {
    const slNo = text(receipt.slNo);
    return /^\d+$/.test(slNo) ? Number(slNo) : Number.POSITIVE_INFINITY;
  };
  return [...receipts].sort(
    (a, b) => serial(a) - serial(b) || text(a.slNo).localeCompare(text(b.slNo)) || a.id.localeCompare(b.id),
  );
}

/** Why a receipt is left out of the check, or null. */
export function skipReason(receipt: BankRecord): string | null {
  if (isFlagSet(receipt.bankEntry)) return "Bank entry already checked";
  if (text(receipt.paymentType).toUpperCase() === "CASH") return "Cash receipt";
  return null;
}

// ---- what applying a match sets -------------------------------------------

const dateValue = (day: string) => `${day.slice(0, 4)}-${day.slice(4, 6)}-${day.slice(6, 8)}T00:00:00.000Z`;

/**
 * The values applying the voucher gives the receipt: the voucher's values
 * that differ from the receipt's. A value is never emptied, and a stored
 * payment type is kept (an empty one is filled).
 */
export function proposeFields(receipt: BankRecord, voucher: PackageReceiptVoucher): Partial<Record<MatchField, string>> {
  const wanted: Partial<Record<MatchField, string>> = {};
  if (voucher.party) wanted.party = voucher.party;
  const cheque = chequeKey(voucherCheque(voucher));
  if (cheque) wanted.chequeNo = cheque.length <= 6 ? cheque.padStart(6, "0") : cheque;
  // A stored payment type stays as it is; an empty one is filled from the voucher.
  if (text(receipt.paymentType) === "") wanted.paymentType = cheque || chequeKey(receipt.chequeNo) ? "CHEQUE" : "TT";
  if (voucher.instrumentDate) wanted.chequeDate = dateValue(voucher.instrumentDate);
  if (voucher.reference) wanted.ref = voucher.reference;
  if (voucher.billNos.length > 0) wanted.billNo = voucher.billNos.join(", ");
  wanted.bankEntry = "Yes";
  const proposed: Partial<Record<MatchField, string>> = {};
  for (const field of MATCH_FIELDS) {
    const value = wanted[field];
    if (value !== undefined && !sameField(field, receipt[field], value)) proposed[field] = value;
  }
  return proposed;
}

function sameField(field: MatchField, before: unknown, after: unknown): boolean {
  if (field === "chequeDate") return packageDate(before) === packageDate(after);
  if (field === "bankEntry") return isFlagSet(before) === isFlagSet(after);
  return text(before) === text(after);
}

function changesOf(receipt: BankRecord, proposed: Partial<Record<MatchField, string>>) {
  return MATCH_FIELDS.map((field) => {
    const before = receipt[field] ?? null;
    const after = proposed[field] ?? before;
    return { field, before, after, changed: field in proposed };
  });
}

// ---- the preview ------------------------------------------------------------

interface Found {
  voucher: PackageReceiptVoucher;
  tier: MatchTier;
}

interface Pass {
  tier: MatchTier;
  /** Whether the voucher fits the receipt in this pass. */
  fits(receipt: BankRecord, voucher: PackageReceiptVoucher, amount: number): boolean;
}

/** A voucher whose cheque number differs from the receipt's is never its voucher. */
const chequeAgrees = (receipt: BankRecord, voucher: PackageReceiptVoucher) => {
  const own = chequeKey(receipt.chequeNo);
  const theirs = chequeKey(voucherCheque(voucher));
  return own === "" || theirs === "" || own === theirs;
};

const PASSES: Pass[] = [
  {
    tier: "CHEQUE",
    fits: (receipt, voucher, amount) =>
      chequeKey(receipt.chequeNo) !== "" &&
      chequeKey(receipt.chequeNo) === chequeKey(voucherCheque(voucher)) &&
      sameAmount(voucher.amount, amount),
  },
  {
    tier: "REFERENCE",
    fits: (receipt, voucher, amount) => {
      const reference = voucher.reference.toLowerCase();
      const own = [text(receipt.ref), text(receipt.bankRef)].filter((value) => value !== "").map((v) => v.toLowerCase());
      return (
        reference !== "" && own.includes(reference) && sameAmount(voucher.amount, amount) && chequeAgrees(receipt, voucher)
      );
    },
  },
  {
    tier: "AMOUNT_DATE",
    fits: (receipt, voucher, amount) => {
      const day = realizationDay(receipt);
      const voucherDay = dayNumber(voucher.voucherDate);
      return (
        day !== null &&
        voucherDay !== null &&
        Math.abs(voucherDay - day) <= AMOUNT_DATE_WINDOW_DAYS &&
        sameAmount(voucher.amount, amount) &&
        chequeAgrees(receipt, voucher)
      );
    },
  },
];

/** Vouchers already standing for the bank entry of a receipt (matched before, or posted by VELK). */
export function heldVoucherKeys(store: Store): Set<string> {
  return new Set(
    tallyState(store)
      .vouchers.filter((v) => v.entityType === "BANK_RECEIPT" && v.flagKind === "BANK_ENTRY" && !v.cleared)
      .map((v) => `${v.voucherType.toLowerCase()}|${v.voucherNumber}`),
  );
}

export const voucherKey = (voucher: PackageReceiptVoucher) => `${voucher.voucherType.toLowerCase()}|${voucher.voucherNumber}`;

function matchReceipt(receipt: BankRecord) {
  return {
    id: receipt.id,
    slNo: text(receipt.slNo),
    realizationDate: text(receipt.realizationDate) || null,
    chequeNo: text(receipt.chequeNo),
    amount: amountOf(receipt),
    updatedAt: text(receipt.updatedAt),
    receipt: copy(receipt),
  };
}

function wireVoucher(voucher: PackageReceiptVoucher) {
  return {
    voucherType: voucher.voucherType,
    voucherNumber: voucher.voucherNumber,
    voucherDate: voucher.voucherDate,
    party: voucher.party,
    reference: voucher.reference || null,
    bank: voucher.bank,
    tallyMasterId: voucher.tallyMasterId,
    bankersDate: voucher.bankersDate || null,
    amount: voucher.amount,
  };
}

function evidenceOf(voucher: PackageReceiptVoucher) {
  const written = narrationCheque(voucher.narration);
  const used = voucherCheque(voucher);
  const snippet =
    voucher.narration.length > SNIPPET_CHARS ? `${voucher.narration.slice(0, SNIPPET_CHARS)}…` : voucher.narration;
  return {
    narrationChequeNo: written || null,
    billNos: voucher.billNos.length > 0 ? voucher.billNos.join(", ") : null,
    effectiveChequeNo: used && chequeKey(used) !== chequeKey(written) ? used : null,
    narrationSnippet: snippet || null,
  };
}

function matchWarnings(receipt: BankRecord, found: Found): string[] {
  const warnings: string[] = [];
  if (found.tier === "AMOUNT_DATE") warnings.push("Matched on amount and date only — check the party");
  const day = realizationDay(receipt);
  const voucherDay = dayNumber(found.voucher.voucherDate);
  if (day !== null && voucherDay !== null && voucherDay !== day) {
    const days = Math.abs(voucherDay - day);
    warnings.push(`Voucher date is ${days} day${days === 1 ? "" : "s"} from the realization date`);
  }
  if (!found.voucher.bankersDate) warnings.push("The voucher has no bankers date in Tally yet");
  return warnings;
}

/** Why no voucher was chosen for a receipt, with what was seen. */
function notFoundOf(receipt: BankRecord, free: readonly PackageReceiptVoucher[]): { reason: string; warnings: string[] } {
  const amount = amountOf(receipt);
  if (amount === null) return { reason: "The receipt has no amount", warnings: [] };
  const cheque = chequeKey(receipt.chequeNo);
  const sameCheque = cheque ? free.find((v) => chequeKey(voucherCheque(v)) === cheque) : undefined;
  if (sameCheque) {
    return {
      reason: `Voucher ${sameCheque.voucherNumber} has cheque ${cheque} for ${aed(sameCheque.amount)}; the receipt is ${aed(amount)}`,
      warnings: [],
    };
  }
  const near = free.filter((v) => PASSES[2].fits(receipt, v, amount));
  if (near.length > 1) {
    return {
      reason: "Several Tally vouchers have this amount near this date",
      warnings: near.map((v) => `Voucher ${v.voucherNumber} of ${shownDate(v.voucherDate)}: ${v.party || "no party"}`),
    };
  }
  return { reason: "No Tally voucher with this cheque number, reference, or amount near this date", warnings: [] };
}

/** Matches the year's receipts against the package's receipt vouchers of that year. */
export function previewMatches(
  receipts: readonly BankRecord[],
  vouchers: readonly PackageReceiptVoucher[],
  held: Set<string>,
  year: number,
) {
  const ordered = inCheckOrder(receipts);
  const skipped = ordered.flatMap((receipt) => {
    const reason = skipReason(receipt);
    return reason ? [{ receipt: matchReceipt(receipt), reason }] : [];
  });
  const open = ordered.filter((receipt) => skipReason(receipt) === null);
  const free = vouchers.filter((voucher) => !held.has(voucherKey(voucher)));
  // Every pass needs the same amount: a receipt looks only at the vouchers of its cents and the
  // cents either side (amounts within half a cent), in the package's order.
  const byCents = new Map<number, number[]>();
  free.forEach((voucher, index) => {
    const cents = Math.round(voucher.amount * 100);
    const bucket = byCents.get(cents);
    if (bucket) bucket.push(index);
    else byCents.set(cents, [index]);
  });
  const nearAmount = (amount: number) => {
    const cents = Math.round(amount * 100);
    return [cents - 1, cents, cents + 1]
      .flatMap((c) => byCents.get(c) ?? [])
      .sort((a, b) => a - b)
      .map((index) => free[index]);
  };
  const taken = new Set<string>();
  const found = new Map<string, Found>();
  for (const pass of PASSES) {
    for (const receipt of open) {
      const amount = amountOf(receipt);
      if (found.has(receipt.id) || amount === null) continue;
      const candidates = nearAmount(amount).filter((v) => !taken.has(v.tallyMasterId) && pass.fits(receipt, v, amount));
      // Amount and date alone decide only when they point at one voucher.
      if (candidates.length === 0 || (pass.tier === "AMOUNT_DATE" && candidates.length > 1)) continue;
      taken.add(candidates[0].tallyMasterId);
      found.set(receipt.id, { voucher: candidates[0], tier: pass.tier });
    }
  }
  const matched = open.flatMap((receipt) => {
    const hit = found.get(receipt.id);
    if (!hit) return [];
    const proposedFields = proposeFields(receipt, hit.voucher);
    return [
      {
        receipt: matchReceipt(receipt),
        tier: hit.tier,
        evidence: evidenceOf(hit.voucher),
        voucher: wireVoucher(hit.voucher),
        changes: changesOf(receipt, proposedFields),
        proposedFields,
        warnings: matchWarnings(receipt, hit),
      },
    ];
  });
  const left = free.filter((v) => !taken.has(v.tallyMasterId));
  const notFound = open
    .filter((receipt) => !found.has(receipt.id))
    .map((receipt) => ({ receipt: matchReceipt(receipt), ...notFoundOf(receipt, left) }));
  const warnings: string[] = [];
  if (vouchers.length === 0) warnings.push(`Tally has no receipt vouchers dated in ${year}`);
  else if (left.length > 0)
    warnings.push(`${left.length} Tally receipt voucher${left.length === 1 ? "" : "s"} matched no receipt`);
  return { matched, notFound, skipped, warnings };
}
