// The rules of the voucher preview: how its date is shown and checked, the
// totals of its lines, what may be edited for which flag, and the overrides a
// confirmed preview hands to the post. No state, no server access.

import { isValidDayMonthYear } from "@/lib/dateFormatUtils";
import type {
  TallyBankAllocation,
  TallyLineOverride,
  TallyPostOverrides,
  TallyPostPreview,
  TallyVoucherLine,
} from "@/lib/types/tally";
import { amountLimitIssue, parseAmountText } from "../../rules/amountText";

export const CHARGE_AMOUNT_ERROR = "The charge amount must be a number greater than zero";
export const VOUCHER_DATE_ERROR = "Enter the voucher date as a valid date in YYYYMMDD format";
export const OPEN_EDIT_ERROR = "Save or cancel the value you are editing first";

/** The line of a preview as the dialog reads it. */
export type PreviewLine = TallyVoucherLine;
export type BankAllocation = TallyBankAllocation;

/** A line's edited values: the ledger and the amount as typed. */
export interface LineEdit {
  ledger: string;
  amount: string;
}

/** The values the dialog lets the user change. */
export interface PreviewFields {
  date: string;
  voucherNumber: string;
  reference: string;
  narration: string;
  /** Per editable line, by its index in the preview's lines. */
  lines: Record<number, LineEdit>;
}

export type LineOverride = TallyLineOverride;
export type PreviewOverrides = TallyPostOverrides;

export type ConfirmOutcome = { ok: true; overrides: PreviewOverrides | undefined } | { ok: false; error: string };

export const isDebit = (line: Pick<PreviewLine, "side">) => line.side === "Debit";

/** The preview's lines (none when it has none). */
export function previewLines(preview: TallyPostPreview): PreviewLine[] {
  return Array.isArray(preview.lines) ? preview.lines : [];
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

/**
 * The preview's date as the date field shows it: trimmed; eight digits stay;
 * a day/month/year text (two- or four-digit year; a two-digit year is of the
 * 2000s) becomes yyyymmdd; any other text stays as it is.
 */
export function normalizePreviewDate(value: unknown): string {
  const trimmed = text(value).trim();
  if (/^\d{8}$/.test(trimmed)) return trimmed;
  const match = /^(\d{1,2})\/(\d{1,2})\/(\d{2}|\d{4})$/.exec(trimmed);
  if (!match) return trimmed;
  const [, day, month, year] = match;
  return `${year.length === 2 ? `20${year}` : year}${month.padStart(2, "0")}${day.padStart(2, "0")}`;
}

/**
 * The voucher date to send, YYYYMMDD, or null when the text is not a real
 * calendar date from 1900 on (eight digits, or a yyyy-mm-dd text).
 */
export function readVoucherDate(value: string): string | null {
  const trimmed = value.trim();
  const match = /^(\d{4})(\d{2})(\d{2})$/.exec(trimmed) ?? /^(\d{4})-(\d{2})-(\d{2})$/.exec(trimmed);
  if (!match) return null;
  const [, year, month, day] = match;
  if (Number(year) < 1900 || !isValidDayMonthYear(day, month, year)) return null;
  return `${year}${month}${day}`;
}

/** A line amount as typed: the number when it is one above 0 and not too large, else null. */
export function readLineAmount(typed: string): number | null {
  const amount = parseAmountText(typed);
  return amount !== null && amount > 0 && amountLimitIssue(amount) === null ? amount : null;
}

/** Why a typed line amount is refused: too large, else not a number above 0. */
export function lineAmountError(typed: string): string {
  return amountLimitIssue(parseAmountText(typed)) ?? CHARGE_AMOUNT_ERROR;
}

/** The editable values as a new preview starts them. */
export function initialFields(preview: TallyPostPreview): PreviewFields {
  const lines: Record<number, LineEdit> = {};
  previewLines(preview).forEach((line, index) => {
    if (line.editable) lines[index] = { ledger: text(line.ledger), amount: String(line.amount ?? "") };
  });
  return {
    date: normalizePreviewDate(preview.date),
    voucherNumber: text(preview.voucherNumber),
    reference: text(preview.reference),
    narration: text(preview.narration),
    lines,
  };
}

/** Whole hundredths, a half going up. */
export function toHundredths(value: number): number {
  return Math.round(Number((value * 100).toFixed(6))) / 100;
}

export interface VoucherTotals {
  debit: number;
  credit: number;
  /** Debit minus credit in whole hundredths. */
  difference: number;
  balanced: boolean;
}

/** The line's amount for the totals: its edited amount when it has one; 0 unless a number above 0. */
export function lineAmount(line: PreviewLine, edit: LineEdit | undefined): number {
  if (edit) return readLineAmount(edit.amount) ?? 0;
  return typeof line.amount === "number" && Number.isFinite(line.amount) && line.amount > 0 ? line.amount : 0;
}

export function voucherTotals(lines: readonly PreviewLine[], edits: Record<number, LineEdit>): VoucherTotals {
  let debit = 0;
  let credit = 0;
  lines.forEach((line, index) => {
    const amount = lineAmount(line, edits[index]);
    if (isDebit(line)) debit += amount;
    else credit += amount;
  });
  const difference = toHundredths(debit - credit);
  return { debit, credit, difference, balanced: Math.abs(difference) < 0.01 };
}

/** Which of the head fields apply to and may be changed for a flag. */
export interface FieldRules {
  dateEditable: boolean;
  voucherNumberEditable: boolean;
  referenceApplicable: boolean;
  referenceEditable: boolean;
  narrationApplicable: boolean;
}

const POSTS_VOUCHER = new Set(["BANK_ENTRY", "PDC_ENTRY"]);

export function fieldRules(preview: Pick<TallyPostPreview, "flagKind" | "voucherType">): FieldRules {
  const flag = text(preview.flagKind);
  const reco = flag === "BANK_RECO";
  const receipt = text(preview.voucherType).toLowerCase().includes("receipt");
  return {
    dateEditable: POSTS_VOUCHER.has(flag),
    voucherNumberEditable: !reco,
    referenceApplicable: !reco,
    referenceEditable: !reco && (!receipt || flag === "BANK_ENTRY"),
    narrationApplicable: POSTS_VOUCHER.has(flag),
  };
}

/** The amount of a line may be typed only on a Debit line the server marks editable. */
export const amountEditable = (line: PreviewLine) => Boolean(line.editable) && isDebit(line);

/** A line edit the line editor may take: a ledger and, where the amount can be typed, an amount above 0 and not too large. */
export function lineEditError(line: PreviewLine, edit: LineEdit): string | null {
  if (edit.ledger.trim() === "") return "Enter a ledger";
  if (amountEditable(line) && readLineAmount(edit.amount) === null) return lineAmountError(edit.amount);
  return null;
}

/**
 * The line overrides of the edited lines, or the amount's error when an
 * amount that can be typed is not a number above 0 or is too large. An amount that cannot be
 * typed is sent as the preview gave it and never stops the post.
 */
function lineOverrides(lines: readonly PreviewLine[], edits: Record<number, LineEdit>): LineOverride[] | string {
  const overrides: LineOverride[] = [];
  for (const [key, edit] of Object.entries(edits)) {
    const index = Number(key);
    const line = Number.isInteger(index) ? lines[index] : undefined;
    if (!line || !line.editable) continue;
    let amount = line.amount;
    if (amountEditable(line)) {
      const typed = readLineAmount(edit.amount);
      if (typed === null) return lineAmountError(edit.amount);
      amount = typed;
    }
    const ledger = edit.ledger.trim();
    if (ledger !== text(line.ledger).trim() || amount !== line.amount) {
      overrides.push({ index, ledger: ledger || text(line.ledger), amount });
    }
  }
  return overrides;
}

/**
 * What confirming a preview sends: the input error that stops it, or the
 * overrides of every changed value (undefined when nothing changed).
 */
export function buildOverrides(preview: TallyPostPreview, fields: PreviewFields): ConfirmOutcome {
  if (preview.localOnly) return { ok: true, overrides: undefined };
  const lines = lineOverrides(previewLines(preview), fields.lines);
  if (typeof lines === "string") return { ok: false, error: lines };
  const overrides: PreviewOverrides = {};
  if (fieldRules(preview).dateEditable) {
    const date = readVoucherDate(fields.date);
    if (date === null) return { ok: false, error: VOUCHER_DATE_ERROR };
    if (date !== text(preview.date)) overrides.date = date;
  }
  for (const key of ["narration", "reference", "voucherNumber"] as const) {
    if (fields[key] !== text(preview[key])) overrides[key] = fields[key];
  }
  if (lines.length > 0) overrides.lines = lines;
  return { ok: true, overrides: Object.keys(overrides).length > 0 ? overrides : undefined };
}

/** The badge of a voucher type. */
export function voucherBadge(voucherType: unknown): string {
  const type = text(voucherType).toLowerCase();
  if (type.includes("receipt")) return "RCPT";
  if (type.includes("journal")) return "JRNL";
  if (type.includes("contra")) return "CONT";
  if (type.includes("tt")) return "TT";
  return "CHQ";
}

/** The line that stands for the party: the first Debit line, else the first line. */
export function partyLine(lines: readonly PreviewLine[]): PreviewLine | undefined {
  return lines.find(isDebit) ?? lines[0];
}

/** The rows of a line's bank allocation, in order, present values only. */
export function bankAllocationRows(bank: BankAllocation): [string, string][] {
  const instrumentLabel = text(bank.transactionType).toLowerCase().includes("transfer") ? "UTR no." : "Cheque no.";
  const rows: [string, unknown][] = [
    ["Trans type", bank.transactionType],
    [instrumentLabel, bank.instrumentNumber],
    ["Chq date", bank.instrumentDate],
    ["Mode", bank.transferMode],
    ["Favouring", bank.paymentFavouring],
    ["Bank", bank.bankName],
    ["Cross", bank.chequeCrossComment],
  ];
  return rows.filter((row, index) => index === 0 || text(row[1]) !== "").map(([label, value]) => [label, text(value)]);
}
