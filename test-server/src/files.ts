// Files inside one folder: stored uploads and attachments, the web export, the
// installers. Every path from outside is confined to its folder.
import { randomBytes } from "node:crypto";
import { createWriteStream, mkdirSync, realpathSync, renameSync, rmSync, statSync } from "node:fs";
import { rm, writeFile } from "node:fs/promises";
import { extname, isAbsolute, join, relative, resolve, sep } from "node:path";
import type { Readable } from "node:stream";
import { pipeline } from "node:stream/promises";

const CONTENT_TYPES: Record<string, string> = {
  ".pdf": "application/pdf",
  ".jpg": "image/jpeg",
  ".jpeg": "image/jpeg",
  ".png": "image/png",
  ".gif": "image/gif",
  ".webp": "image/webp",
  ".bmp": "image/bmp",
  ".tif": "image/tiff",
  ".tiff": "image/tiff",
  ".heic": "image/heic",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
  ".csv": "text/csv; charset=utf-8",
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".map": "application/json",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
  ".xls": "application/vnd.ms-excel",
  ".xlsx": "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  ".dmg": "application/x-apple-diskimage",
  ".zip": "application/zip",
};

export function contentTypeOf(path: string): string {
  return CONTENT_TYPES[extname(path).toLowerCase()] ?? "application/octet-stream";
}

/** The longest stored name, in UTF-8 bytes. */
export const MAX_NAME_BYTES = 180;
/** A name's extension: its last dot and up to 16 characters after it, when some character not a dot comes before. */
const EXTENSION = /^(?=.*[^.].*\.)(.*)(\.[^.\s]{1,16})$/u;

const utf8Length = (text: string) => Buffer.byteLength(text, "utf8");

/** The longest start of `text` (whole characters) that fits in `limit` UTF-8 bytes. */
function cutToBytes(text: string, limit: number): string {
  let kept = "";
  for (const char of text) {
    if (utf8Length(kept) + utf8Length(char) > limit) break;
    kept += char;
  }
  return kept;
}

/** Letters, digits, blanks and ". _ ( ) + -" stay; control characters go; anything else becomes "_". */
function cleanCharacters(text: string): string {
  return text
    .normalize("NFC")
    .replace(/\p{Cc}/gu, "")
    .replace(/[^\p{L}\p{M}\p{N} ._()+-]/gu, "_")
    .replace(/\s+/g, " ");
}

/** Runs of dots become one; leading dots and blanks and trailing blanks go. */
function tidy(text: string): string {
  return text
    .replace(/\.{2,}/g, ".")
    .replace(/^[. ]+/, "")
    .trimEnd();
}

/**
 * The name a file from outside is stored under: the last component of what
 * the client sent, with control characters removed, anything but letters,
 * digits, blanks and ". _ ( ) + -" replaced by "_", no ".." and no leading
 * dot, at most 180 bytes with the extension kept; "document" plus the
 * extension when nothing else is left.
 */
export function sanitizeFileName(name: string): string {
  const last = (name.split(/[\\/]/).pop() ?? "").trim();
  const match = EXTENSION.exec(last);
  const cleanExtension = match ? cleanCharacters(match[2]) : "";
  const extension = cleanExtension === "." ? "" : cleanExtension;
  const base = tidy(cleanCharacters(match ? match[1] : last));
  const cut = tidy(cutToBytes(base, MAX_NAME_BYTES - utf8Length(extension))).replace(/[. ]+$/, "");
  return (cut === "" ? "document" : cut) + extension;
}

/**
 * The absolute path of `relativePath` inside `root`, or null when the text
 * would lead outside it: absolute, with ".." segments, or holding NUL bytes.
 * Only the text is looked at.
 */
export function confinedPath(root: string, relativePath: string): string | null {
  if (relativePath === "" || relativePath.includes("\0") || isAbsolute(relativePath)) return null;
  if (relativePath.split(/[\\/]/).includes("..")) return null;
  const candidate = resolve(root, relativePath);
  const inside = relative(root, candidate);
  if (inside === "" || inside.split(sep)[0] === ".." || isAbsolute(inside)) return null;
  return candidate;
}

/** The real path of an existing regular file at `path`, unless a link leads it out of `root`. */
export function existingFileIn(root: string, path: string): string | null {
  try {
    const real = realpathSync(path);
    if (!real.startsWith(realpathSync(root) + sep) || !statSync(real).isFile()) return null;
    return real;
  } catch {
    return null;
  }
}

export class FileTooLargeError extends Error {
  constructor(readonly limit: number) {
    super(`The file is larger than ${Math.floor(limit / (1024 * 1024))} MB`);
  }
}

/** The folder of stored uploads. A stored path is "<random>/<sanitised name>". */
export class FileStore {
  readonly root: string;

  constructor(
    root: string,
    readonly maxBytes: number,
  ) {
    mkdirSync(root, { recursive: true });
    this.root = realpathSync(root);
  }

  /** Stores bytes under a new path, which it returns. */
  async saveBytes(originalName: string, bytes: Uint8Array): Promise<string> {
    if (bytes.byteLength > this.maxBytes) throw new FileTooLargeError(this.maxBytes);
    const stored = this.newPath(originalName);
    await writeFile(this.absolute(stored), bytes);
    return stored;
  }

  /**
   * Stores a stream under a new path; a stream cut at the limit (`limit`, by
   * default the store's own) is refused and nothing is kept.
   */
  async saveStream(originalName: string, stream: Readable, truncated: () => boolean, limit = this.maxBytes): Promise<string> {
    const stored = this.newPath(originalName);
    try {
      await this.writeStream(stored, stream, truncated, limit);
    } catch (error) {
      await this.remove(stored);
      throw error;
    }
    return stored;
  }

  /**
   * Receives the new content of an existing stored path into a temporary file
   * beside it, which `replaceWith` then puts in its place (or `discard` drops).
   */
  async receiveReplacement(stored: string, stream: Readable, truncated: () => boolean, limit = this.maxBytes): Promise<string> {
    const temporary = `${stored}.${randomBytes(4).toString("hex")}.part`;
    await this.writeStream(temporary, stream, truncated, limit);
    return temporary;
  }

  /**
   * Puts received content in place of a stored path; with `renamed`, another
   * name in the same folder, it is stored under that name and the old file
   * goes. It does not wait: nothing runs between the caller's last look at
   * what it replaces and the swap.
   */
  replaceWith(temporary: string, stored: string, renamed = stored): void {
    renameSync(this.absolute(temporary), this.absolute(renamed));
    if (renamed !== stored) rmSync(this.absolute(stored), { force: true });
  }

  /** Drops received content that replaces nothing. */
  async discard(temporary: string): Promise<void> {
    await rm(this.absolute(temporary), { force: true });
  }

  /** Removes a file stored by `saveStream` or `saveBytes`, with its folder. */
  async remove(stored: string): Promise<void> {
    const folder = confinedPath(this.root, stored.split("/")[0]);
    if (folder !== null) await rm(folder, { recursive: true, force: true });
  }

  /** The file of a stored path: null when the path leads outside (invalid), undefined when it is missing. */
  resolve(stored: string): string | null | undefined {
    const path = confinedPath(this.root, stored);
    if (path === null) return null;
    return existingFileIn(this.root, path) ?? undefined;
  }

  private async writeStream(stored: string, stream: Readable, truncated: () => boolean, limit: number): Promise<void> {
    const target = this.absolute(stored);
    try {
      await pipeline(stream, createWriteStream(target));
      if (truncated()) throw new FileTooLargeError(limit);
    } catch (error) {
      await rm(target, { force: true });
      throw error;
    }
  }

  private newPath(originalName: string): string {
    const folder = randomBytes(8).toString("hex");
    mkdirSync(join(this.root, folder));
    return `${folder}/${sanitizeFileName(originalName)}`;
  }

  private absolute(stored: string): string {
    return join(this.root, ...stored.split("/"));
  }
}
