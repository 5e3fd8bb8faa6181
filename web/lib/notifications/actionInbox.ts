// The action items of the notifications inbox, one store per page load.
//
// At most one load runs at a time; refreshes asked for while it runs are
// folded into one more load after it. Dismissing takes items out of the list
// at once and tells the server; a failed dismissal reloads the list. The
// items are the signed-in user's: they are emptied when the session ends.

import { useSyncExternalStore } from "react";
import { logger } from "@/lib/logger";
import { onSessionEnded } from "@/lib/session";
import type { ActionItem } from "@/lib/types";
import { clearActionItems, fetchActionItems } from "./commands";
import { msUntilDailyRefresh } from "./rules";

export const ACTION_ITEMS_LIMIT = 50;

export interface ActionInboxState {
  items: readonly ActionItem[];
  loading: boolean;
}

export interface ActionInboxDeps {
  load(limit: number): Promise<ActionItem[]>;
  clear(ids: string[]): Promise<unknown>;
  now(): Date;
  setTimer(run: () => void, ms: number): unknown;
}

export class ActionInbox {
  private state: ActionInboxState = { items: [], loading: false };
  private readonly listeners = new Set<() => void>();
  private running: Promise<void> | null = null;
  private loadAgain = false;
  private timerSet = false;
  /** Moves on at each reset: a load started before it keeps nothing it reads. */
  private generation = 0;

  constructor(private readonly deps: ActionInboxDeps) {}

  readonly getState = (): ActionInboxState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<ActionInboxState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  /** Loads the items; while a load runs, asks for one more after it and returns the running one. */
  refresh(): Promise<void> {
    if (this.running) {
      this.loadAgain = true;
      return this.running;
    }
    const started: Promise<void> = this.loadUntilCurrent(this.generation).finally(() => {
      if (this.running === started) this.running = null;
    });
    this.running = started;
    return started;
  }

  private async loadUntilCurrent(generation: number): Promise<void> {
    do {
      this.loadAgain = false;
      this.update({ loading: true });
      let result: ActionItem[] | null = null;
      try {
        result = await this.deps.load(ACTION_ITEMS_LIMIT);
      } catch (failure) {
        if (generation === this.generation) logger.warn("[ActionInbox] Refresh failed:", failure);
      }
      if (generation !== this.generation) return;
      this.update(result ? { items: result, loading: false } : { loading: false });
    } while (this.loadAgain);
  }

  /**
   * Empties the list for the next user: a load still running keeps nothing it
   * reads, and the next refresh loads afresh instead of waiting for it.
   */
  reset(): void {
    this.generation++;
    this.running = null;
    this.loadAgain = false;
    this.update({ items: [], loading: false });
  }

  async dismiss(id: string): Promise<void> {
    this.update({ items: this.state.items.filter((item) => item.id !== id) });
    try {
      await this.deps.clear([id]);
    } catch (failure) {
      logger.warn("[ActionInbox] Dismiss failed:", failure);
      await this.refresh();
    }
  }

  async dismissAll(): Promise<void> {
    const ids = this.state.items.map((item) => item.id);
    if (ids.length === 0) return;
    this.update({ items: [] });
    try {
      await this.deps.clear(ids);
    } catch (failure) {
      logger.warn("[ActionInbox] Clear-all failed:", failure);
      await this.refresh();
    }
  }

  /** Refreshes each day at 00:00:05 local time from now on; a second call does nothing. */
  scheduleDailyRefresh(): void {
    if (this.timerSet) return;
    this.timerSet = true;
    this.deps.setTimer(() => {
      this.timerSet = false;
      void this.refresh();
      this.scheduleDailyRefresh();
    }, msUntilDailyRefresh(this.deps.now()));
  }
}

const inbox = new ActionInbox({
  load: fetchActionItems,
  clear: clearActionItems,
  now: () => new Date(),
  setTimer: (run, ms) => setTimeout(run, ms),
});

onSessionEnded(() => inbox.reset());

export const refreshActionInbox = (): Promise<void> => inbox.refresh();
export const dismissActionItem = (id: string): Promise<void> => inbox.dismiss(id);
export const dismissAllActionItems = (): Promise<void> => inbox.dismissAll();
export const scheduleActionInboxRefresh = (): void => inbox.scheduleDailyRefresh();

export interface ActionInboxView extends ActionInboxState {
  count: number;
  refresh: () => Promise<void>;
  dismiss: (id: string) => Promise<void>;
  dismissAll: () => Promise<void>;
}

/** The page load's action items; the component re-renders on every change. */
export function useActionInbox(): ActionInboxView {
  const state = useSyncExternalStore(inbox.subscribe, inbox.getState, inbox.getState);
  return {
    ...state,
    count: state.items.length,
    refresh: refreshActionInbox,
    dismiss: dismissActionItem,
    dismissAll: dismissAllActionItems,
  };
}
