// The plain parts of answering HTTP: replies as JSON, text or a file, paths
// taken from a URL, and request bodies (a multipart file part, a JSON text).
import { createReadStream, statSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Readable } from "node:stream";
import busboy from "busboy";
import { confinedPath, contentTypeOf, existingFileIn } from "../files.ts";

/** A failure answered with its status and its message as plain text. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

export function sendJson(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(text) });
  res.end(text);
}

export function sendText(res: ServerResponse, status: number, message: string): void {
  res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", "Content-Length": Buffer.byteLength(message) });
  res.end(message);
}

export function sendFile(req: IncomingMessage, res: ServerResponse, path: string, headers: Record<string, string> = {}): void {
  const size = statSync(path).size;
  res.writeHead(200, { "Content-Type": contentTypeOf(path), "Content-Length": size, ...headers });
  if (req.method === "HEAD") {
    res.end();
    return;
  }
  createReadStream(path)
    .on("error", () => res.destroy())
    .pipe(res);
}

/** Decodes a path taken from the URL; the raw text is used so that "../" is seen and refused, not resolved away. */
export function decodePath(raw: string): string {
  try {
    return decodeURIComponent(raw);
  } catch {
    throw new HttpError(400, "Malformed percent-encoding in the path");
  }
}

/**
 * A stored path taken from the URL, decoded segment by segment as the clients
 * encode it. A segment that is empty, "." or "..", or that decodes to a text
 * holding a slash, a backslash or a NUL, is refused.
 */
export function decodeStoredPath(raw: string): string {
  const segments = raw.split("/").map(decodePath);
  if (segments.some((s) => s === "" || s === "." || s === ".." || /[\\/\0]/.test(s))) {
    throw new HttpError(400, "Invalid path");
  }
  return segments.join("/");
}

/** A file inside `root` named by a client, or an HTTP error. */
export function fileIn(root: string, relativePath: string): string {
  const path = confinedPath(root, relativePath);
  if (path === null) throw new HttpError(400, "Invalid path");
  const file = existingFileIn(root, path);
  if (file === null) throw new HttpError(404, "Not found");
  return file;
}

/**
 * Reads the multipart part "file" and hands it to `store` as a stream. Other
 * parts are skipped; only the first "file" part counts.
 */
export function receiveFile<T>(
  req: IncomingMessage,
  maxBytes: number,
  store: (name: string, stream: Readable, truncated: () => boolean) => Promise<T>,
): Promise<T> {
  let parser: busboy.Busboy;
  try {
    parser = busboy({ headers: req.headers, defParamCharset: "utf8", limits: { files: 1, fileSize: maxBytes, fields: 50 } });
  } catch {
    return Promise.reject(new HttpError(400, "Expected a multipart form"));
  }
  return new Promise<T>((resolve, reject) => {
    let work: Promise<T> | null = null;
    let part: Readable | null = null;
    // A client that goes away mid-upload ends the stored part too, which removes it.
    req.on("close", () => {
      if (!req.complete) {
        part?.destroy(new Error("The upload was interrupted"));
        reject(new HttpError(400, "The upload was interrupted"));
      }
    });
    parser.on("file", (field, stream, info) => {
      if (field !== "file" || work) {
        stream.resume();
        return;
      }
      part = stream;
      let truncated = false;
      stream.on("limit", () => (truncated = true));
      work = store(info.filename ?? "", stream, () => truncated);
      work.catch(() => {}); // settled when the form ends
    });
    parser.on("error", () => reject(new HttpError(400, "Malformed multipart form")));
    parser.on("close", () => {
      if (!work) reject(new HttpError(400, 'The form has no "file" part'));
      else work.then(resolve, reject);
    });
    req.pipe(parser);
  });
}

export async function readJsonBody(req: IncomingMessage): Promise<unknown> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > 1024 * 1024) throw new HttpError(413, "Body too large");
    chunks.push(chunk as Buffer);
  }
  const text = Buffer.concat(chunks).toString("utf8");
  if (text.trim() === "") return {};
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, "Body must be JSON");
  }
}
