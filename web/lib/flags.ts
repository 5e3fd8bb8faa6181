// The accounting-package flags `pdcEntry`, `bankEntry` and `bankReconciled`.
//
// The interface always writes a flag as the text "Yes" (set) or the empty
// text (not set). Older rows and other writers leave other values behind, and
// each reader of a flag keeps its own rule of what counts as set:
//
// | reader                                              | reads as set                          |
// |-----------------------------------------------------|---------------------------------------|
// | checkbox cells of the records table                 | "Yes" or true                         |
// | payments row form, payment narration, row alerts    | "Yes" or "OK"                         |
// | accounting-package posting and its flag cells       | true, or trimmed upper-case text YES, |
// |                                                     | OK, Y, TRUE or 1                      |
// | table search                                        | "Yes"/true as yes, "No"/false as no   |
// | comparison of an edited record with the stored one  | true equals "Yes", false equals ""    |
//
// So a payment whose `pdcEntry` is "OK" shows an unticked checkbox but counts
// as posted in the row form. Keep the readers apart: they are not meant to agree.

export const TALLY_FLAG_FIELDS: ReadonlySet<string> = new Set(["pdcEntry", "bankEntry", "bankReconciled"]);

export type FlagValue = string | boolean | null | undefined;

/** The value a flag is written as. */
export function flagText(set: boolean): "Yes" | "" {
  return set ? "Yes" : "";
}

/** Checkbox cells of the records table. */
export function isCheckboxFlagSet(value: unknown): boolean {
  return value === "Yes" || value === true;
}

/** The payments row form, the payment narration and the row alerts. */
export function isFormFlagSet(value: unknown): boolean {
  return value === "Yes" || value === "OK";
}

const TALLY_SET_TEXTS: ReadonlySet<string> = new Set(["YES", "OK", "Y", "TRUE", "1"]);

/** The accounting-package posting and its flag cells. */
export function isTallyFlagSet(value: unknown): boolean {
  if (value === true) return true;
  return typeof value === "string" && TALLY_SET_TEXTS.has(value.trim().toUpperCase());
}

/** The table search: "yes", "no", or null when the value is searched as nothing. */
export function flagSearchText(value: unknown): "yes" | "no" | null {
  if (value === "Yes" || value === true) return "yes";
  if (value === "No" || value === false) return "no";
  return null;
}

/** Comparison of edited records: true is "Yes" and false the empty text; other values stay. */
export function normalizeFlagForCompare<T>(value: T): T | "Yes" | "" {
  if (value === true) return "Yes";
  if (value === false) return "";
  return value;
}
