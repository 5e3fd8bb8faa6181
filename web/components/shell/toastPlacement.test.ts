import { describe, expect, it } from "vitest";
import { TOAST_PLACES, coveredControls, nextToastPlace, type Box } from "./toastPlacement";

const box = (left: number, top: number, width: number, height: number): Box => ({
  left,
  top,
  right: left + width,
  bottom: top + height,
});

describe("controls covered by toasts", () => {
  // A dialog's close button at the top right, and its footer buttons.
  const close = box(672, 61, 16, 16);
  const save = box(560, 500, 110, 36);
  const cancel = box(440, 500, 100, 36);

  it.each([
    ["a toast over the close button", [box(420, 60, 356, 53)], 1],
    ["a toast in the middle of the top edge", [box(222, 12, 356, 53)], 0],
    ["a toast over both footer buttons", [box(420, 490, 356, 53)], 2],
    ["a toast whose edge only touches the close button", [box(420, 8, 356, 53)], 0],
    ["two stacked toasts, the second over the close button", [box(222, 12, 356, 53), box(420, 60, 356, 53)], 1],
    ["no toast", [], 0],
  ])("%s", (_case, toasts, expected) => {
    expect(coveredControls(toasts, [close, save, cancel])).toBe(expected);
  });
});

describe("the next place of the toasts", () => {
  const places = TOAST_PLACES.length;

  it.each([
    ["stays where nothing is covered", [0], 0, 0],
    ["tries the next place after a covered one", [1], 0, 1],
    ["skips places already tried", [1, 2, undefined], 1, 2],
    ["goes round to an untried place before the current one", [undefined, 1, 1, 1, 1, 1], 5, 0],
    ["takes the place covering fewest once all are tried", [2, 1, 3, 2, 1, 2], 5, 1],
    ["keeps the current place when it ties for fewest", [2, 1, 3, 2, 1, 2], 4, 4],
  ])("%s", (_case, covered, current, expected) => {
    expect(nextToastPlace(covered, current, places)).toBe(expected);
  });
});
