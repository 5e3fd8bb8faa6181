// General helpers of the interface: class-name merging, history values, the
// change set of an edited record and lists of texts.

import { clsx, type ClassValue } from "clsx";
import { format as formatDate, isValid, parseISO } from "date-fns";
import { twMerge } from "tailwind-merge";
import { DEFAULT_DATE_FORMAT } from "./dateFormatUtils";
import { normalizeFlagForCompare } from "./flags";

export { TALLY_FLAG_FIELDS } from "./flags";

/** One class text from texts, lists and condition maps; later utility classes win conflicts. */
export function mergeClassNames(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

// ---- history values -------------------------------------------------------

const ISO_DATE_OR_DATE_TIME = /^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$/i;
const LEADING_ISO_DATE = /^\d{4}-\d{2}-\d{2}/;
const MIDNIGHT_UTC = /^(\d{4}-\d{2}-\d{2})T00:00(?::00(?:\.0+)?)?(?:Z|[+-]00(?::?00)?)$/i;

/**
 * A text that reads as an ISO 8601 date or date-time, in "dd/MM/yy"; null
 * otherwise. A calendar date (a date alone, or midnight UTC as dates travel)
 * keeps its own day in every time zone; any other date-time is shown at its
 * instant in the local time zone.
 */
function historyDate(text: string): string | null {
  if (!ISO_DATE_OR_DATE_TIME.test(text)) return null;
  const calendarDay = MIDNIGHT_UTC.exec(text)?.[1] ?? (text.length === 10 ? text : null);
  const date = parseISO(calendarDay ?? text);
  return isValid(date) ? formatDate(date, DEFAULT_DATE_FORMAT) : null;
}

function fileNameOf(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return name === "" ? path : name;
}

function documentName(item: unknown): string {
  if (typeof item === "string") return fileNameOf(item);
  if (item !== null && typeof item === "object") {
    const { path, filePath } = item as { path?: unknown; filePath?: unknown };
    const stored = (typeof path === "string" && path) || (typeof filePath === "string" && filePath) || "";
    return stored === "" ? "document" : fileNameOf(stored);
  }
  return String(item);
}

function jsonText(value: unknown): string {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

/** A field value of an audit change as the histories show it. */
export function formatHistoryValue(value: unknown, field?: string): string {
  if (value === null || value === undefined || value === "") return "none";
  const isDocuments = field?.toLowerCase() === "documents";
  if (Array.isArray(value)) {
    if (value.length === 0) return "none";
    if (isDocuments) return value.map(documentName).join(", ");
    return value.map((item) => (item !== null && typeof item === "object" ? jsonText(item) : String(item))).join(", ");
  }
  if (typeof value === "object") return jsonText(value);
  const text = String(value);
  const dateLike = (field !== undefined && /date/i.test(field)) || (typeof value === "string" && LEADING_ISO_DATE.test(text));
  if (dateLike) {
    if (text.includes(",")) {
      return text
        .split(",")
        .map((piece) => piece.trim())
        .map((piece) => historyDate(piece) ?? piece)
        .join(", ");
    }
    return historyDate(text) ?? text;
  }
  return text;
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
