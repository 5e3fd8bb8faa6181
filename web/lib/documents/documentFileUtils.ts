// Names and kinds of attached files: the stored name an upload gets, the file
// kind a thumbnail shows, the documents a record still lacks.

import { format as formatDate, isValid, parseISO } from "date-fns";
import { ISO_DATE_FORMAT } from "../dateFormatUtils";
import type { DocumentRef } from "../types/document";
import type { DocumentConfig } from "../types/documentConfig";

export type FileKind = "image" | "pdf" | "unknown";

/** The document type of a document given as a plain stored path. */
export const GENERIC_DOCUMENT_TYPE = "GENERIC";

/** The longest stored name, in UTF-8 bytes. */
export const MAX_STORED_NAME_BYTES = 180;

/** The largest file a document page takes (the phone upload's limit too): 50 MiB. */
export const MAX_DOCUMENT_PAGE_BYTES = 50 * 1024 * 1024;

/** The stored name used when nothing of a name is left. */
const FALLBACK_STORED_NAME = "document";

const utf8 = new TextEncoder();
const byteLength = (text: string) => utf8.encode(text).length;

const IMAGE_EXTENSIONS: ReadonlySet<string> = new Set(["jpg", "jpeg", "png", "gif", "webp", "svg", "bmp"]);

/** The text after the last "/"; the whole path when that part is empty. */
export function getFileName(path: string): string {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return name === "" ? path : name;
}

/** A name or address without its query ("?...") and then its fragment ("#..."). */
function withoutQueryAndFragment(name: string): string {
  const query = name.indexOf("?");
  const cut = query < 0 ? name : name.slice(0, query);
  const hash = cut.indexOf("#");
  return hash < 0 ? cut : cut.slice(0, hash);
}

/** "image", "pdf" or "unknown": from the MIME type when it tells, else from the name's extension. */
export function getFileKind(name: string | null | undefined, mimeType?: string | null): FileKind {
  if (mimeType) {
    if (mimeType.startsWith("image/")) return "image";
    if (mimeType === "application/pdf") return "pdf";
  }
  if (!name) return "unknown";
  const cut = withoutQueryAndFragment(name);
  const extension = cut.slice(cut.lastIndexOf(".") + 1).toLowerCase();
  if (IMAGE_EXTENSIONS.has(extension)) return "image";
  return extension === "pdf" ? "pdf" : "unknown";
}

/** The MIME types the documents give files by the extension of their names. */
const MIME_BY_EXTENSION: Readonly<Record<string, string>> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  webp: "image/webp",
  gif: "image/gif",
  pdf: "application/pdf",
};

/** The MIME type the extension of a name (after its last ".", any case) stands for, if it is one of those known. */
export function mimeTypeOfName(name: string): string | undefined {
  const dot = name.lastIndexOf(".");
  return dot >= 0 ? MIME_BY_EXTENSION[name.slice(dot + 1).toLowerCase()] : undefined;
}

/** The extension a file of a known MIME type is named with (the first that stands for it: "jpg" for JPEG). */
export function extensionOfMimeType(type: string): string | undefined {
  return Object.keys(MIME_BY_EXTENSION).find((extension) => MIME_BY_EXTENSION[extension] === type);
}

/** A file type told by the first bytes of a file, and the extension a file of it is named with. */
interface Signature {
  mimeType: string;
  extension: string;
  matches: (head: Uint8Array) => boolean;
}

/** Whether `head` holds `expected` (bytes, or a text of one byte per character) at `offset`. */
function holds(head: Uint8Array, offset: number, expected: string | readonly number[]): boolean {
  const bytes = typeof expected === "string" ? [...expected].map((char) => char.charCodeAt(0)) : expected;
  return head.length >= offset + bytes.length && bytes.every((byte, index) => head[offset + index] === byte);
}

/** The sizes of the information header that follows a BMP file's own 14-byte header, one per format version. */
const BMP_INFO_HEADER_SIZES: ReadonlySet<number> = new Set([12, 40, 52, 56, 64, 108, 124]);

function isBmp(head: Uint8Array): boolean {
  if (!holds(head, 0, "BM") || !holds(head, 6, [0, 0, 0, 0]) || head.length < 18) return false;
  const infoSize = head[14] | (head[15] << 8) | (head[16] << 16) | (head[17] << 24);
  return BMP_INFO_HEADER_SIZES.has(infoSize);
}

/** The pictures and PDFs the attach dialog and the phone page take that their first bytes tell reliably. */
const SIGNATURES: readonly Signature[] = [
  {
    mimeType: "image/png",
    extension: "png",
    matches: (head) => holds(head, 0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  },
  { mimeType: "image/jpeg", extension: "jpg", matches: (head) => holds(head, 0, [0xff, 0xd8, 0xff]) },
  { mimeType: "image/gif", extension: "gif", matches: (head) => holds(head, 0, "GIF87a") || holds(head, 0, "GIF89a") },
  { mimeType: "image/webp", extension: "webp", matches: (head) => holds(head, 0, "RIFF") && holds(head, 8, "WEBP") },
  { mimeType: "image/bmp", extension: "bmp", matches: isBmp },
  { mimeType: "application/pdf", extension: "pdf", matches: (head) => holds(head, 0, "%PDF-") },
];

/** How many first bytes of a file `mimeTypeOfContent` looks at. */
export const SIGNATURE_BYTES = 18;

/** The MIME type the first bytes of a file show (a picture or a PDF), or undefined when they match none. */
export function mimeTypeOfContent(head: Uint8Array): string | undefined {
  return SIGNATURES.find((signature) => signature.matches(head))?.mimeType;
}

/** The extension a file of this type is named with: by the extension table, else by the content table. */
function extensionOfType(type: string): string | undefined {
  return extensionOfMimeType(type) ?? SIGNATURES.find((signature) => signature.mimeType === type)?.extension;
}

/**
 * A file whose name has no extension and whose type tells nothing known
 * (none, "application/octet-stream", or one without an extension here) typed
 * by its first bytes when they are those of a picture or PDF; any other file,
 * or one that cannot be read, as it is. Only the first bytes are read.
 */
export async function typedByContent(file: File): Promise<File> {
  if (getCountedExtension(file.name) !== null) return file;
  if (file.type && extensionOfType(file.type)) return file;
  let type: string | undefined;
  try {
    type = mimeTypeOfContent(new Uint8Array(await file.slice(0, SIGNATURE_BYTES).arrayBuffer()));
  } catch {
    return file;
  }
  return type ? new File([file], file.name, { type, lastModified: file.lastModified }) : file;
}

/**
 * A picked file whose name has no extension ("scan", "....") named with the
 * extension of its MIME type ("scan.png", "document.png"), so that it can be
 * told and shown as what it is once stored; any other file as it is.
 */
export function namedForItsType(file: File): File {
  if (getCountedExtension(file.name) !== null) return file;
  const extension = file.type ? extensionOfType(file.type) : undefined;
  if (!extension) return file;
  const stem = file.name.replace(/[.\s]+$/, "");
  return new File([file], `${stem || FALLBACK_STORED_NAME}.${extension}`, {
    type: file.type,
    lastModified: file.lastModified,
  });
}

/** A record's `documents` value as a list of references; a plain text is the path of a "GENERIC" document. */
export function normalizeDocuments(value: unknown): DocumentRef[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry: unknown) =>
    typeof entry === "string" ? { path: entry, type: GENERIC_DOCUMENT_TYPE } : (entry as DocumentRef),
  );
}

/**
 * True for a stored path, whose address comes from the connection; false for
 * an address to use as it is (http, https, blob, data, "/attachments/...")
 * and for the empty text.
 */
export function isStoredPath(text: string | null | undefined): boolean {
  if (!text) return false;
  const lower = text.toLowerCase();
  if (["http://", "https://", "blob:", "data:"].some((prefix) => lower.startsWith(prefix))) return false;
  return !text.startsWith("/attachments/");
}

const PATH_BYTE_KEPT = /^[A-Za-z0-9\-._~]$/;

/**
 * A stored path fit for an address: every UTF-8 byte but the unreserved
 * characters (letters, digits, "-", ".", "_", "~") percent-encoded, segment by
 * segment, the "/" separators kept.
 */
export function encodeStoredPath(path: string): string {
  return path
    .split("/")
    .map((segment) => {
      let out = "";
      for (const char of segment) {
        if (PATH_BYTE_KEPT.test(char)) {
          out += char;
          continue;
        }
        for (const byte of utf8.encode(char)) out += `%${byte.toString(16).toUpperCase().padStart(2, "0")}`;
      }
      return out;
    })
    .join("/");
}

/** Characters no file name may hold become "_"; white space runs become one blank; the ends are trimmed. */
export function sanitizeFileName(text: string): string {
  return text
    .replace(/[\\/:*?"<>|]/g, "_")
    .replace(/\s+/g, " ")
    .trim();
}

/**
 * The extension a picked file passes on to its stored name: the text after
 * the last "." of the name without query and fragment, counted only when it
 * is 1 to 8 ASCII letters or digits.
 */
export function getCountedExtension(originalName: string): string | null {
  const cut = withoutQueryAndFragment(originalName);
  const dot = cut.lastIndexOf(".");
  if (dot < 0) return null;
  const extension = cut.slice(dot + 1);
  return /^[A-Za-z0-9]{1,8}$/.test(extension) ? extension : null;
}

function withExtension(name: string, extension: string | null): string {
  if (extension === null) return name;
  const suffix = `.${extension}`;
  return name.toLowerCase().endsWith(suffix.toLowerCase()) ? name : name + suffix;
}

function withPage(name: string, pageIndex?: number | null, pageTotal?: number | null): string {
  if (pageIndex == null || pageTotal == null || pageTotal < 2) return name;
  const suffix = `-p${pageIndex}`;
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) + suffix + name.slice(dot) : name + suffix;
}

/** The longest start of `text` that fits in `maxBytes` UTF-8 bytes, never splitting a character. */
function cutToBytes(text: string, maxBytes: number): string {
  let bytes = 0;
  let end = 0;
  for (const char of text) {
    const size = byteLength(char);
    if (bytes + size > maxBytes) break;
    bytes += size;
    end += char.length;
  }
  return text.slice(0, end);
}

/**
 * A name from outside made safe to store: control characters dropped, "/" and
 * "\" made "_", every ".." run cut to one ".", no leading "."; at most
 * `maxBytes` UTF-8 bytes, cut before the extension so that it stays. A name
 * with nothing left before its extension becomes "document" plus the
 * extension.
 */
export function makeSafeStoredName(name: string, maxBytes: number = MAX_STORED_NAME_BYTES): string {
  let safe = name.replace(/[\u0000-\u001f\u007f-\u009f]/g, "");
  safe = safe
    .replace(/[\\/]/g, "_")
    .replace(/\.{2,}/g, ".")
    .trim();
  const extension = getCountedExtension(safe);
  const suffix = extension === null ? "" : `.${extension}`;
  let stem = safe.slice(0, safe.length - suffix.length);
  stem = stem.replace(/^[.\s]+/, "");
  if (stem === "") {
    // Only a hidden-file style name (".pdf") or nothing at all.
    stem = FALLBACK_STORED_NAME;
  }
  const room = Math.max(0, maxBytes - byteLength(suffix));
  return cutToBytes(stem, room).trimEnd() + suffix;
}

/** What the stored name of an uploaded file is built from. */
export interface DocumentNamingInput {
  documentType: string;
  namingFormat?: string | null;
  recordId?: string | null;
  recordData: Readonly<Record<string, unknown>>;
  originalName: string;
  /** Position from 1 among the pages of this document type. */
  pageIndex?: number | null;
  pageTotal?: number | null;
}

/** A field read for a default name: a text trimmed, a number as its decimal text, else empty. */
function fieldText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

const isEmptyDateValue = (value: unknown) =>
  value === null || value === undefined || (typeof value === "string" && value.trim() === "");

/** A wire calendar date (midnight UTC) or a plain "yyyy-MM-dd" is that day wherever the user is. */
const CALENDAR_DATE = /^(\d{4}-\d{2}-\d{2})(T00:00:00(\.0+)?Z)?$/;

/**
 * The record's date as "yyyy-MM-dd": the first non-empty of `date`, `pvDate`,
 * `depDate`, else today. A date that does not read as one fails the naming.
 */
function recordDateText(recordData: Readonly<Record<string, unknown>>, now: Date): string {
  const value = [recordData.date, recordData.pvDate, recordData.depDate].find((v) => !isEmptyDateValue(v));
  if (value === undefined) return formatDate(now, ISO_DATE_FORMAT);
  if (typeof value === "string") {
    const text = value.trim();
    const calendar = CALENDAR_DATE.exec(text);
    const date = parseISO(text);
    if (!isValid(date)) throw new Error(`The record date "${text}" is not a date`);
    return calendar && isValid(parseISO(calendar[1])) ? calendar[1] : formatDate(date, ISO_DATE_FORMAT);
  }
  const date = value instanceof Date ? value : typeof value === "number" ? new Date(value) : null;
  if (date === null || !isValid(date)) throw new Error("The record date is not a date");
  return formatDate(date, ISO_DATE_FORMAT);
}

function nameFromFormat(input: DocumentNamingInput, format: string, now: Date): string {
  let name = format.replaceAll("{id}", input.recordId ?? "");
  const date = recordDateText(input.recordData, now);
  name = name.replaceAll("{date}", date);
  for (const [field, value] of Object.entries(input.recordData)) {
    if (typeof value === "string" || typeof value === "number") {
      name = name.replaceAll(`{${field}}`, String(value));
    }
  }
  return name;
}

function defaultName(input: DocumentNamingInput): string {
  const data = input.recordData;
  const id = fieldText(input.recordId);
  const pvNo = fieldText(data.pvNo);
  const chequeNo = fieldText(data.chequeNo);
  switch (input.documentType) {
    case "PAYMENT_VOUCHER":
      if (pvNo) return `PV-${pvNo}`;
      if (chequeNo) return `PV-CHQ-${chequeNo}`;
      return id ? `PV-${id}` : "PV";
    case "CHEQUE_COPY":
      if (chequeNo) return `CHQ-${chequeNo}`;
      if (pvNo) return `CHQ-PV-${pvNo}`;
      return id ? `CHQ-${id}` : "CHQ";
    default: {
      const reference = [data.ref, data.pvNo, data.refNo, data.depNo].map(fieldText).find((text) => text !== "") || id;
      const head = [reference, fieldText(data.description)].filter((text) => text !== "").join("-");
      return head ? `${head} ${input.documentType.replaceAll("_", " ")}` : input.documentType;
    }
  }
}

/**
 * The stored name to upload a file under: the naming format of its document
 * type filled from the record, else a default name from the record's
 * numbers; then the picked file's extension and, for a type with several
 * pages, "-p" and the page number. The result is always a safe stored name.
 * Throws when a format is given and the record's date does not read as a date.
 */
export function buildDocumentFileName(input: DocumentNamingInput, now: Date = new Date()): string {
  const format = input.namingFormat ?? "";
  let name: string;
  if (format !== "") {
    name = sanitizeFileName(nameFromFormat(input, format, now));
  } else {
    name = sanitizeFileName(defaultName(input));
    if (name === "") return makeSafeStoredName(input.originalName);
  }
  const pageTotal = input.pageTotal ?? 0;
  const pageRoom = input.pageIndex != null && pageTotal >= 2 ? byteLength(`-p${input.pageIndex}`) : 0;
  const named = withExtension(name, getCountedExtension(input.originalName));
  return withPage(makeSafeStoredName(named, MAX_STORED_NAME_BYTES - pageRoom), input.pageIndex, input.pageTotal);
}

/** The payment types a configuration's `requiredFor` names, trimmed and upper-cased; none when it is empty. */
export function requiredForTypes(requiredFor: string | null | undefined): string[] {
  if (requiredFor == null || requiredFor.trim() === "") return [];
  return requiredFor.split(",").map((part) => part.trim().toUpperCase());
}

/**
 * The configurations required for this payment type that no document of the
 * list fulfils, in list order. A configuration limited to some payment types
 * (`requiredFor`, comma-separated) is not required without a payment type.
 */
export function getMissingRequiredDocuments(
  configs: readonly DocumentConfig[],
  documents: unknown,
  paymentType?: string | null,
): DocumentConfig[] {
  const present = new Set(normalizeDocuments(documents).map((document) => document?.type));
  const wanted = paymentType ? paymentType.trim().toUpperCase() : "";
  const isRequired = (config: DocumentConfig) => {
    if (config.isRequired !== true) return false;
    const types = requiredForTypes(config.requiredFor);
    if (types.length === 0) return true;
    return wanted !== "" && types.includes(wanted);
  };
  return configs.filter((config) => isRequired(config) && !present.has(config.documentType));
}
