import { describe, expect, it } from "vitest";
import { movedActiveLine, scrollTopShowing, windowRange } from "./windowedList";

describe("windowRange", () => {
  // count, line height, viewport, scroll top, overscan, start, end
  it.each([
    [10_000, 28, 308, 0, 4, 0, 15],
    [10_000, 28, 308, 28 * 5000, 4, 4996, 5015],
    [10_000, 28, 308, 28 * 5000 + 14, 4, 4996, 5016],
    [10_000, 28, 308, 28 * 9989, 4, 9985, 10_000],
    [10_000, 28, 308, 28 * 20_000, 4, 10_000, 10_000],
    [3, 28, 84, 0, 4, 0, 3],
    [0, 28, 0, 0, 4, 0, 0],
    [100, 28, 308, -50, 0, 0, 11],
  ])("%i lines of %i px in %i px at %i, overscan %i: %i to %i", (count, height, viewport, top, overscan, start, end) => {
    expect(windowRange(count, height, viewport, top, overscan)).toEqual({ start, end });
  });
});

describe("scrollTopShowing", () => {
  // line, scroll top before, scroll top after (28 px lines, 308 px view)
  it.each([
    [0, 0, 0],
    [10, 0, 0],
    [11, 0, 28],
    [11, 56, 56],
    [3, 140, 84],
    [9999, 0, 9989 * 28],
  ])("line %i from %i scrolls to %i", (index, before, after) => {
    expect(scrollTopShowing(index, 28, 308, before)).toBe(after);
  });
});

describe("movedActiveLine", () => {
  // key, active before, count, page size, active after
  it.each<[string, number, number, number, number | null]>([
    ["ArrowDown", -1, 5, 10, 0],
    ["ArrowDown", 0, 5, 10, 1],
    ["ArrowDown", 4, 5, 10, 4],
    ["ArrowUp", 3, 5, 10, 2],
    ["ArrowUp", 0, 5, 10, -1],
    ["ArrowUp", -1, 5, 10, -1],
    ["PageDown", 0, 100, 10, 10],
    ["PageDown", -1, 100, 10, 10],
    ["PageDown", 95, 100, 10, 99],
    ["PageUp", 15, 100, 10, 5],
    ["PageUp", 5, 100, 10, 0],
    ["Home", 50, 100, 10, 0],
    ["End", 0, 100, 10, 99],
    ["ArrowDown", 7, 3, 10, 2],
    ["ArrowDown", 0, 0, 10, null],
    ["a", 2, 5, 10, null],
    ["Tab", 2, 5, 10, null],
  ])("%s from %i of %i lines (page %i) goes to %j", (key, active, count, page, after) => {
    expect(movedActiveLine(key, active, count, page)).toBe(after);
  });
});
