// General helpers of the interface: the change set of an edited record and
// lists of texts. (Class names are merged by `cn` in ./utils.)

import { isValid } from "date-fns";
import { normalizeFlagForCompare } from "./flags";

export { TALLY_FLAG_FIELDS } from "./flags";

/** A value as JSON text, or its String form when it has none (undefined, a function) or cannot be written (a cycle). */
export function jsonText(value: unknown): string {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

// ---- edited records ---------------------------------------------------------

type Normalized = { none: true } | { none: false; text: string };

function normalizeForCompare(value: unknown): Normalized {
  if (value === null || value === undefined) return { none: true };
  const flagged = normalizeFlagForCompare(value);
  if (flagged instanceof Date) return { none: false, text: isValid(flagged) ? flagged.toISOString() : "" };
  if (typeof flagged === "object") return { none: false, text: jsonText(flagged) };
  return { none: false, text: String(flagged) };
}

/**
 * The fields of `next` that differ from `previous`, with their new values.
 * true equals "Yes", false equals the empty text, a number equals its text and
 * an absent value equals null; keys found only in `previous` are not looked at.
 */
export function diffChangedFields<T extends object>(next: T, previous: object, ignoreKeys: readonly string[] = []): Partial<T> {
  const changed: Partial<T> = {};
  const old = previous as Record<string, unknown>;
  for (const [key, value] of Object.entries(next)) {
    if (ignoreKeys.includes(key)) continue;
    const a = normalizeForCompare(value);
    const b = normalizeForCompare(old[key]);
    const same = a.none || b.none ? a.none && b.none : a.text === b.text;
    if (!same) (changed as Record<string, unknown>)[key] = value;
  }
  return changed;
}

/** A record without its null values, as the pages compare stored rows. */
export function withoutNullValues<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== null)) as Partial<T>;
}

/** The texts of a list, or of a JSON text holding a list; anything else gives []. */
export function parseStringList(value: unknown): string[] {
  let list = value;
  if (typeof value === "string") {
    try {
      list = JSON.parse(value);
    } catch {
      return [];
    }
  }
  return Array.isArray(list) ? list.filter((item): item is string => typeof item === "string") : [];
}
