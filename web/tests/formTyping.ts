// What the row form tests do as a user: type into a field, and let fake
// timers and the answers of mocked commands run.

import { act, fireEvent } from "@testing-library/react";
import { vi } from "vitest";

/** Lets the (fake) timers and the answers of the mocked commands run. */
export const settle = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

/** Focuses a field and sets its text, as typing it would. */
export function type(element: HTMLInputElement, value: string) {
  act(() => element.focus());
  fireEvent.change(element, { target: { value } });
}
