// The idle restart of a silently downloaded update: after 15 minutes without
// activity (or at once when a postponement ends) a 60-second countdown runs,
// at whose end the update is installed.

export const IDLE_BEFORE_COUNTDOWN_MS = 900_000;
export const COUNTDOWN_SECONDS = 60;
export const POSTPONE_MS = 600_000;
export const COUNTDOWN_TICK_MS = 1000;

export interface IdleState {
  /** When the user last did anything. */
  lastActivity: number;
  /** The end of a postponement, or null when none was asked for since the last activity. */
  postponedUntil: number | null;
}

export interface CountdownView {
  showing: boolean;
  /** When the countdown started (meaningful only while showing). */
  start: number;
  /** Whole seconds left, never below 0. */
  remainingSeconds: number;
}

/**
 * The countdown at `now` for an update that can be installed silently since
 * `eligibleSince`: a countdown never starts before that moment, so a user
 * idle through a long download still gets its full minute.
 */
export function countdownAt(state: IdleState, now: number, eligibleSince = -Infinity): CountdownView {
  const { lastActivity, postponedUntil } = state;
  const postponing = postponedUntil !== null && now < postponedUntil;
  const postponementEnded = postponedUntil !== null && now >= postponedUntil;
  const idleLongEnough = now - lastActivity >= IDLE_BEFORE_COUNTDOWN_MS;
  const showing = !postponing && (postponementEnded || idleLongEnough);
  const start = Math.max(postponementEnded ? postponedUntil : lastActivity + IDLE_BEFORE_COUNTDOWN_MS, eligibleSince);
  const elapsedSeconds = Math.floor((now - start) / 1000);
  return { showing, start, remainingSeconds: Math.max(0, COUNTDOWN_SECONDS - elapsedSeconds) };
}

/** The state after activity at `now`: idle again from now, any postponement dropped. */
export const afterActivity = (now: number): IdleState => ({ lastActivity: now, postponedUntil: null });

/** The state after "Postpone" at `now`. */
export const afterPostpone = (now: number): IdleState => ({ lastActivity: now, postponedUntil: now + POSTPONE_MS });

/** Seconds as "MM:SS". */
export function formatRemaining(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${String(Math.floor(whole / 60)).padStart(2, "0")}:${String(whole % 60).padStart(2, "0")}`;
}
