// The life of a form that edits what the server holds (a settings card, a
// rule's editor): what it shows, what counts as unsaved, and what a read, an
// edit and a save do to it. Three rules hold throughout:
//   - nothing is shown or sent before the server's copy was read;
//   - a read never replaces a field the user changed since the form last
//     matched the server (typing wins);
//   - every field the user left alone shows what the server holds now.

import { changedOver, same } from "./fieldsLeftAlone";

export interface ServerFormState<T extends object> {
  /** The form as shown: the server's copy with the user's changes over it; null until read. */
  values: T | null;
  /** The server's copy the form last matched: what "changed" is measured against. */
  base: T | null;
}

export const UNREAD: ServerFormState<never> = { values: null, base: null };

/**
 * The form once the server is known to hold `server` (a read, a pushed
 * change, another window's save, an undo): the fields changed here keep
 * their values, the others take the server's. A read emptied (null: the
 * session ended) takes what was typed with it.
 */
export function followServer<T extends object>(state: ServerFormState<T>, server: T | null): ServerFormState<T> {
  if (server === null) return UNREAD;
  if (state.values === null || state.base === null) return { values: server, base: server };
  return { values: changedOver(state.values, state.base, server), base: server };
}

/** The fields that differ from the server's copy the form last matched. */
export function changedKeys<T extends object>(state: ServerFormState<T>): (keyof T & string)[] {
  const { values, base } = state;
  if (values === null || base === null) return [];
  const keys = new Set([...Object.keys(values), ...Object.keys(base)]);
  return [...keys].filter(
    (key) => !same((values as Record<string, unknown>)[key], (base as Record<string, unknown>)[key]),
  ) as (keyof T & string)[];
}

/** Whether the form holds changes the server does not have. */
export const hasUnsaved = <T extends object>(state: ServerFormState<T>) => changedKeys(state).length > 0;

/**
 * What a save asked with `asked` (the form of that moment, measured against
 * `base`) writes when the server holds `now`: the fields changed here as
 * asked, every other field as the server holds it now, so a field left alone
 * never puts back an older value.
 */
export const writtenOver = <T extends object>(asked: T, base: T, now: T): T => changedOver(asked, base, now);

/**
 * The form once a save asked with `asked` (over `askedBase`, the server's
 * copy the form matched then) went through and the server holds `stored`:
 * what was typed since the ask stays, unsaved; a field left alone whose
 * server copy the form followed while the save ran keeps that copy; every
 * other field shows what the server stored.
 */
export function afterSave<T extends object>(
  state: ServerFormState<T>,
  asked: T,
  stored: T,
  askedBase: T | null = state.base,
): ServerFormState<T> {
  if (state.values === null || state.base === null) return state;
  const values: Record<string, unknown> = { ...(stored as Record<string, unknown>) };
  const base: Record<string, unknown> = { ...(stored as Record<string, unknown>) };
  const shown = state.values as Record<string, unknown>;
  const matched = state.base as Record<string, unknown>;
  const before = (askedBase ?? state.base) as Record<string, unknown>;
  for (const [key, value] of Object.entries(shown)) {
    if (!same(value, matched[key])) {
      // Changed here: as asked, it was saved; changed again since the ask, it stays unsaved.
      if (!same(value, (asked as Record<string, unknown>)[key])) values[key] = value;
    } else if (!same(matched[key], before[key])) {
      // Left alone, and followed to what the server came to hold while the save ran.
      values[key] = base[key] = value;
    }
  }
  return { values: values as T, base: base as T };
}
