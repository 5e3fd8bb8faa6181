// HTTP endpoints on the socket's port: probe, uploads, attachments, installers,
// the phone upload session and page, and (when enabled) the test controls.
import { seedStatements, type StatementSeed } from "./statements/seed.ts";
import { randomUUID } from "node:crypto";
import { createReadStream, statSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";
import { extname, join } from "node:path";
import type { Readable } from "node:stream";
import busboy from "busboy";
import type { Backend, ReplyRule, UpdateAnnouncement } from "./backend.ts";
import { findSession, noteFile, sessionState, wireSession } from "./commands/documents.ts";
import { FileTooLargeError, confinedPath, contentTypeOf, existingFileIn } from "./files.ts";
import { kindNamed } from "./records/kinds.ts";
import { backupControl } from "./commands/backup.ts";
import { HeldDownloads } from "./heldDownloads.ts";
import { reminderControl } from "./commands/reminders.ts";
import { tallyControl } from "./commands/tallyControl.ts";
import {
  alertPaymentActions,
  raiseActionItem,
  readActionItemInput,
  readNotificationInput,
  readPaymentAlerts,
  sendNotification,
} from "./commands/notifications.ts";
import { announceUpdate, announcementOfDownload, readAnnouncement } from "./commands/updates.ts";
import { isPlainObject } from "./protocol.ts";
import { nameForKind, readHead, uploadKindOf, type UploadKind } from "./uploadKinds.ts";

export interface HttpOptions {
  backend: Backend;
  /** Folder of the web export (web/out), or null when there is none. */
  webExportDir: string | null;
  /** Folder of installers served under /downloads/, or null. */
  downloadsDir: string | null;
  /** Origins allowed to read the answers from a page; "*" allows any. */
  corsOrigins: string[];
  /** The address this server is bound to, for /probe when the request names no usable host. */
  fallbackHost: () => string;
  testHooks: boolean;
  /** Largest page a phone may upload into a session. */
  maxPhoneUploadBytes: number;
}

class HttpError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

function sendJson(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(text) });
  res.end(text);
}

function sendText(res: ServerResponse, status: number, message: string): void {
  res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", "Content-Length": Buffer.byteLength(message) });
  res.end(message);
}

function sendFile(req: IncomingMessage, res: ServerResponse, path: string, headers: Record<string, string> = {}): void {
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
function decodePath(raw: string): string {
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
function decodeStoredPath(raw: string): string {
  const segments = raw.split("/").map(decodePath);
  if (segments.some((s) => s === "" || s === "." || s === ".." || /[\\/\0]/.test(s))) {
    throw new HttpError(400, "Invalid path");
  }
  return segments.join("/");
}

/** A file inside `root` named by a client, or an HTTP error. */
function fileIn(root: string, relativePath: string): string {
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
function receiveFile<T>(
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

async function readJsonBody(req: IncomingMessage): Promise<unknown> {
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

export function createHttpHandler(options: HttpOptions) {
  const { backend } = options;
  const files = backend.files;
  const heldDownloads = new HeldDownloads();

  function allowOrigin(req: IncomingMessage, res: ServerResponse): void {
    const origin = req.headers.origin;
    if (!origin) return;
    if (options.corsOrigins.includes("*") || options.corsOrigins.includes(origin)) {
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Vary", "Origin");
    }
  }

  function probe(req: IncomingMessage, res: ServerResponse): void {
    const host = req.headers.host;
    const usable = host && /^[A-Za-z0-9.\-:[\]]+$/.test(host) ? host : options.fallbackHost();
    sendJson(res, 200, { ws_url: `ws://${usable}/ws` });
  }

  async function upload(req: IncomingMessage, res: ServerResponse): Promise<void> {
    if (backend.failingUploads > 0) {
      backend.failingUploads -= 1;
      throw new HttpError(500, "Upload refused by a test control");
    }
    const stored = await receiveFile(req, files.maxBytes, async (name, stream, truncated) => {
      const path = await files.saveStream(name, stream, truncated);
      return { path, name };
    });
    const size = statSync(files.resolve(stored.path) as string).size;
    noteFile(backend.store, stored.path, stored.name, size, new Date(backend.clock()));
    sendJson(res, 200, { filePath: stored.path });
  }

  /**
   * The session a phone addresses while it takes pages: 404 when there is none
   * (or it was cancelled), 410 when it has expired or was completed.
   */
  function openSession(rawId: string) {
    const session = findSession(backend.store, decodePath(rawId));
    if (!session) throw new HttpError(404, "Upload session not found");
    const state = sessionState(session, backend.clock());
    if (state === "closed") throw new HttpError(410, "Upload session already completed");
    if (state === "expired") throw new HttpError(410, "Upload session expired");
    return session;
  }

  function phoneSession(res: ServerResponse, rawId: string): void {
    // While it accepts pages the session reads as PENDING, so the same code can be scanned again.
    sendJson(res, 200, { ...wireSession(openSession(rawId)), status: "PENDING" });
  }

  /**
   * Reads the phone's file part, refusing an empty file (400, "The file is
   * empty") and anything whose first bytes are not those of an accepted kind
   * (415, `accepts`), and hands it on with its kind. A refused part is
   * drained so that the form still ends.
   */
  function receivePhoneFile<T>(
    req: IncomingMessage,
    accepts: (kind: UploadKind) => boolean,
    refusal: string,
    store: (name: string, kind: UploadKind, stream: Readable, truncated: () => boolean) => Promise<T>,
  ): Promise<T> {
    // The parser counts a part that reaches its limit as cut, so it is given one byte more: a file of exactly the limit is taken.
    return receiveFile(req, options.maxPhoneUploadBytes + 1, async (name, stream, truncated) => {
      const { head, body } = await readHead(stream);
      if (head.length === 0) {
        body.resume();
        throw new HttpError(400, "The file is empty");
      }
      const kind = uploadKindOf(head);
      if (!kind || !accepts(kind)) {
        body.resume();
        throw new HttpError(415, refusal);
      }
      return store(name, kind, body, truncated);
    });
  }

  async function phoneUpload(req: IncomingMessage, res: ServerResponse, rawId: string, query: URLSearchParams) {
    const session = openSession(rawId);
    const limit = options.maxPhoneUploadBytes;
    const fileId = query.get("fileId");
    if (fileId !== null) {
      const page = session.pages.find((p) => p.id === fileId);
      if (!page) throw new HttpError(404, "Page not found");
      await receivePhoneFile(
        req,
        (kind) => kind.kind === "image",
        "Only a picture can replace a page",
        (_name, _kind, stream, truncated) => files.replaceStream(page.filePath, stream, truncated, limit),
      );
      sendJson(res, 200, page);
      return;
    }
    const stored = await receivePhoneFile(
      req,
      () => true,
      "Only photos (JPEG, PNG, GIF, WebP, BMP) or PDF files can be uploaded",
      async (name, kind, stream, truncated) => {
        const shownName = nameForKind(name.trim() || "photo", kind);
        return { path: await files.saveStream(shownName, stream, truncated, limit), name: shownName };
      },
    );
    // The session may have ended while the file was on its way: then nothing is kept.
    if (sessionState(session, backend.clock()) !== "open" || findSession(backend.store, session.id) !== session) {
      await files.remove(stored.path);
      openSession(rawId);
      throw new HttpError(410, "Upload session expired");
    }
    const now = new Date(backend.clock());
    noteFile(backend.store, stored.path, stored.name, statSync(files.resolve(stored.path) as string).size, now);
    const page = { id: randomUUID(), filePath: stored.path };
    session.pages.push(page);
    session.status = "UPLOADED";
    backend.store.changed();
    backend.push("DATA_CHANGED", {
      type: kindNamed(session.mainType).recordType,
      action: "attachment_uploaded",
      session_id: session.id,
      record_id: session.recordId,
      sub_type: session.subType,
      file_path: stored.path,
    });
    sendJson(res, 200, page);
  }

  /** Files of the web export; "/m-upload" is served from "m-upload.html". */
  function webExport(req: IncomingMessage, res: ServerResponse, path: string): void {
    const root = options.webExportDir;
    if (!root) throw new HttpError(404, "The web interface is not built (no web export folder)");
    let relativePath = decodePath(path).replace(/^\/+/, "");
    if (relativePath === "" || relativePath.endsWith("/")) relativePath += "index.html";
    else if (extname(relativePath) === "") relativePath += ".html";
    const file = fileIn(root, relativePath);
    const headers: Record<string, string> = file.endsWith(".html") ? { "Cache-Control": "no-cache" } : {};
    sendFile(req, res, file, headers);
  }

  /**
   * The announcement a test makes: `announcement` (an object, or null to
   * withdraw it), or `fileName` and `version` (and `platform`) of an installer
   * in the downloads folder, whose size and digest are read from the file.
   */
  function updateOfTest(body: Record<string, unknown>): UpdateAnnouncement | null {
    if (!("fileName" in body)) return readAnnouncement(body.announcement);
    if (!options.downloadsDir) throw new Error("The server serves no downloads folder");
    if (typeof body.fileName !== "string" || typeof body.version !== "string") {
      throw new Error("fileName and version must be texts");
    }
    const platform = typeof body.platform === "string" ? body.platform : undefined;
    return announcementOfDownload(options.downloadsDir, body.fileName, body.version, platform);
  }

  async function testControl(req: IncomingMessage, res: ServerResponse, action: string): Promise<void> {
    const body = await readJsonBody(req);
    if (!isPlainObject(body)) throw new HttpError(400, "Body must be a JSON object");
    switch (action) {
      case "push":
        if (typeof body.event !== "string") throw new HttpError(400, "event must be a text");
        try {
          backend.push(body.event, body.data ?? null);
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        break;
      case "close-connections":
        backend.closeConnections({
          terminate: body.terminate === true,
          code: typeof body.code === "number" ? body.code : undefined,
        });
        break;
      case "refuse-auth":
        backend.authRefusal =
          body.mode === "error"
            ? { mode: "error", message: typeof body.message === "string" ? body.message : "Authentication refused" }
            : body.mode === "unauthenticated"
              ? { mode: "unauthenticated" }
              : null;
        break;
      case "reply-rule":
        backend.addReplyRule(body as ReplyRule);
        break;
      case "clear-reply-rules":
        backend.clearReplyRules();
        break;
      case "fail-uploads":
        backend.failingUploads = typeof body.times === "number" && body.times >= 0 ? Math.floor(body.times) : 1;
        break;
      case "update":
        try {
          announceUpdate(backend, updateOfTest(body));
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        break;
      case "tally":
        try {
          tallyControl(backend, body);
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        break;
      case "statements": {
        let seeded;
        try {
          seeded = seedStatements(backend, body as StatementSeed);
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ importBatchId: seeded.importBatchId, ids: seeded.lines.map((line) => line.id) }));
        return;
      }
      case "downloads":
        try {
          heldDownloads.control(body);
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        break;
      case "backup":
        try {
          backupControl(backend, body);
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        break;
      case "reminders":
        try {
          sendJson(res, 200, reminderControl(backend, body));
          return;
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
      case "notification":
      case "action-item":
      case "payment-alert":
        try {
          if (action === "notification") sendNotification(backend, readNotificationInput(body));
          else if (action === "action-item") raiseActionItem(backend, readActionItemInput(body));
          else alertPaymentActions(backend, readPaymentAlerts(body));
        } catch (error) {
          throw new HttpError(400, (error as Error).message);
        }
        break;
      default:
        throw new HttpError(404, "Unknown test control");
    }
    res.writeHead(204);
    res.end();
  }

  async function route(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const [rawPath, rawQuery = ""] = (req.url ?? "/").split("?", 2);
    const query = new URLSearchParams(rawQuery);
    const method = req.method ?? "GET";
    const read = method === "GET" || method === "HEAD";
    let match: RegExpExecArray | null;

    if (rawPath === "/probe" && read) return probe(req, res);
    if (rawPath === "/api/upload" && method === "POST") return upload(req, res);
    if ((match = /^\/api\/upload\/([^/]+)$/.exec(rawPath)) && method === "POST") {
      return phoneUpload(req, res, match[1], query);
    }
    if ((match = /^\/api\/session\/([^/]+)$/.exec(rawPath)) && read) return phoneSession(res, match[1]);
    if (rawPath.startsWith("/attachments/") && read) {
      const file = fileIn(files.root, decodeStoredPath(rawPath.slice("/attachments/".length)));
      return sendFile(req, res, file, { "X-Content-Type-Options": "nosniff", "Content-Security-Policy": "sandbox" });
    }
    if (rawPath.startsWith("/downloads/") && read) {
      const name = decodePath(rawPath.slice("/downloads/".length));
      if (!options.downloadsDir || name.includes("/") || name.includes("\\")) throw new HttpError(404, "Not found");
      const file = fileIn(options.downloadsDir, name);
      if (heldDownloads.serve(req, res, file, contentTypeOf(file))) return;
      return sendFile(req, res, file);
    }
    if (options.testHooks && (match = /^\/__test\/([a-z-]+)$/.exec(rawPath)) && method === "POST") {
      return testControl(req, res, match[1]);
    }
    if (read && !rawPath.startsWith("/api/") && rawPath !== "/ws") return webExport(req, res, rawPath);
    throw new HttpError(404, "Not found");
  }

  return (req: IncomingMessage, res: ServerResponse): void => {
    allowOrigin(req, res);
    if (req.method === "OPTIONS") {
      res.writeHead(204, {
        "Access-Control-Allow-Methods": "GET, HEAD, POST, OPTIONS",
        "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? "Content-Type",
        "Access-Control-Max-Age": "600",
      });
      res.end();
      return;
    }
    route(req, res).catch((error: unknown) => {
      req.resume(); // an unread upload body must not hold up the answer
      if (res.headersSent) {
        res.destroy();
        return;
      }
      if (error instanceof HttpError) sendText(res, error.status, error.message);
      else if (error instanceof FileTooLargeError) sendText(res, 413, error.message);
      else {
        backend.log(`HTTP ${req.method} ${req.url} failed: ${(error as Error)?.stack ?? String(error)}`);
        sendText(res, 500, "Internal server error");
      }
    });
  };
}

/** The default folder of the web export: web/out beside this package. */
export function defaultWebExportDir(packageDir: string): string {
  return join(packageDir, "..", "web", "out");
}
