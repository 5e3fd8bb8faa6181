import { describe, expect, it } from "vitest";
import {
  clampCrop,
  describePictureSize,
  dragCrop,
  handleRect,
  layoutScale,
  mapCropToPicture,
  turn,
  turnedBox,
  type CropHandle,
  type Rect,
  type Rotation,
} from "./editGeometry";

const box: Rect = { x: 10, y: 20, width: 200, height: 100 };
const crop: Rect = { x: 50, y: 40, width: 100, height: 50 };

describe("quarter turns", () => {
  it.each<[Rotation, -1 | 1, Rotation]>([
    [0, 1, 90],
    [90, 1, 180],
    [270, 1, 0],
    [0, -1, 270],
    [180, -1, 90],
  ])("%i turned %i gives %i", (from, direction, to) => expect(turn(from, direction)).toBe(to));

  it("two right turns make half a turn", () => expect(turn(turn(0, 1), 1)).toBe(180));
});

describe("turned box", () => {
  const laidOut: Rect = { x: 100, y: 50, width: 300, height: 200 };
  it.each<[Rotation, Rect]>([
    [0, laidOut],
    [180, laidOut],
    [90, { x: 150, y: 0, width: 200, height: 300 }],
    [270, { x: 150, y: 0, width: 200, height: 300 }],
  ])("at %i degrees it is centred on the picture", (rotation, expected) =>
    expect(turnedBox(laidOut, rotation)).toEqual(expected),
  );

  it("is none while the picture has no size", () => {
    expect(turnedBox({ x: 0, y: 0, width: 0, height: 10 }, 0)).toBeNull();
    expect(turnedBox({ x: 0, y: 0, width: 10, height: Number.NaN }, 90)).toBeNull();
  });
});

describe("layout scale", () => {
  it.each([
    [150, 100, 1.5],
    [100, 0, 1],
    [0, 100, 1],
    [Number.NaN, 100, 1],
    [-50, 100, 1],
  ])("drawn %d over laid out %d is %d", (drawn, laidOut, scale) => expect(layoutScale(drawn, laidOut)).toBe(scale));
});

describe("dragging the crop", () => {
  it.each<[string, CropHandle, number, number, Rect]>([
    ["move shifts the frame", "move", 10, -5, { x: 60, y: 35, width: 100, height: 50 }],
    ["move stops at the box's corner", "move", -500, -500, { x: 10, y: 20, width: 100, height: 50 }],
    ["move stops at the far side", "move", 500, 500, { x: 110, y: 70, width: 100, height: 50 }],
    ["left edge", "left", 20, 99, { x: 70, y: 40, width: 80, height: 50 }],
    ["right edge", "right", 30, 0, { x: 50, y: 40, width: 130, height: 50 }],
    ["top edge", "top", 0, -10, { x: 50, y: 30, width: 100, height: 60 }],
    ["bottom edge", "bottom", 99, 5, { x: 50, y: 40, width: 100, height: 55 }],
    ["a corner moves two sides", "bottom-right", 10, 10, { x: 50, y: 40, width: 110, height: 60 }],
    ["top-left corner", "top-left", -10, -5, { x: 40, y: 35, width: 110, height: 55 }],
    ["a side stays inside the box", "right", 500, 0, { x: 50, y: 40, width: 160, height: 50 }],
    ["a frame smaller than 20 stops at 20 from the side that stayed", "left", 95, 0, { x: 130, y: 40, width: 20, height: 50 }],
    ["right edge pulled under 20 stops at 20", "right", -95, 0, { x: 50, y: 40, width: 20, height: 50 }],
    ["top edge pulled under 20 stops at 20", "top", 0, 45, { x: 50, y: 70, width: 100, height: 20 }],
    ["the left edge past the right edge flips the frame", "left", 140, 0, { x: 150, y: 40, width: 40, height: 50 }],
    ["the bottom edge past the top flips it", "bottom", 0, -80, { x: 50, y: 20, width: 100, height: 20 }],
  ])("%s", (_, handle, dx, dy, expected) => expect(dragCrop(crop, handle, dx, dy, box)).toEqual(expected));

  it("keeps the frame no larger than the box", () => {
    expect(clampCrop({ x: -50, y: -50, width: 900, height: 900 }, box)).toEqual(box);
  });
});

describe("handle places", () => {
  it.each<[CropHandle, Rect]>([
    ["move", crop],
    ["left", { x: 46, y: 40, width: 10, height: 50 }],
    ["right", { x: 144, y: 40, width: 10, height: 50 }],
    ["top", { x: 50, y: 36, width: 100, height: 10 }],
    ["bottom", { x: 50, y: 84, width: 100, height: 10 }],
    ["top-left", { x: 43, y: 33, width: 14, height: 14 }],
    ["bottom-right", { x: 143, y: 83, width: 14, height: 14 }],
  ])("%s", (handle, expected) => expect(handleRect(handle, crop)).toEqual(expected));
});

describe("mapping the crop onto the full-size picture", () => {
  it.each<[string, Rect, number, number, Rect]>([
    ["scales each axis from the box's corner", crop, 400, 300, { x: 80, y: 60, width: 200, height: 150 }],
    ["the whole box is the whole picture", box, 1000, 500, { x: 0, y: 0, width: 1000, height: 500 }],
    [
      "a start before the box is raised to 0",
      { x: 0, y: 10, width: 60, height: 40 },
      200,
      100,
      { x: 0, y: 0, width: 50, height: 30 },
    ],
    ["a tiny picture maps to under 2 pixels", crop, 2, 2, { x: 0, y: 0, width: 1, height: 1 }],
  ])("%s", (_, from, width, height, expected) => expect(mapCropToPicture(from, box, width, height)).toEqual(expected));
});

describe("picture size", () => {
  it.each<[Rotation, string]>([
    [0, "1200 × 800"],
    [90, "1200 × 800 · 90°"],
    [270, "1200 × 800 · 270°"],
  ])("at %i degrees reads %s", (rotation, text) => expect(describePictureSize(1200, 800, rotation)).toBe(text));
});
