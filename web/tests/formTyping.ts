// What the row form tests do as a user: type into a field, let the fake
// clock move on, and wait for the answers of mocked commands.

import { act, fireEvent } from "@testing-library/react";
import { expect, vi, type Mock } from "vitest";
import { afterGivenReplies, untilShown } from "./untilShown";

/** Moves the fake clock on by `ms`, running the timers that fall due on the way. */
export const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

/**
 * Waits until the form has asked the mocked `command` and the answer the test
 * gave it has run its course, for what the form takes in without showing it
 * (a new row's serial number).
 */
export async function afterAnswerOf(command: Mock): Promise<void> {
  await untilShown(() => expect(command).toHaveBeenCalled());
  await afterGivenReplies();
}

/** Focuses a field and sets its text, as typing it would. */
export function type(element: HTMLInputElement, value: string) {
  act(() => element.focus());
  fireEvent.change(element, { target: { value } });
}
