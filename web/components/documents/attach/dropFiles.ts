// Files dropped on the window: their names and types, and the tile under the pointer.

import { mimeTypeOfName } from "@/lib/documents/documentFileUtils";

/** The name of a dropped file: after the last "/", else after the last "\", else "dropped-file". */
export function droppedFileName(path: string): string {
  const slash = path.lastIndexOf("/");
  if (slash >= 0) return path.slice(slash + 1) || "dropped-file";
  const backslash = path.lastIndexOf("\\");
  if (backslash >= 0) return path.slice(backslash + 1) || "dropped-file";
  return "dropped-file";
}

/** The MIME type a dropped file's name suggests. */
export function mimeTypeForName(name: string): string {
  return mimeTypeOfName(name) ?? "application/octet-stream";
}

export interface Point {
  x: number;
  y: number;
}

export interface TileRect {
  type: string;
  rect: { left: number; top: number; right: number; bottom: number };
}

/** The tile whose rectangle holds the point (the first in order), or null. */
export function tileAtPoint(tiles: readonly TileRect[], point: Point): string | null {
  const hit = tiles.find(
    ({ rect }) => point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom,
  );
  return hit?.type ?? null;
}

/**
 * The window reports pointer positions in the web view's CSS pixels. With the
 * interface zoomed (display density), engines differ in whether element
 * rectangles are measured before or after the zoom: `rectScale` is the root
 * element's measured width over the viewport's, which tells which (about 1:
 * after the zoom; about 1/zoom: before it).
 */
export function toRectSpace(point: Point, zoom: number, rectScale: number): Point {
  if (!(zoom > 0) || zoom === 1 || Math.abs(rectScale - 1) < 0.05) return point;
  return { x: point.x / zoom, y: point.y / zoom };
}
