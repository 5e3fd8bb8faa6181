// "Remind me later": a dismissed update's version is not offered again for a
// day. The record lives in local storage as {version, until} (milliseconds
// since the epoch); anything unreadable counts as no record.

export const SNOOZE_KEY = "velk-update-snooze";
export const SNOOZE_MS = 86_400_000;

export interface SnoozeRecord {
  version: string;
  until: number;
}

type Store = Pick<Storage, "getItem" | "setItem" | "removeItem">;

function browserStorage(): Store | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The snooze record in force at `now`; a record that has run out is removed. */
export function readSnooze(now: number, storage: Store | null = browserStorage()): SnoozeRecord | null {
  if (!storage) return null;
  try {
    const text = storage.getItem(SNOOZE_KEY);
    if (text === null) return null;
    const record: unknown = JSON.parse(text);
    if (typeof record !== "object" || record === null) return null;
    const { version, until } = record as Record<string, unknown>;
    if (typeof version !== "string" || typeof until !== "number") return null;
    if (until <= now) {
      storage.removeItem(SNOOZE_KEY);
      return null;
    }
    return { version, until };
  } catch {
    return null;
  }
}

/** Whether offers of `version` are put off at `now`. */
export function isSnoozed(version: string, now: number, storage: Store | null = browserStorage()): boolean {
  return readSnooze(now, storage)?.version === version;
}

/** Puts off offers of `version` for a day from `now`; a storage failure is ignored. */
export function snooze(version: string, now: number, storage: Store | null = browserStorage()): void {
  try {
    storage?.setItem(SNOOZE_KEY, JSON.stringify({ version, until: now + SNOOZE_MS } satisfies SnoozeRecord));
  } catch {
    // Full or refused storage: the offer simply comes back sooner.
  }
}

/** Forgets any put-off version; a storage failure is ignored. */
export function clearSnooze(storage: Store | null = browserStorage()): void {
  try {
    storage?.removeItem(SNOOZE_KEY);
  } catch {
    // Nothing to forget then.
  }
}
