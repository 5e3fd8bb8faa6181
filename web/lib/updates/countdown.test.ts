import { describe, expect, it } from "vitest";
import {
  COUNTDOWN_SECONDS,
  IDLE_BEFORE_COUNTDOWN_MS,
  POSTPONE_MS,
  afterActivity,
  afterPostpone,
  countdownAt,
  formatRemaining,
} from "./countdown";

const T0 = 1_000_000;
const IDLE = IDLE_BEFORE_COUNTDOWN_MS;

describe("the idle restart countdown", () => {
  it.each([
    ["just after activity", afterActivity(T0), T0 + 1000, false, 60],
    ["a moment before 15 idle minutes", afterActivity(T0), T0 + IDLE - 1, false, 60],
    ["at 15 idle minutes", afterActivity(T0), T0 + IDLE, true, 60],
    ["999 ms later", afterActivity(T0), T0 + IDLE + 999, true, 60],
    ["one second later", afterActivity(T0), T0 + IDLE + 1000, true, 59],
    ["59.5 seconds later", afterActivity(T0), T0 + IDLE + 59_500, true, 1],
    ["at its end", afterActivity(T0), T0 + IDLE + 60_000, true, 0],
    ["long after its end", afterActivity(T0), T0 + 10 * IDLE, true, 0],
    ["during a postponement", afterPostpone(T0), T0 + POSTPONE_MS - 1, false, 60],
    ["when a postponement ends", afterPostpone(T0), T0 + POSTPONE_MS, true, 60],
    ["30 s after a postponement", afterPostpone(T0), T0 + POSTPONE_MS + 30_000, true, 30],
  ])("%s", (_case, state, now, showing, remaining) => {
    const view = countdownAt(state, now);
    expect(view.showing).toBe(showing);
    if (showing) expect(view.remainingSeconds).toBe(remaining);
  });

  it("starts no earlier than the update became installable", () => {
    const eligibleSince = T0 + 5 * IDLE;
    const view = countdownAt(afterActivity(T0), eligibleSince + 2000, eligibleSince);
    expect(view).toEqual({ showing: true, start: eligibleSince, remainingSeconds: COUNTDOWN_SECONDS - 2 });
    // Eligible before the user went idle: the usual start.
    expect(countdownAt(afterActivity(T0), T0 + IDLE, T0 - 5).start).toBe(T0 + IDLE);
  });

  it.each([
    [60, "01:00"],
    [59, "00:59"],
    [5, "00:05"],
    [0, "00:00"],
    [-3, "00:00"],
    [600, "10:00"],
  ])("shows %d seconds as %s", (seconds, text) => {
    expect(formatRemaining(seconds)).toBe(text);
  });
});
