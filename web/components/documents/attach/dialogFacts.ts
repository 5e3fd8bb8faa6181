// What the attach dialog's header shows of the record.

import { format, isValid } from "date-fns";
import { isValidIsoDate } from "@/lib/dateFormatUtils";

export interface RecordFact {
  label: string;
  value: string;
}

const amountFormat = new Intl.NumberFormat("en-US", { style: "currency", currency: "AED" });

/** A field's value as shown: a text trimmed, a number as its decimal text, anything else empty. */
function shownText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

function firstShown(record: Readonly<Record<string, unknown>>, fields: readonly string[]): string {
  for (const field of fields) {
    const text = shownText(record[field]);
    if (text) return text;
  }
  return "";
}

/** The entity type with its first underscore shown as a space ("BANK_PAYMENT" → "BANK PAYMENT"). */
export function entityTypeLabel(mainType: string): string {
  return mainType.replace("_", " ");
}

/** The payment type badge: the record's, else "CHEQUE". */
export function paymentTypeBadge(record: Readonly<Record<string, unknown>>): string {
  return shownText(record.paymentType) || "CHEQUE";
}

/** A text's calendar date: a leading "yyyy-MM-dd" is that day (it travels as midnight UTC), else what the text parses to. */
function parseShownDate(text: string): Date | null {
  const isoDay = /^(\d{4})-(\d{2})-(\d{2})(?:$|T)/.exec(text);
  if (isoDay) {
    if (!isValidIsoDate(`${isoDay[1]}-${isoDay[2]}-${isoDay[3]}`)) return null;
    return new Date(Number(isoDay[1]), Number(isoDay[2]) - 1, Number(isoDay[3]));
  }
  const parsed = new Date(text);
  return isValid(parsed) ? parsed : null;
}

/** The record's date as "dd MMM yyyy" when the first non-empty date field is a readable text, else `today`. */
export function factDate(record: Readonly<Record<string, unknown>>, today: Date): string {
  const value = ["date", "pvDate", "depDate"].map((field) => record[field]).find((v) => shownText(v) !== "");
  const parsed = typeof value === "string" ? parseShownDate(value.trim()) : null;
  return format(parsed ?? today, "dd MMM yyyy");
}

/** The strip of facts under the dialog's title. */
export function recordFacts(
  record: Readonly<Record<string, unknown>>,
  recordId: string | null | undefined,
  today: Date,
): RecordFact[] {
  const facts: RecordFact[] = [
    { label: "Reference", value: firstShown(record, ["pvNo", "refNo", "depNo"]) || shownText(recordId) || "NEW" },
  ];
  const pvNo = shownText(record.pvNo);
  if (pvNo) facts.push({ label: "PV No", value: pvNo });
  const chequeNo = shownText(record.chequeNo);
  if (chequeNo) facts.push({ label: "Chq No", value: chequeNo });
  facts.push({ label: "Date", value: factDate(record, today) });
  const amount = record.amount;
  if (amount !== undefined && amount !== null && amount !== "") {
    const value = typeof amount === "number" ? amount : Number(amount);
    facts.push({ label: "Amount", value: Number.isFinite(value) ? amountFormat.format(value) : String(amount) });
  }
  return facts;
}
