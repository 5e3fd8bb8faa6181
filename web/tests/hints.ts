// Reads the hint the component kit draws for a control: the control takes
// the focus (a disabled one is told it did), the hint is read, and the
// focus leaves again.

import { act, fireEvent, screen } from "@testing-library/react";

/** The hint shown for `control`, or null when none shows. */
export function hintOf(control: HTMLElement): string | null {
  act(() => void fireEvent.focusIn(control));
  const text = screen.queryByRole("tooltip")?.textContent ?? null;
  act(() => void fireEvent.focusOut(control));
  return text;
}
