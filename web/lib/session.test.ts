import { afterEach, describe, expect, it } from "vitest";
import {
  announceSignIn,
  endSession,
  forgetConnectionUser,
  isUserKnown,
  noteUserKnown,
  onSessionEnded,
  onUserKnownChange,
} from "./session";

afterEach(() => forgetConnectionUser());

describe("whether a user is known on the connection", () => {
  const steps = { found: noteUserKnown, lost: forgetConnectionUser, ended: endSession, signedIn: announceSignIn };
  type Step = keyof typeof steps;

  it.each<[string, Step[], boolean, boolean[]]>([
    ["at the start", [], false, []],
    ["once the gate's check finds one", ["found"], true, [true]],
    ["found again on the same connection, told once", ["found", "found"], true, [true]],
    ["after the connection is lost", ["found", "lost"], false, [true, false]],
    ["after a reconnection whose check found one", ["found", "lost", "found"], true, [true, false, true]],
    ["after the session ends", ["found", "ended"], false, [true, false]],
    ["after a sign-in, until the gate's check finds the user", ["found", "signedIn"], false, [true, false]],
    ["after a sign-in and the gate's check", ["signedIn", "found"], true, [true]],
  ])("%s", (_name, sequence, known, told) => {
    const changes: boolean[] = [];
    const stop = onUserKnownChange((value) => changes.push(value));
    for (const step of sequence) steps[step]();
    stop();
    expect(isUserKnown()).toBe(known);
    expect(changes).toEqual(told);
  });

  it("is forgotten before the end of a session is told, so nothing asked then is read for the user gone", () => {
    noteUserKnown();
    const seen: boolean[] = [];
    const stop = onSessionEnded(() => seen.push(isUserKnown()));
    endSession();
    stop();
    expect(seen).toEqual([false]);
  });
});
