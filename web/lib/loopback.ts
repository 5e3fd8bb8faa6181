// Addresses the page's self-checks may reach: plain HTTP on this machine's
// loopback address with a port, and nothing else.

/** The text as an "http://127.0.0.1:<port>/..." address without credentials, or null. */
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
