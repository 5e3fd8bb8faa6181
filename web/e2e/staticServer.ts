// Serves the static export the way the desktop program's asset store does:
// a route path is looked up as a file, then as "<path>.html", then as
// "<path>/index.html"; anything else gets the export's 404 page. A lane
// whose driver cannot add scripts to a page before its own can have the
// server put one at the top of every page's head, and answer requests of
// its own before the export's files.

import { createReadStream, readFileSync, statSync } from "node:fs";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, resolve, sep } from "node:path";

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".txt": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

export interface StaticServerOptions {
  /** The address of a script every served page loads first, before its own scripts. */
  firstScript?: string;
  /** Answers a request itself (returning true) before it is looked up in the export. */
  handle?: (request: IncomingMessage, response: ServerResponse) => boolean;
}

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

function isFile(path: string): boolean {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

export function resolveExportPath(root: string, pathname: string): string | null {
  let decoded: string;
  try {
    decoded = decodeURIComponent(pathname);
  } catch {
    return null;
  }
  const base = resolve(root);
  const target = resolve(join(base, decoded));
  if (target !== base && !target.startsWith(base + sep)) return null;
  for (const candidate of [target, `${target}.html`, join(target, "index.html")]) {
    if (isFile(candidate)) return candidate;
  }
  return null;
}

/** The page with a script tag loading `script` at the top of its head. */
export function withFirstScript(html: string, script: string): string {
  const tag = `<script src="${script}"></script>`;
  const head = /<head[^>]*>/i.exec(html);
  return head ? html.replace(head[0], () => head[0] + tag) : tag + html;
}

export async function startStaticServer(root: string, options: StaticServerOptions = {}): Promise<StaticServer> {
  const server: Server = createServer((request, response) => {
    if (options.handle?.(request, response)) return;
    const pathname = new URL(request.url ?? "/", "http://export").pathname;
    const file = resolveExportPath(root, pathname);
    const status = file ? 200 : 404;
    const body = file ?? join(root, "404.html");
    response.writeHead(status, {
      "content-type": CONTENT_TYPES[extname(body)] ?? "application/octet-stream",
      "cache-control": "no-store",
    });
    if (options.firstScript && extname(body) === ".html") {
      response.end(withFirstScript(readFileSync(body, "utf8"), options.firstScript));
      return;
    }
    createReadStream(body)
      .on("error", () => response.end())
      .pipe(response);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
