// The rules of the session gate and of the return path after sign-in.

import type { ConnectionStatus } from "./wsClient";

/** Paths shown without a signed-in session. */
export function isPublicPath(path: string): boolean {
  return (
    path === "/" || path === "/login" || path === "/m-upload" || path === "/m-upload.html" || path.startsWith("/api/auth/")
  );
}

/** The phone upload page, which stands without the desktop's frame (bar, sidebar, connection badge). */
export function isPhoneUploadPath(path: string): boolean {
  return path.startsWith("/m-upload");
}

/** How long the gate waits for a reconnection under way. */
export const GATE_RECONNECT_WAIT_MS = 5000;

export interface GateClient {
  readonly status: ConnectionStatus;
  waitForConnection(timeoutMs?: number): Promise<void>;
}

/** A connection is being made or made again: the gate waits for it rather than giving up. */
function connectionUnderWay({ state }: ConnectionStatus): boolean {
  return state === "connecting" || state === "reconnecting";
}

/**
 * Whether a page that needs a signed-in user is shown at once while its own
 * check runs: only once a check of this window has found a user signed in,
 * with no session ended since, and while the window has its connection or
 * one is under way. Any other page waits for its check, so nothing is read
 * for a user before one is known, and a window without a connection never
 * draws the page it is sent away from.
 */
export function showsBeforeCheck(signedIn: boolean, status: ConnectionStatus): boolean {
  return signedIn && (status.connected || connectionUnderWay(status));
}

/**
 * Whether the signed-in user may see a page: "approve", or "login" when there
 * is no connection (a reconnection under way is waited for up to 5 s), no
 * user, or the user check fails.
 */
export async function checkSession(client: GateClient, getCurrentUser: () => Promise<unknown>): Promise<"approve" | "login"> {
  if (!client.status.connected) {
    if (!connectionUnderWay(client.status)) return "login";
    try {
      await client.waitForConnection(GATE_RECONNECT_WAIT_MS);
    } catch {
      return "login";
    }
  }
  try {
    return (await getCurrentUser()) ? "approve" : "login";
  } catch {
    return "login";
  }
}

/** The login page's address for a page the user could not see (the path without its query). */
export function loginPathFor(path: string): string {
  return `/login?returnUrl=${encodeURIComponent(path)}`;
}

export const DEFAULT_RETURN_PATH = "/dashboard";

// Characters browsers drop from addresses before reading them.
const STRIPPED_BY_BROWSERS = /[\u0000-\u001f\u007f]/;

/**
 * Where to go after sign-in: the given path when it is a path inside the
 * interface (one leading "/", not "//" or "/\", no scheme), else the dashboard.
 */
export function safeReturnPath(returnUrl: string | null | undefined): string {
  if (!returnUrl || !returnUrl.startsWith("/")) return DEFAULT_RETURN_PATH;
  if (returnUrl[1] === "/" || returnUrl[1] === "\\" || STRIPPED_BY_BROWSERS.test(returnUrl)) return DEFAULT_RETURN_PATH;
  const base = "http://interface.invalid";
  let resolved: URL;
  try {
    resolved = new URL(returnUrl, base);
  } catch {
    return DEFAULT_RETURN_PATH;
  }
  return resolved.origin === base ? returnUrl : DEFAULT_RETURN_PATH;
}
