// Drawing the image editor's picture: turned, cropped and encoded at full
// resolution on canvases.

import { isSideways, MIN_MAPPED_SIDE, mapCropToPicture, type Rect, type Rotation } from "./editGeometry";
import { encodedImageType } from "./savedPicture";

/** Encoding quality for lossy types. */
export const ENCODE_QUALITY = 0.92;

function canvasOf(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2d canvas");
  return { canvas, context };
}

/** The picture at full size, turned, on a canvas of the turned size. */
export function drawTurned(picture: HTMLImageElement, rotation: Rotation): HTMLCanvasElement {
  const width = picture.naturalWidth;
  const height = picture.naturalHeight;
  const turnedWidth = isSideways(rotation) ? height : width;
  const turnedHeight = isSideways(rotation) ? width : height;
  const { canvas, context } = canvasOf(turnedWidth, turnedHeight);
  context.translate(turnedWidth / 2, turnedHeight / 2);
  context.rotate((rotation * Math.PI) / 180);
  context.drawImage(picture, -width / 2, -height / 2);
  return canvas;
}

/**
 * The part of `canvas` under `crop` (display coordinates over `box`), or
 * null when the mapped crop is under 2 pixels on a side.
 */
export function cropCanvas(canvas: HTMLCanvasElement, crop: Rect, box: Rect): HTMLCanvasElement | null {
  const mapped = mapCropToPicture(crop, box, canvas.width, canvas.height);
  if (mapped.width < MIN_MAPPED_SIDE || mapped.height < MIN_MAPPED_SIDE) return null;
  const { canvas: out, context } = canvasOf(mapped.width, mapped.height);
  context.drawImage(canvas, mapped.x, mapped.y, mapped.width, mapped.height, 0, 0, mapped.width, mapped.height);
  return out;
}

function toBlob(canvas: HTMLCanvasElement, type: string): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, ENCODE_QUALITY));
}

/**
 * The canvas encoded in `asked` (JPEG when empty) when the engine writes that
 * type, else as PNG: what the engine handed back instead when that is PNG, or
 * asked for again when it handed back nothing.
 */
export async function encodeCanvas(canvas: HTMLCanvasElement, asked: string): Promise<Blob> {
  const type = asked || "image/jpeg";
  const blob = await toBlob(canvas, type);
  const kept = encodedImageType(type, blob?.type ?? null);
  if (blob?.type === kept) return blob;
  const fallback = await toBlob(canvas, kept);
  if (fallback?.type !== kept) throw new Error("the picture could not be encoded");
  return fallback;
}

/** Loads a picture from an address. */
export function loadPicture(address: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const picture = new Image();
    picture.onload = () => resolve(picture);
    picture.onerror = () => reject(new Error("the picture could not be loaded"));
    picture.src = address;
  });
}
