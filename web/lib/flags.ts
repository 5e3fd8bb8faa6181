// The accounting-package flags `pdcEntry`, `bankEntry` and `bankReconciled`.
//
// The interface always writes a flag as the text "Yes" (set) or the empty
// text (not set). Older rows and other writers leave other values behind
// ("OK", "y", "TRUE", "1", true). Every part reads a flag by the one rule of
// `isFlagSet`: the table's checkbox cells, the row form, the narration, the
// row alerts, the accounting-package posting and the table search, so a box
// shown ticked in the table is ticked in the form and counts as set in both.

export const TALLY_FLAG_FIELDS: ReadonlySet<string> = new Set(["pdcEntry", "bankEntry", "bankReconciled"]);

/** The value a flag is written as. */
export function flagText(set: boolean): "Yes" | "" {
  return set ? "Yes" : "";
}

const SET_TEXTS: ReadonlySet<string> = new Set(["YES", "OK", "Y", "TRUE", "1"]);

/** Whether a stored flag is set: true, or a text whose trimmed upper-case form is YES, OK, Y, TRUE or 1. */
export function isFlagSet(value: unknown): boolean {
  if (value === true) return true;
  return typeof value === "string" && SET_TEXTS.has(value.trim().toUpperCase());
}

/**
 * The table search: "yes" for a set flag, "no" for a stored value that is
 * not set, null (searched as nothing) for an empty one.
 */
export function flagSearchText(value: unknown): "yes" | "no" | null {
  if (value === null || value === undefined || value === "") return null;
  if (typeof value !== "string" && typeof value !== "boolean" && typeof value !== "number") return null;
  return isFlagSet(value) ? "yes" : "no";
}

/** Comparison of edited records: true is "Yes" and false the empty text; other values stay. */
export function normalizeFlagForCompare<T>(value: T): T | "Yes" | "" {
  if (value === true) return "Yes";
  if (value === false) return "";
  return value;
}
