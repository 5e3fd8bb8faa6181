// The remembered sign-in, kept in the page's storage.

import { isObject } from "./connection";

/** The remembered sign-in: a session token and the socket URL it was issued for. */
export interface StoredSession {
  token: string;
  url: string;
}

export const SESSION_STORAGE_KEY = "velk:session";

/** The stored session; null when none, or when it cannot be read. */
export function readStoredSession(storage: () => Storage | undefined): StoredSession | null {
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
export function writeStoredSession(storage: () => Storage | undefined, session: StoredSession | null): void {
  try {
    const target = storage();
    if (!target) return;
    if (session) target.setItem(SESSION_STORAGE_KEY, JSON.stringify(session));
    else target.removeItem(SESSION_STORAGE_KEY);
  } catch {
    // Storage failures are ignored.
  }
}
