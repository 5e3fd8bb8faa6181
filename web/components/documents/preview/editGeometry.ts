// The geometry of the image editor: quarter turns, the box the turned picture
// occupies, dragging the crop frame and mapping it onto the full-size picture.
// All rectangles are in the editor area's own (laid-out) pixels unless named
// otherwise.

export type Rotation = 0 | 90 | 180 | 270;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The smallest crop side, in display pixels. */
export const MIN_CROP_SIDE = 20;

/** Edge bands reach this far outside their edge… */
export const EDGE_OUTSIDE = 4;
/** …and this far inside it. */
export const EDGE_INSIDE = 6;
/** Corner handles are squares of this side centred on the corner. */
export const CORNER_SIDE = 14;

export type CropHandle =
  "move" | "left" | "right" | "top" | "bottom" | "top-left" | "top-right" | "bottom-left" | "bottom-right";

/** Every handle, the corners last so that they lie above the edges. */
export const CROP_HANDLES: readonly CropHandle[] = [
  "move",
  "left",
  "right",
  "top",
  "bottom",
  "top-left",
  "top-right",
  "bottom-left",
  "bottom-right",
];

/** A quarter turn to the left (-1) or right (+1), staying in 0, 90, 180, 270. */
export function turn(rotation: Rotation, direction: -1 | 1): Rotation {
  return ((((rotation + direction * 90) % 360) + 360) % 360) as Rotation;
}

/** Whether the turn swaps width and height. */
export const isSideways = (rotation: Rotation) => rotation === 90 || rotation === 270;

/**
 * The box the turned picture occupies: the laid-out picture's box, its sides
 * swapped for a quarter turn, centred on the same point. None while the
 * picture has no size.
 */
export function turnedBox(laidOut: Rect, rotation: Rotation): Rect | null {
  if (!(laidOut.width > 0) || !(laidOut.height > 0)) return null;
  const width = isSideways(rotation) ? laidOut.height : laidOut.width;
  const height = isSideways(rotation) ? laidOut.width : laidOut.height;
  const centreX = laidOut.x + laidOut.width / 2;
  const centreY = laidOut.y + laidOut.height / 2;
  return { x: centreX - width / 2, y: centreY - height / 2, width, height };
}

/** The drawn size over the laid-out size, 1 when that is not a positive finite number. */
export function layoutScale(drawn: number, laidOut: number): number {
  const scale = drawn / laidOut;
  return Number.isFinite(scale) && scale > 0 ? scale : 1;
}

/** Keeps a crop at least `MIN_CROP_SIDE`, at most the box, and inside the box. */
export function clampCrop(crop: Rect, box: Rect): Rect {
  const width = Math.min(Math.max(crop.width, MIN_CROP_SIDE), box.width);
  const height = Math.min(Math.max(crop.height, MIN_CROP_SIDE), box.height);
  const x = Math.min(Math.max(crop.x, box.x), box.x + box.width - width);
  const y = Math.min(Math.max(crop.y, box.y), box.y + box.height - height);
  return { x, y, width, height };
}

/**
 * The crop after dragging `handle` by (dx, dy) from `start`: the inside moves
 * the whole frame, the others move the sides they name. A side dragged past
 * the opposite one flips the frame there. The result is clamped to the box.
 */
export function dragCrop(start: Rect, handle: CropHandle, dx: number, dy: number, box: Rect): Rect {
  if (handle === "move") return clampCrop({ ...start, x: start.x + dx, y: start.y + dy }, box);
  let left = start.x;
  let right = start.x + start.width;
  let top = start.y;
  let bottom = start.y + start.height;
  if (handle.includes("left")) left += dx;
  if (handle.includes("right")) right += dx;
  if (handle.includes("top")) top += dy;
  if (handle.includes("bottom")) bottom += dy;
  // A side pulled out of the box stops at its edge (the frame does not slide).
  const inside = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);
  left = inside(left, box.x, box.x + box.width);
  right = inside(right, box.x, box.x + box.width);
  top = inside(top, box.y, box.y + box.height);
  bottom = inside(bottom, box.y, box.y + box.height);
  const rect = {
    x: Math.min(left, right),
    y: Math.min(top, bottom),
    width: Math.abs(right - left),
    height: Math.abs(bottom - top),
  };
  // A side pulled under the minimum grows back from the side that stayed.
  if (rect.width < MIN_CROP_SIDE && handle.includes("left") && left <= right) rect.x = right - MIN_CROP_SIDE;
  if (rect.height < MIN_CROP_SIDE && handle.includes("top") && top <= bottom) rect.y = bottom - MIN_CROP_SIDE;
  return clampCrop(rect, box);
}

/** Where a handle sits for a crop, in the same coordinates. */
export function handleRect(handle: CropHandle, crop: Rect): Rect {
  const { x, y, width, height } = crop;
  const band = EDGE_OUTSIDE + EDGE_INSIDE;
  const half = CORNER_SIDE / 2;
  switch (handle) {
    case "move":
      return crop;
    case "left":
      return { x: x - EDGE_OUTSIDE, y, width: band, height };
    case "right":
      return { x: x + width - EDGE_INSIDE, y, width: band, height };
    case "top":
      return { x, y: y - EDGE_OUTSIDE, width, height: band };
    case "bottom":
      return { x, y: y + height - EDGE_INSIDE, width, height: band };
    case "top-left":
      return { x: x - half, y: y - half, width: CORNER_SIDE, height: CORNER_SIDE };
    case "top-right":
      return { x: x + width - half, y: y - half, width: CORNER_SIDE, height: CORNER_SIDE };
    case "bottom-left":
      return { x: x - half, y: y + height - half, width: CORNER_SIDE, height: CORNER_SIDE };
    case "bottom-right":
      return { x: x + width - half, y: y + height - half, width: CORNER_SIDE, height: CORNER_SIDE };
  }
}

/**
 * The crop in pixels of the turned full-size picture (`width` × `height`):
 * scaled by the turned size over the box size on each axis, from the box's
 * corner, negative starts raised to 0 and the far sides kept inside the
 * picture; whole pixels.
 */
export function mapCropToPicture(crop: Rect, box: Rect, width: number, height: number): Rect {
  const scaleX = width / box.width;
  const scaleY = height / box.height;
  const x = Math.max(0, Math.round((crop.x - box.x) * scaleX));
  const y = Math.max(0, Math.round((crop.y - box.y) * scaleY));
  const right = Math.min(width, Math.round((crop.x - box.x + crop.width) * scaleX));
  const bottom = Math.min(height, Math.round((crop.y - box.y + crop.height) * scaleY));
  return { x, y, width: Math.max(0, right - x), height: Math.max(0, bottom - y) };
}

/** A mapped crop that small is not a crop at all. */
export const MIN_MAPPED_SIDE = 2;

/** The picture's size beside the buttons: "1200 × 800", with " · 90°" when turned. */
export function describePictureSize(width: number, height: number, rotation: Rotation): string {
  const size = `${width} × ${height}`;
  return rotation === 0 ? size : `${size} · ${rotation}°`;
}
