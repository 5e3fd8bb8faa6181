import { describe, expect, it } from "vitest";
import {
  baseWidth,
  clampZoom,
  columnHeight,
  isWithin,
  pagesNear,
  pageTops,
  pixelRatio,
  renderScale,
  zoomBy,
  zoomByWheel,
} from "./viewerRules";

describe("zoom", () => {
  it("three zoom-ins make 1.953125", () => {
    expect(zoomBy(zoomBy(zoomBy(1, "in"), "in"), "in")).toBeCloseTo(1.953125, 10);
  });

  it.each([
    [5.5, "in", 6],
    [1.1, "out", 1],
    [4, "reset", 1],
    [2.5, "out", 2],
  ] as const)("%d zoomed %s is %d", (from, action, to) => expect(zoomBy(from, action)).toBe(to));

  it.each([
    [1, -100, 2],
    [2, 50, 1],
    [5, -100, 6],
    [1, 0, 1],
  ])("wheel at %d with delta %d gives %d", (zoom, delta, expected) => expect(zoomByWheel(zoom, delta)).toBe(expected));

  it.each([
    [0, 1],
    [7, 6],
    [Number.NaN, 1],
    [3.3, 3.3],
  ])("clamps %d to %d", (zoom, expected) => expect(clampZoom(zoom)).toBe(expected));
});

describe("page sizes", () => {
  it.each([
    [1000, 968],
    [300, 320],
    [352, 320],
  ])("inner width %d gives base width %d", (inner, base) => expect(baseWidth(inner)).toBe(base));

  it.each([
    [1, 1],
    [3, 2],
    [0, 1],
    [undefined, 1],
  ])("display ratio %j is used as %d", (ratio, used) => expect(pixelRatio(ratio)).toBe(used));

  it("renders a page to the base width at the pixel ratio", () => expect(renderScale(800, 400, 2)).toBe(4));
});

describe("page windowing", () => {
  const heights = Array.from({ length: 300 }, () => 100);
  const tops = pageTops(heights, 10);

  it("stacks pages with gaps", () => {
    expect(tops.slice(0, 3)).toEqual([0, 110, 220]);
    expect(columnHeight(heights, 10)).toBe(300 * 100 + 299 * 10);
    expect(columnHeight([], 10)).toBe(0);
  });

  it.each([
    ["the first view", 0, 250, 0, { first: 0, last: 2 }],
    ["a view in the middle, with a margin of one view (edges touching count)", 11_000, 220, 220, { first: 98, last: 104 }],
    ["the end", 32_900, 200, 0, { first: 299, last: 299 }],
    ["a view wholly inside a gap shows no page", 105, 3, 0, null],
    ["a view from the gap into the next page", 105, 10, 0, { first: 1, last: 1 }],
    ["past the end", 40_000, 100, 0, null],
  ])("%s", (_, top, height, margin, expected) => expect(pagesNear(tops, heights, top, height, margin)).toEqual(expected));

  it("counts only pages inside the range", () => {
    expect(isWithin(5, { first: 5, last: 6 })).toBe(true);
    expect(isWithin(7, { first: 5, last: 6 })).toBe(false);
    expect(isWithin(0, null)).toBe(false);
  });
});
