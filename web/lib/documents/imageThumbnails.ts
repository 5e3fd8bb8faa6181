// Pictures of stored and picked images at the size a thumbnail or tile draws
// them, made away from the page's script thread: a worker fetches the file
// and decodes it straight to that size, and the page gets a small PNG data
// address (or the original address, for a picture no larger than that). Showing the original in an <img> would make the page decode it
// whole (a 12000 by 12000 scan takes seconds and over half a gigabyte) each
// time a dialog shows its thumbnails.
//
// Where no worker can do it (no workers, no `createImageBitmap`, the worker
// failed, a server that refuses the worker's request), the original address
// is given back, and the caller shows it with asynchronous decoding. Pictures
// are kept for the page load, at most `IMAGE_THUMBNAIL_CACHE_SIZE`, the
// oldest dropped first; one shrink per address and width at a time.

import { formatError } from "../api/core";
import { logger } from "../logger";
import type { ShrinkReply, ShrinkRequest } from "./imageThumbnail.worker";

/** How many pictures are kept. */
export const IMAGE_THUMBNAIL_CACHE_SIZE = 120;

/** The longest part of an address or error the log repeats. */
const MAX_LOGGED_CHARS = 200;

/**
 * Makes the small picture of the image at `address`, its shorter side `width`
 * pixels, as a data address; or answers the address itself when the picture
 * is no larger.
 */
export type Shrink = (address: string, width: number) => Promise<string>;

export interface ImageThumbnailRendererOptions {
  /** By default in a worker, where the engine offers one that can decode pictures. */
  shrink?: Shrink | null;
  maxEntries?: number;
}

const cut = (text: string) => (text.length > MAX_LOGGED_CHARS ? `${text.slice(0, MAX_LOGGED_CHARS)}…` : text);

function blobToDataAddress(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("the picture could not be read"));
    reader.readAsDataURL(blob);
  });
}

/** A small bitmap drawn into a canvas of its size, as a PNG data address (cheap: it is already small). */
function bitmapToDataAddress(bitmap: ImageBitmap): string {
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2d canvas");
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return canvas.toDataURL("image/png");
}

/**
 * The page's shrinking worker, started on first use; null where the engine
 * has no workers or cannot decode pictures in one. A worker that fails is
 * not started again.
 */
function workerShrink(): Shrink | null {
  if (typeof Worker === "undefined" || typeof createImageBitmap === "undefined") return null;
  let worker: Worker | null = null;
  let broken = false;
  let nextId = 1;
  const waiting = new Map<number, { resolve: (reply: ShrinkReply) => void; reject: (error: Error) => void }>();
  const start = (): Worker => {
    const started = new Worker(new URL("./imageThumbnail.worker.ts", import.meta.url), { type: "module" });
    started.addEventListener("message", (event: MessageEvent<ShrinkReply>) => {
      const call = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      call?.resolve(event.data);
    });
    started.addEventListener("error", () => {
      broken = true;
      started.terminate();
      worker = null;
      for (const call of waiting.values()) call.reject(new Error("the thumbnail worker failed"));
      waiting.clear();
    });
    return started;
  };
  return async (address, width) => {
    if (broken) throw new Error("the thumbnail worker failed");
    worker ??= start();
    const id = nextId++;
    const reply = await new Promise<ShrinkReply>((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      worker?.postMessage({ id, address, width } satisfies ShrinkRequest);
    });
    if ("error" in reply) throw new Error(reply.error);
    if ("original" in reply) return address;
    if ("bitmap" in reply) return bitmapToDataAddress(reply.bitmap);
    return blobToDataAddress(reply.picture);
  };
}

/** One renderer with its cache; the page uses `renderImageThumbnail`. */
export function createImageThumbnailRenderer(options: ImageThumbnailRendererOptions = {}) {
  const maxEntries = options.maxEntries ?? IMAGE_THUMBNAIL_CACHE_SIZE;
  let shrink: Shrink | null | undefined = options.shrink;
  const pictures = new Map<string, string>();
  const inFlight = new Map<string, Promise<string>>();
  const keyOf = (address: string, width: number) => `${width} ${address}`;

  function remember(key: string, picture: string): void {
    pictures.set(key, picture);
    while (pictures.size > maxEntries) pictures.delete(pictures.keys().next().value as string);
  }

  function shrinker(): Shrink | null {
    if (shrink === undefined) shrink = workerShrink();
    return shrink;
  }

  /** The picture made already; where none can be made at all, the original address at once. */
  function picture(address: string, width: number): string | undefined {
    if (!shrinker()) return address;
    return pictures.get(keyOf(address, width));
  }

  /** The picture at `width` pixels wide as a data address; the original address where none can be made. */
  function render(address: string, width: number): Promise<string> {
    const make = shrinker();
    if (!make) return Promise.resolve(address);
    const key = keyOf(address, width);
    const cached = pictures.get(key);
    if (cached !== undefined) return Promise.resolve(cached);
    const running = inFlight.get(key);
    if (running) return running;
    const run = make(address, width)
      .then((picture) => {
        remember(key, picture);
        return picture;
      })
      .catch((error: unknown) => {
        // Not asked again during the page load: the original is shown from now on.
        logger.warn("Failed to shrink a picture for its thumbnail", { url: cut(address), error: cut(formatError(error)) });
        remember(key, address);
        return address;
      })
      .finally(() => inFlight.delete(key));
    inFlight.set(key, run);
    return run;
  }

  return { render, cached: picture, size: () => pictures.size };
}

/** The page's renderer. */
export const imageThumbnailRenderer = createImageThumbnailRenderer();

/** The picture at `address` shrunk to `width` pixels wide, as a data address; else the original address. */
export const renderImageThumbnail = (address: string, width: number) => imageThumbnailRenderer.render(address, width);

/** The picture already made for an address at a width, if any. */
export const getCachedImageThumbnail = (address: string, width: number) => imageThumbnailRenderer.cached(address, width);
