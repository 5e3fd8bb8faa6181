// How the row forms read an amount from what was typed. The amount field is a
// text field, so the form always holds the text as typed; a text that is not
// a plain decimal number is refused, never taken as 0 or as part of itself.

/**
 * A plain decimal number: an optional sign, whole digits (optionally grouped
 * by commas in threes, as amounts are shown), an optional decimal part. No
 * exponent, currency, blanks inside, other digits or other separators.
 */
const PLAIN_DECIMAL = /^[+-]?(?:(?:\d+|\d{1,3}(?:,\d{3})+)(?:\.\d*)?|\.\d+)$/;

/**
 * The amount a typed text stands for: blanks around it are ignored, an empty
 * text is 0 (as a new row starts); null for anything that does not read as a
 * finite plain decimal number ("12e", "1e309", "1.2.3", "AED 1,234.50",
 * digits of another script).
 */
export function parseAmountText(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  if (!PLAIN_DECIMAL.test(trimmed)) return null;
  const amount = Number(trimmed.replaceAll(",", ""));
  return Number.isFinite(amount) ? amount : null;
}

/** The largest amount, in either sign, that a record holds to the cent. */
export const MAX_AMOUNT = 999_999_999_999.99;
export const AMOUNT_TOO_LARGE = "Amount is too large";

/**
 * The refusal of an amount beyond what a record holds to the cent (above
 * 999,999,999,999.99 in either sign), or null; a number that cannot hold it
 * would be stored changed (99999999999999.99 reads back as …999.98).
 */
export function amountLimitIssue(amount: number | null): string | null {
  return amount !== null && Math.abs(amount) > MAX_AMOUNT ? AMOUNT_TOO_LARGE : null;
}
