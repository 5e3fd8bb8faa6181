// The narration texts of payments, receipts and deposits. The row forms put a
// built narration into an empty narration field, the tables show it live; a
// record that lacks what its narration needs gets the placeholder text, and
// callers then keep (or show) the stored narration.

import { formatRecordDate } from "./recordDates";

/** What every builder answers when the record lacks what its narration needs. */
export const NARRATION_PLACEHOLDER = "Fill missing fields to generate narration";

const NARRATION_DATE_FORMAT = "dd/MM/yy";

const amountFormat = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

type DateValue = Date | string | null | undefined;
type AmountValue = number | string | null | undefined;
type TextValue = string | number | null | undefined;

/** A date as "dd/MM/yy" of its day; the empty text when missing or unreadable. */
function dateText(value: DateValue): string {
  return formatRecordDate(value, NARRATION_DATE_FORMAT);
}

/** An amount in "en-US" with two decimals; the empty text when missing, unreadable or 0. */
function amountText(value: AmountValue): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string" && value.trim() === "") return "";
  const amount = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(amount) || amount === 0) return "";
  return amountFormat.format(amount);
}

function text(value: TextValue): string {
  return value === null || value === undefined ? "" : String(value).trim();
}

const present = (...values: string[]) => values.every((value) => value !== "");

export interface PaymentNarrationInput {
  paymentType?: string | null;
  pvNo?: TextValue;
  pvDate?: DateValue;
  chequeNo?: TextValue;
  chequeDate?: DateValue;
  favoredTo?: TextValue;
  description?: TextValue;
  amount?: AmountValue;
  realizedDate?: DateValue;
  pdcEntry?: boolean;
  bankEntry?: boolean;
  bankReconciled?: boolean;
}

export function buildPaymentNarration(input: PaymentNarrationInput): string {
  const paymentType = input.paymentType ?? "";
  const pvNo = text(input.pvNo);
  const pvDate = dateText(input.pvDate);
  const chequeNo = text(input.chequeNo);
  const chequeDate = dateText(input.chequeDate);
  const favoredTo = text(input.favoredTo);
  const description = text(input.description);
  const amount = amountText(input.amount);
  const reference = `CHQ# ${chequeNo} DT: ${chequeDate}; Ref: PJV: ${pvNo} DT: ${pvDate}`;

  if (paymentType === "CASH") {
    if (!present(favoredTo, amount, pvDate, pvNo, chequeNo, chequeDate)) return NARRATION_PLACEHOLDER;
    const purpose = description !== "" ? ` FOR ${description}` : "";
    return `CASH WITHDRAWAL ${reference}${purpose} AED ${amount}`;
  }
  if (paymentType === "TT") {
    if (!present(description, favoredTo, amount)) return NARRATION_PLACEHOLDER;
    const on = pvDate !== "" ? ` on ${pvDate}` : "";
    return `TT Issued to ${favoredTo}${on} for ${description} AED ${amount}`;
  }
  if (!present(pvNo, pvDate, chequeNo, chequeDate, description, favoredTo, amount)) return NARRATION_PLACEHOLDER;
  const cheque = `${reference} ISSUED TO ${favoredTo} FOR ${description} AED ${amount}`;
  if (!isPostDatedCheque(paymentType, input.pvDate, input.chequeDate)) return cheque;
  // Once its PDC entry is made, a post-dated payment keeps its stored narration.
  return input.pdcEntry ? NARRATION_PLACEHOLDER : `PDC ${cheque}`;
}

/** A "CHEQUE" payment whose cheque date lies after its PV date. */
function isPostDatedCheque(paymentType: string, pvDate: DateValue, chequeDate: DateValue): boolean {
  if (paymentType !== "CHEQUE") return false;
  const pv = dayValue(pvDate);
  const cheque = dayValue(chequeDate);
  return pv !== null && cheque !== null && cheque > pv;
}

function dayValue(value: DateValue): number | null {
  const shown = dateText(value);
  if (shown === "") return null;
  const [day, month, year] = shown.split("/").map(Number);
  return year * 10000 + month * 100 + day;
}

export interface ReceiptNarrationInput {
  paymentType?: string | null;
  chequeNo?: TextValue;
  chequeDate?: DateValue;
  party?: TextValue;
  ref?: TextValue;
  amount?: AmountValue;
  depDate?: DateValue;
  realizationDate?: DateValue;
}

interface ReceiptParts {
  kind: "TT" | "CASH" | "CHEQUE";
  ready: boolean;
  party: string;
  amount: string;
  /** The deposit date, or for a transfer the realisation date when there is no deposit date. */
  date: string;
}

function receiptParts(input: ReceiptNarrationInput): ReceiptParts {
  const party = text(input.party);
  const amount = amountText(input.amount);
  const depDate = dateText(input.depDate);
  if (input.paymentType === "TT") {
    const date = depDate !== "" ? depDate : dateText(input.realizationDate);
    return { kind: "TT", ready: present(party, amount, date), party, amount, date };
  }
  if (input.paymentType === "CASH") {
    return { kind: "CASH", ready: present(party, amount, depDate), party, amount, date: depDate };
  }
  const ready = present(text(input.chequeNo), dateText(input.chequeDate), party, amount, depDate);
  return { kind: "CHEQUE", ready, party, amount, date: depDate };
}

export function isReceiptNarrationReady(input: ReceiptNarrationInput): boolean {
  return receiptParts(input).ready;
}

export function buildReceiptNarration(input: ReceiptNarrationInput): string {
  const { kind, ready, party, amount, date } = receiptParts(input);
  if (!ready) return NARRATION_PLACEHOLDER;
  const ref = text(input.ref);
  const from = `RECEIVED FROM ${party}${ref !== "" ? ` FOR ${ref}` : ""}`;
  if (kind === "TT") return `TT ${from} ON ${date} AED ${amount}`;
  if (kind === "CASH") return `CASH ${from} ON ${date} AED ${amount}`;
  const realized = dateText(input.realizationDate);
  const realizedPart = realized !== "" ? ` REALIZED ON ${realized}` : "";
  return `CHQ# ${text(input.chequeNo)} DT: ${dateText(input.chequeDate)} ${from} DEPOSITED ON ${date}${realizedPart} AED ${amount}`;
}

export interface DepositNarrationInput {
  date?: DateValue;
  /** The stored text: "yyyy-MM-dd" dates joined by ",", shown unchanged. */
  salesCashDate?: string | null;
  amount?: AmountValue;
  description?: TextValue;
  type?: TextValue;
}

export function buildDepositNarration(input: DepositNarrationInput): string {
  const amount = amountText(input.amount);
  const date = dateText(input.date);
  if (!present(amount, date)) return NARRATION_PLACEHOLDER;
  const type = text(input.type);
  const salesCash = input.salesCashDate ?? "";
  const description = text(input.description);
  return (
    (type !== "" ? `${type} ` : "") +
    (salesCash.trim() !== "" ? `SALES CASH DT: ${salesCash} ` : "") +
    (description !== "" ? `(${description}) ` : "") +
    `DEPOSITED ON ${date} AED ${amount}`
  );
}

/** The values of a row form whose narration is built as its fields are typed. */
export interface LiveNarrationValues {
  narration: string;
  /** The narration shown is the one the form built from the values (it follows them). */
  narrationBuilt: boolean;
}

/**
 * The values after a change, with the narration kept live: a narration the
 * row came with (neither empty nor the placeholder) is never rebuilt; an empty
 * `built` (the record lacks what its narration needs) leaves the row's empty
 * or placeholder text alone; otherwise, and for as long as the narration is
 * the one the form built, it is `built`, the text built from the values now.
 * So it follows the amount and the dates while they are typed, and never
 * keeps a half-typed amount. Gives back the same values when nothing changes.
 */
export function followBuiltNarration<V extends LiveNarrationValues>(values: V, built: string): V {
  if (!values.narrationBuilt) {
    const own = values.narration.trim();
    if ((own !== "" && own !== NARRATION_PLACEHOLDER) || built === "") return values;
  }
  return built === values.narration && values.narrationBuilt ? values : { ...values, narration: built, narrationBuilt: true };
}
