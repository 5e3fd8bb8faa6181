"use client";

// Follows the user's activity and runs the restart countdown of a silently
// downloaded update: shown after 15 minutes without activity (or when a
// postponement ends), installing when it reaches zero.

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { logger } from "@/lib/api";
import { requestLeave } from "@/lib/leaveGuard";
import {
  COUNTDOWN_TICK_MS,
  afterActivity,
  afterPostpone,
  countdownAt,
  type CountdownView,
  type IdleState,
} from "@/lib/updates/countdown";
import { forLog } from "@/lib/logText";

/** The window events that count as the user doing something. */
export const ACTIVITY_EVENTS = [
  "pointerdown",
  "pointermove",
  "keydown",
  "wheel",
  "touchstart",
  "input",
  "change",
  "drop",
  "dragover",
  "paste",
] as const;

export interface IdleCountdown {
  /** The countdown while it shows, else null. */
  view: CountdownView | null;
  /** The text of the last failed try, until the next activity. */
  error: string | null;
  restarting: boolean;
  restartNow(): void;
  postpone(): void;
}

const errorText = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

/**
 * The countdown for an update installable (`eligible`) with `install`. Activity
 * inside `card` (the countdown's own buttons) does not count, so that they can
 * be used.
 */
export function useIdleCountdown(
  eligible: boolean,
  install: () => Promise<void>,
  now: () => number,
  card: RefObject<HTMLElement | null>,
): IdleCountdown {
  const idle = useRef<IdleState | null>(null);
  const eligibleSince = useRef(-Infinity);
  const [view, setView] = useState<CountdownView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [restarting, setRestarting] = useState(false);
  const running = useRef(false);
  /** The start of the countdown that has already installed on reaching zero. */
  const firedFor = useRef<number | null>(null);

  const idleState = useCallback(() => (idle.current ??= afterActivity(now())), [now]);

  const refresh = useCallback(() => {
    const next = countdownAt(idleState(), now(), eligibleSince.current);
    setView(next.showing ? next : null);
  }, [idleState, now]);

  // Activity, seen first in the capture phase wherever it happens.
  useEffect(() => {
    idleState();
    const onActivity = (event: Event) => {
      if (event.target instanceof Node && card.current?.contains(event.target)) return;
      idle.current = afterActivity(now());
      setError(null);
      setView(null);
    };
    const options = { capture: true, passive: true };
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, onActivity, options);
    return () => {
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, onActivity, options);
    };
  }, [card, idleState, now]);

  useEffect(() => {
    if (!eligible) return;
    eligibleSince.current = now();
    const timer = window.setInterval(refresh, COUNTDOWN_TICK_MS);
    return () => {
      window.clearInterval(timer);
      setView(null);
    };
  }, [eligible, now, refresh]);

  const run = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setRestarting(true);
    setError(null);
    try {
      await install();
    } catch (failure) {
      logger.error("[Updater] Idle restart failed:", forLog(failure));
      setError(errorText(failure));
    } finally {
      running.current = false;
      setRestarting(false);
    }
  }, [install]);

  // Installing ends the program: a row form with unsaved work asks first, and
  // nothing is installed while the question waits or when the user stays.
  const runAfterLeave = useCallback(() => requestLeave(() => void run()), [run]);

  // At zero, install once for this countdown.
  useEffect(() => {
    if (!eligible || !view || view.remainingSeconds > 0 || firedFor.current === view.start) return;
    firedFor.current = view.start;
    runAfterLeave();
  }, [eligible, view, runAfterLeave]);

  const postpone = useCallback(() => {
    idle.current = afterPostpone(now());
    setView(null);
  }, [now]);

  return { view: eligible ? view : null, error, restarting, restartNow: runAfterLeave, postpone };
}
