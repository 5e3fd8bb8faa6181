// The sales-cash dates of a deposit: the calendar days of the cash sales it
// carries, held as "yyyy-MM-dd" texts joined by "," and typed as dates in the
// display format separated by commas.

import {
  caretAfterDigits,
  completeDigitCount,
  formatIsoDate,
  formatMaskedDigits,
  isValidIsoDate,
  readMaskedDigits,
  type ParsedDateFormat,
} from "@/lib/dateFormatUtils";

/** The parts of a stored list, blanks around the commas dropped; empty parts left out. */
export function salesCashDateList(value: string | null | undefined): string[] {
  if (value === null || value === undefined) return [];
  return value
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

/** Days chosen in a calendar as the stored list: ascending, each once. */
export function joinSalesCashDays(days: readonly string[]): string {
  return [...new Set(days)].sort().join(",");
}

/** How the list is shown: each date in the display format (a part that is no date as written), joined by ", ". */
export function salesCashDisplayText(value: string | null | undefined, parsed: ParsedDateFormat): string {
  return salesCashDateList(value)
    .map((part) => (isValidIsoDate(part) ? formatIsoDate(part, parsed) : part))
    .join(", ");
}

/** The field's hint: the format, a comma and a blank, the format again and three dots. */
export function salesCashPlaceholder(format: string): string {
  return `${format}, ${format}...`;
}

/** What a typed text makes of the sales-cash dates. */
export interface TypedSalesCashDates {
  /** The text the field shows: each part re-masked, empty parts dropped, joined by ", ". */
  shown: string;
  /** Where the caret goes in `shown`: after as many digits as were before it in the typed text. */
  caret: number;
  /**
   * The value the form takes: the dates joined by "," when every part is a
   * finished real date; empty when nothing is typed; otherwise each finished
   * part as its date and each other part as shown, so that the form never
   * keeps its earlier dates behind a text the user is changing, and the date
   * check refuses the save until every part is a date.
   */
  value: string;
  /** Some part is finished but not every part is a finished real date. */
  invalid: boolean;
}

type PartReading = { shown: string } & ({ state: "date"; iso: string } | { state: "bad" } | { state: "unfinished" });

function readPart(part: string, parsed: ParsedDateFormat): PartReading | null {
  const allDigits = part.replace(/\D/g, "");
  if (allDigits === "") return null;
  const digits = allDigits.slice(0, completeDigitCount(parsed, allDigits));
  const read = readMaskedDigits(digits, parsed);
  switch (read.state) {
    case "complete":
      return { state: "date", iso: read.iso, shown: formatIsoDate(read.iso, parsed) };
    case "waiting":
      // Six digits of a year that may go on to four: a date already, read with its two-digit year.
      return { state: "date", iso: read.iso, shown: formatMaskedDigits(digits, parsed) };
    case "invalid":
      return { state: "bad", shown: formatMaskedDigits(digits, parsed) };
    default:
      return { state: "unfinished", shown: formatMaskedDigits(digits, parsed) };
  }
}

/** Reads the text as typed (with the caret where it was) into the shown text, the caret, the value and the mark. */
export function readTypedSalesCashDates(typed: string, caret: number, parsed: ParsedDateFormat): TypedSalesCashDates {
  const parts = typed
    .split(",")
    .map((part) => readPart(part, parsed))
    .filter((part): part is PartReading => part !== null);
  const shown = parts.map((part) => part.shown).join(", ");
  const allDates = parts.length > 0 && parts.every((part) => part.state === "date");
  const anyFinished = parts.some((part) => part.state !== "unfinished");
  const value = parts.map((part) => (part.state === "date" ? part.iso : part.shown)).join(",");
  return {
    shown,
    caret: caretAfterDigits(typed, caret, shown),
    value,
    invalid: anyFinished && !allDates,
  };
}
