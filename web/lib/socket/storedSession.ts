// The remembered sign-in, kept in the page's storage.

import { isObject } from "./connection";

/** The remembered sign-in: a session token and the socket URL it was issued for. */
export interface StoredSession {
  token: string;
  url: string;
}

export const SESSION_STORAGE_KEY = "velk:session";

/** The stored session; null when none, or when it cannot be read. */
function readStoredSession(storage: () => Storage | undefined): StoredSession | null {
  try {
    const text = storage()?.getItem(SESSION_STORAGE_KEY);
    if (!text) return null;
    const value: unknown = JSON.parse(text);
    if (isObject(value) && typeof value.token === "string" && typeof value.url === "string") {
      return { token: value.token, url: value.url };
    }
  } catch {
    // Unreadable storage or value: nothing stored.
  }
  return null;
}

/** Stores the session, or removes the stored one when none; storage failures are ignored. */
function writeStoredSession(storage: () => Storage | undefined, session: StoredSession | null): void {
  try {
    const target = storage();
    if (!target) return;
    if (session) target.setItem(SESSION_STORAGE_KEY, JSON.stringify(session));
    else target.removeItem(SESSION_STORAGE_KEY);
  } catch {
    // Storage failures are ignored.
  }
}

/**
 * The session token of the client: the one the last sign-in gave, stored with
 * the socket URL it was issued for, and offered to that URL only.
 */
export class SessionToken {
  private token: string | null = null;

  constructor(private readonly storage: () => Storage | undefined) {}

  get current(): string | null {
    return this.token;
  }

  /** Remembers the token; stores it with `url` when known, or removes the stored one when none. */
  set(token: string | null | undefined, url: string | null): void {
    this.token = token ? token : null;
    if (!this.token) writeStoredSession(this.storage, null);
    else if (url) writeStoredSession(this.storage, { token: this.token, url });
  }

  /** Takes the stored token when it was issued for `url`; otherwise forgets any token. */
  adopt(url: string): void {
    const stored = readStoredSession(this.storage);
    this.token = stored && stored.url === url ? stored.token : null;
  }
}
