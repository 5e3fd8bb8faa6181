import { describe, expect, it } from "vitest";
import { movedActiveLine } from "./activeLine";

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
