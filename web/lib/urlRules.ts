// Pure rules of the addresses the interface works with: a server address as
// typed or stored into its socket URL and HTTP base, the phone upload address,
// the host shown for a URL, and the loopback addresses the page's self-checks
// may reach.

/**
 * The socket URL for an address typed or stored: trimmed; "http://" becomes
 * "ws://", "https://" becomes "wss://", an address without a scheme gets
 * "ws://"; the path ends in "/ws". An empty address stays empty. The scheme
 * tests are exact lower case.
 */
export function normalizeWsUrl(address: string): string {
  let url = address.trim();
  if (url === "") return "";
  if (url.startsWith("http://")) url = "ws://" + url.slice("http://".length);
  else if (url.startsWith("https://")) url = "wss://" + url.slice("https://".length);
  else if (!url.startsWith("ws://") && !url.startsWith("wss://")) url = "ws://" + url;
  if (url.endsWith("/ws")) return url;
  if (url.endsWith("/")) return url + "ws";
  return url + "/ws";
}

/** The HTTP base of a socket URL: ws→http, wss→https, one trailing "/ws" removed. */
export function httpBaseFromSocketUrl(socketUrl: string | null | undefined): string | null {
  if (!socketUrl) return null;
  let base = socketUrl;
  if (base.startsWith("ws://")) base = "http://" + base.slice("ws://".length);
  else if (base.startsWith("wss://")) base = "https://" + base.slice("wss://".length);
  if (base.endsWith("/ws")) base = base.slice(0, -"/ws".length);
  return base;
}

/** The address a phone opens to upload pages into a session. */
export function generateMobileUploadUrl(base: string, sessionId: string): string {
  return `${base}/m-upload.html?sessionId=${sessionId}`;
}

/** True when the address names a scheme of its own (letter case ignored). */
export function hasConnectionScheme(address: string): boolean {
  return /^(wss?|https?):\/\//i.test(address);
}

/** The host (with its port when one is given) of a URL; the text itself when it does not read as a URL. */
export function hostOfUrl(url: string): string {
  try {
    const host = new URL(url).host;
    return host === "" ? url : host;
  } catch {
    return url;
  }
}

/**
 * The text as an "http://127.0.0.1:<port>/..." address without credentials, or
 * null: plain HTTP on this machine's loopback address with a port, and nothing
 * else, is what the page's self-checks may reach.
 */
export function loopbackUrl(text: string | null): URL | null {
  if (!text) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== "http:" || url.hostname !== "127.0.0.1" || !url.port) return null;
  if (url.username || url.password) return null;
  return url;
}
