"use client";

// The number of activity entries that arrived while the panel was closed,
// for the navigation bar's badge; one counter per page load, back to 0 when
// the session ends.

import { useSyncExternalStore } from "react";
import { onSessionEnded } from "@/lib/session";

let count = 0;
const listeners = new Set<() => void>();

function notify() {
  for (const listener of [...listeners]) listener();
}

export function getUnseenActivityCount(): number {
  return count;
}

export function addUnseenActivity(added: number): void {
  if (added <= 0) return;
  count += added;
  notify();
}

export function resetUnseenActivity(): void {
  count = 0;
  notify();
}

onSessionEnded(resetUnseenActivity);

export function subscribeUnseenActivity(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useUnseenActivityCount(): number {
  return useSyncExternalStore(subscribeUnseenActivity, getUnseenActivityCount, () => 0);
}

/** The badge text: the count, "99+" above 99; null at 0. */
export function unseenBadgeText(unseen: number): string | null {
  if (unseen <= 0) return null;
  return unseen > 99 ? "99+" : String(unseen);
}
