// Pure rules of the phone upload page: the session id in its address, the
// origin it calls, and the texts of a session that cannot be used.

/** The port of the interface's development server, and the port the stand-in back end listens on by default. */
const DEVELOPMENT_PORT = "3000";
const SERVER_PORT = "2577";

/** The session id of the page's query (`?sessionId=`), or null when there is none. */
export function sessionIdOf(search: string): string | null {
  const id = new URLSearchParams(search).get("sessionId");
  return id && id.trim() !== "" ? id : null;
}

/**
 * The origin the page sends its requests to: its own, except that a page
 * served by the development server (port exactly 3000) calls the server's
 * default port on the same host. Nothing else in the origin changes.
 */
export function phoneApiOrigin(origin: string): string {
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return origin;
  }
  if (url.port !== DEVELOPMENT_PORT) return origin;
  url.port = SERVER_PORT;
  return url.origin;
}

/** The address of the session (`/api/session/<id>`) or its uploads (`/api/upload/<id>`); the id is encoded. */
export function phoneEndpoint(origin: string, kind: "session" | "upload", sessionId: string): string {
  return `${origin}/api/${kind}/${encodeURIComponent(sessionId)}`;
}

/** The error text of a session request that did not succeed. */
export function sessionLoadError(status: number, origin: string): string {
  if (status === 404) return "Session not found - please request a new QR code from your computer";
  if (status === 410) return "Session expired - please request a new QR code";
  if (status >= 500 || status === 0) {
    return `Server unavailable at ${origin}. Please make sure the back-end server is running, then try again.`;
  }
  return "Failed to load session";
}

/** True when `expiresAt` reads as a time at or before `now`. A missing or unreadable time has not passed. */
export function hasExpired(expiresAt: string | null | undefined, now: number): boolean {
  if (!expiresAt) return false;
  const time = Date.parse(expiresAt);
  return Number.isFinite(time) && time <= now;
}

/** The refusal of an empty photo or file, on the page and from the server. */
export const EMPTY_FILE_MESSAGE = "The file is empty";

/** The error text of an upload that did not succeed: the server's text, else "Upload failed". */
export function uploadError(body: string): string {
  const text = body.trim();
  return text === "" ? "Upload failed" : text.slice(0, 300);
}
