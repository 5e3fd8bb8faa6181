// How the histories show a changed field's value: "none" for nothing, file
// names for documents, dates in "dd/MM/yy", anything else as its text.

import { format as formatDate, isValid, parseISO } from "date-fns";
import { DEFAULT_DATE_FORMAT } from "@/lib/dateFormatUtils";
import { jsonText } from "@/lib/uiUtils";
import { isDocumentsField } from "./historyRules";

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

/** A field value of an audit change as the histories show it. */
export function formatHistoryValue(value: unknown, field?: string): string {
  if (value === null || value === undefined || value === "") return "none";
  const isDocuments = field !== undefined && isDocumentsField(field);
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
