// The signed-in user's shortcut bindings for this page load: the overrides
// the server keeps for the user, laid over the defaults. Every change is saved
// at once as the user's whole override list.

import { useEffect, useRef, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { getUserShortcuts, saveUserShortcuts } from "./api";
import { VELK_SHORTCUT, VELK_SHORTCUTS_DIALOG, emitWindowEvent, onWindowEvent } from "./events";
import { logger } from "./logger";
import {
  DEFAULT_SHORTCUT_BINDINGS,
  effectiveBindings,
  findConflictIn,
  overridesFromList,
  overridesToList,
  withBinding,
  type ShortcutBindings,
  type ShortcutOverrides,
} from "./shortcuts";

export const SAVE_FAILED_TEXT = "Failed to save shortcut — it will revert on reload";

interface StoreState {
  overrides: ShortcutOverrides;
  bindings: ShortcutBindings;
  loaded: boolean;
}

const EMPTY_STATE: StoreState = { overrides: {}, bindings: DEFAULT_SHORTCUT_BINDINGS, loaded: false };

let state: StoreState = EMPTY_STATE;
/** The load under way, or done: at most one per sign-in. */
let load: Promise<void> | null = null;
/** Counts clears, so a load that was under way at a clear leaves no trace. */
let generation = 0;
/** The user whose overrides these are; undefined until the shortcut runtime has asked. */
let owner: string | null | undefined;
const listeners = new Set<() => void>();

function publish(next: Partial<StoreState>): void {
  const overrides = next.overrides ?? state.overrides;
  state = {
    overrides,
    bindings: next.overrides ? effectiveBindings(overrides) : state.bindings,
    loaded: next.loaded ?? state.loaded,
  };
  for (const listener of [...listeners]) listener();
}

export function subscribeShortcutStore(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The effective bindings: the defaults with the user's overrides laid over them. */
export function getShortcutBindings(): ShortcutBindings {
  return state.bindings;
}

export function getShortcutOverrides(): ShortcutOverrides {
  return state.overrides;
}

export function isShortcutStoreLoaded(): boolean {
  return state.loaded;
}

/** The effective bindings; the component re-renders when they change. */
export function useShortcutBindings(): ShortcutBindings {
  return useSyncExternalStore(subscribeShortcutStore, getShortcutBindings, () => DEFAULT_SHORTCUT_BINDINGS);
}

/** The id of another action with the same effective binding, or null; bare keys never conflict. */
export function findShortcutConflict(binding: string, actionId: string): string | null {
  return findConflictIn(state.bindings, binding, actionId);
}

/**
 * Loads the signed-in user's overrides, once until `clearShortcutStore`.
 * A failure keeps the overrides held so far and lets the next call try again.
 */
export function loadUserShortcuts(): Promise<void> {
  if (load) return load;
  const run = generation;
  const started: Promise<void> = getUserShortcuts().then(
    (list) => {
      if (run !== generation) return;
      publish({ overrides: overridesFromList(list), loaded: true });
    },
    (failure: unknown) => {
      if (run !== generation) return;
      logger.error("[Shortcuts] Failed to load user shortcuts:", failure);
      if (load === started) load = null;
      publish({ loaded: true });
    },
  );
  load = started;
  return started;
}

/** Forgets the overrides without saving and allows a new load; used at sign-out. */
export function clearShortcutStore(): void {
  generation++;
  load = null;
  owner = undefined;
  publish({ overrides: {}, loaded: false });
}

/**
 * Tells the store whose session this is. When the overrides held belong to
 * another user they are forgotten, so one user's bindings never act for the
 * next; returns true then (the caller loads again).
 */
export function adoptShortcutUser(userId: string | null): boolean {
  if (owner === undefined || owner === userId) {
    owner = userId;
    return false;
  }
  clearShortcutStore();
  owner = userId;
  return true;
}

async function save(overrides: ShortcutOverrides): Promise<boolean> {
  try {
    await saveUserShortcuts(overridesToList(overrides));
    return true;
  } catch (failure) {
    logger.error("[Shortcuts] Failed to save shortcuts:", failure);
    toast.error(SAVE_FAILED_TEXT);
    return false;
  }
}

function change(overrides: ShortcutOverrides): Promise<boolean> {
  publish({ overrides });
  return save(overrides);
}

/** Gives an action a binding (the default, or an empty one, removes its override) and saves. */
export function setShortcutBinding(actionId: string, binding: string): Promise<boolean> {
  return change(withBinding(state.overrides, actionId, binding));
}

/** Removes an action's override, if any, and saves. */
export function resetShortcut(actionId: string): Promise<boolean> {
  return change(withBinding(state.overrides, actionId, ""));
}

/** Removes every override and saves the empty list; true when the server took it. */
export function resetAllShortcuts(): Promise<boolean> {
  return change({});
}

// Announced actions -----------------------------------------------------------------

/** Runs `handler` each time `VELK_SHORTCUT` announces `actionId`; the latest handler given is the one run. */
export function useShortcutAction(actionId: string, handler: () => void): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(
    () =>
      onWindowEvent(VELK_SHORTCUT, (detail) => {
        if (detail?.action === actionId) latest.current();
      }),
    [actionId],
  );
}

/** Asks the shortcut help dialog to open. */
export function openShortcutsHelp(): void {
  emitWindowEvent(VELK_SHORTCUTS_DIALOG);
}
