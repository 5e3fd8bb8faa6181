// HTTP endpoints on the socket's port: probe, uploads, attachments, installers,
// the phone upload session and page, and (when enabled) the test controls.
// The endpoints are a table of routes: the first whose method and path match
// answers; a path none matches is 404.
import { statSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";
import { extname, join } from "node:path";
import type { Backend } from "./backend.ts";
import { noteFile } from "./commands/documents.ts";
import { FileTooLargeError, contentTypeOf } from "./files.ts";
import { HeldDownloads } from "./heldDownloads.ts";
import { HttpError, decodePath, decodeStoredPath, fileIn, readJsonBody, receiveFile, sendFile, sendJson, sendText } from "./http/io.ts";
import { phoneEndpoints } from "./http/phone.ts";
import { testControls } from "./http/testControls.ts";
import { isPlainObject } from "./protocol.ts";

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

/** A request as a route sees it: `params` holds the texts its path pattern captured, still percent-encoded. */
interface RouteRequest {
  req: IncomingMessage;
  res: ServerResponse;
  params: string[];
  query: URLSearchParams;
}

interface Route {
  methods: readonly string[];
  /** Matched against the whole path, without the query. */
  path: RegExp;
  handle: (request: RouteRequest) => void | Promise<void>;
}

const READ = ["GET", "HEAD"] as const;
const POST = ["POST"] as const;

export function createHttpHandler(options: HttpOptions) {
  const { backend } = options;
  const files = backend.files;
  const heldDownloads = new HeldDownloads();
  const phone = phoneEndpoints(backend, options.maxPhoneUploadBytes);
  const controls = testControls({ backend, heldDownloads, downloadsDir: options.downloadsDir });

  function allowOrigin(req: IncomingMessage, res: ServerResponse): void {
    const origin = req.headers.origin;
    if (!origin) return;
    if (options.corsOrigins.includes("*") || options.corsOrigins.includes(origin)) {
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Vary", "Origin");
    }
  }

  function probe({ req, res }: RouteRequest): void {
    const host = req.headers.host;
    const usable = host && /^[A-Za-z0-9.\-:[\]]+$/.test(host) ? host : options.fallbackHost();
    sendJson(res, 200, { ws_url: `ws://${usable}/ws` });
  }

  async function upload({ req, res }: RouteRequest): Promise<void> {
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

  function attachment({ req, res, params: [path] }: RouteRequest): void {
    const file = fileIn(files.root, decodeStoredPath(path));
    sendFile(req, res, file, { "X-Content-Type-Options": "nosniff", "Content-Security-Policy": "sandbox" });
  }

  function download({ req, res, params: [rawName] }: RouteRequest): void {
    const name = decodePath(rawName);
    if (!options.downloadsDir || name.includes("/") || name.includes("\\")) throw new HttpError(404, "Not found");
    const file = fileIn(options.downloadsDir, name);
    if (heldDownloads.serve(req, res, file, contentTypeOf(file))) return;
    sendFile(req, res, file);
  }

  async function testControl({ req, res, params: [name] }: RouteRequest): Promise<void> {
    const body = await readJsonBody(req);
    if (!isPlainObject(body)) throw new HttpError(400, "Body must be a JSON object");
    if (!Object.hasOwn(controls, name)) throw new HttpError(404, "Unknown test control");
    let answer: object | void;
    try {
      answer = controls[name](body);
    } catch (error) {
      throw new HttpError(400, (error as Error).message);
    }
    if (answer === undefined) {
      res.writeHead(204);
      res.end();
    } else {
      sendJson(res, 200, answer);
    }
  }

  /** Files of the web export; "/m-upload" is served from "m-upload.html". */
  function webExport({ req, res, params: [path] }: RouteRequest): void {
    const root = options.webExportDir;
    if (!root) throw new HttpError(404, "The web interface is not built (no web export folder)");
    let relativePath = decodePath(path).replace(/^\/+/, "");
    if (relativePath === "" || relativePath.endsWith("/")) relativePath += "index.html";
    else if (extname(relativePath) === "") relativePath += ".html";
    const file = fileIn(root, relativePath);
    const headers: Record<string, string> = file.endsWith(".html") ? { "Cache-Control": "no-cache" } : {};
    sendFile(req, res, file, headers);
  }

  const routes: Route[] = [
    { methods: READ, path: /^\/probe$/, handle: probe },
    { methods: POST, path: /^\/api\/upload$/, handle: upload },
    { methods: POST, path: /^\/api\/upload\/([^/]+)$/, handle: ({ req, res, params: [id], query }) => phone.phoneUpload(req, res, id, query) },
    { methods: READ, path: /^\/api\/session\/([^/]+)$/, handle: ({ res, params: [id] }) => phone.phoneSession(res, id) },
    { methods: READ, path: /^\/attachments\/(.*)$/, handle: attachment },
    { methods: READ, path: /^\/downloads\/(.*)$/, handle: download },
    ...(options.testHooks ? [{ methods: POST, path: /^\/__test\/([a-z-]+)$/, handle: testControl }] : []),
    // Everything else that is read comes from the web export, but the socket's path and the API's.
    { methods: READ, path: /^(?!\/api\/|\/ws$)(.*)$/, handle: webExport },
  ];

  async function route(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const [rawPath, rawQuery = ""] = (req.url ?? "/").split("?", 2);
    const method = req.method ?? "GET";
    for (const { methods, path, handle } of routes) {
      if (!methods.includes(method)) continue;
      const match = path.exec(rawPath);
      if (match) return handle({ req, res, params: match.slice(1), query: new URLSearchParams(rawQuery) });
    }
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
