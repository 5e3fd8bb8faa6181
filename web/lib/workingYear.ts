// The working year: the year whose records the pages load. It is kept in local
// storage under "selected-year", so it survives restarts and is shared by every
// window of the interface.

import { getSelectableYears } from "./dateFormatUtils";

export const SELECTED_YEAR_KEY = "selected-year";

/** The calendar year when the interface loaded: the working year when none is stored. */
export const LOAD_YEAR = new Date().getFullYear();

/**
 * The working year a stored text stands for: its integer, used unchanged also
 * outside the years offered; `fallback` when nothing is stored or the text is
 * not an integer.
 */
export function parseWorkingYear(stored: string | null | undefined, fallback: number = LOAD_YEAR): number {
  if (typeof stored !== "string" || !/^\s*[+-]?\d+\s*$/.test(stored)) return fallback;
  const year = Number(stored);
  return Number.isSafeInteger(year) ? year : fallback;
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The stored working year (the load year when storage fails). */
export function readWorkingYear(): number {
  try {
    return parseWorkingYear(storage()?.getItem(SELECTED_YEAR_KEY));
  } catch {
    return LOAD_YEAR;
  }
}

const listeners = new Set<() => void>();

/** Stores the working year and tells every reader in this window. */
export function writeWorkingYear(year: number): void {
  try {
    storage()?.setItem(SELECTED_YEAR_KEY, String(year));
  } catch {
    // Storage failures are ignored: the year then stays as it was.
  }
  for (const listener of [...listeners]) listener();
}

/**
 * Calls `listener` when this window sets the working year or another window
 * of the interface stores a new one; returns the function that stops it.
 */
export function subscribeWorkingYear(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    // A cleared storage reports no key: the year falls back then too.
    if (event.key === SELECTED_YEAR_KEY || event.key === null) listener();
  };
  if (typeof window !== "undefined") window.addEventListener("storage", onStorage);
  return () => {
    listeners.delete(listener);
    if (typeof window !== "undefined") window.removeEventListener("storage", onStorage);
  };
}

/** The years the selector offers, as text. */
export function selectableYearTexts(now?: Date): string[] {
  return getSelectableYears(now).map(String);
}
