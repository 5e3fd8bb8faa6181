// The server's HTTP addresses, derived from the socket URL the interface's own
// client last connected to.

import { generateMobileUploadUrl, httpBaseFromSocketUrl } from "./urlRules";
import { wsClient } from "./wsClient";

export { generateMobileUploadUrl };

/** The server's HTTP base, or null before any connection attempt in this page load. */
export function getServerHttpBaseUrl(): string | null {
  return httpBaseFromSocketUrl(wsClient.status.url);
}

/** The base a phone uses to reach the server: the HTTP base, else this page's own origin. */
export function getMobileServerUrl(): string {
  return getServerHttpBaseUrl() ?? (typeof window === "undefined" ? "" : window.location.origin);
}
