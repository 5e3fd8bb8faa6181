// Shrinks a picture to a thumbnail away from the page's script thread: the
// file is fetched and decoded here, straight to the size asked for, so that
// a very large picture (a scan of 12000 by 12000 pixels) never costs the page
// a full decode. A picture no larger than that is left as it is. One picture
// at a time, so that several large ones do not take their full size in
// memory together.

import { PICTURE_HEADER_BYTES, pictureSize } from "./pictureSize";

export interface ShrinkRequest {
  id: number;
  address: string;
  /** The shorter side of the picture made, in pixels. */
  width: number;
}

/**
 * A PNG of the picture at the size asked for; or, where workers cannot
 * encode, the bitmap; or that the original is small enough; or why it failed.
 */
export type ShrinkReply =
  | { id: number; picture: Blob }
  | { id: number; bitmap: ImageBitmap }
  | { id: number; original: true }
  | { id: number; error: string };

/** What this script uses of its worker's global scope (the project's types are the page's). */
interface WorkerScope {
  postMessage(message: ShrinkReply, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent<ShrinkRequest>) => void): void;
}
const scope = self as unknown as WorkerScope;

async function shrink({ id, address, width }: ShrinkRequest): Promise<void> {
  try {
    const response = await fetch(address);
    if (!response.ok) throw new Error(`fetch status ${response.status}`);
    const file = await response.blob();
    if (file.size === 0) throw new Error("empty response body");
    // Its shorter side at the size asked for (thumbnails crop to fill); where
    // the header tells no size, its width, the height following.
    const size = pictureSize(new Uint8Array(await file.slice(0, PICTURE_HEADER_BYTES).arrayBuffer()));
    let resize: ImageBitmapOptions = { resizeWidth: width };
    if (size && size.width > 0 && size.height > 0) {
      const scale = width / Math.min(size.width, size.height);
      if (scale >= 1) {
        scope.postMessage({ id, original: true });
        return;
      }
      resize = {
        resizeWidth: Math.max(1, Math.round(size.width * scale)),
        resizeHeight: Math.max(1, Math.round(size.height * scale)),
      };
    }
    const bitmap = await createImageBitmap(file, { ...resize, resizeQuality: "medium" });
    if (typeof OffscreenCanvas === "undefined") {
      scope.postMessage({ id, bitmap }, [bitmap]);
      return;
    }
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    if (!context) throw new Error("no 2d canvas in the worker");
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    scope.postMessage({ id, picture: await canvas.convertToBlob({ type: "image/png" }) });
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
}

let queue: Promise<void> = Promise.resolve();
scope.addEventListener("message", (event) => {
  queue = queue.then(() => shrink(event.data));
});
