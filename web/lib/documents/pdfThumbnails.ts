// First pages of PDFs as small PNG pictures. The PDF renderer is loaded on
// first use and parses in a worker script that ships with the static export,
// so that it loads from the app's own scheme inside the desktop window.
// Pictures are kept for the page load, at most `PDF_THUMBNAIL_CACHE_SIZE`,
// the oldest dropped first; one render per address at a time.

import { formatError } from "../api/core";
import { logger } from "../logger";

/** How many pictures are kept. */
export const PDF_THUMBNAIL_CACHE_SIZE = 120;

/** No page is drawn at more than this many times its own size. */
const MAX_SCALE = 6;

/** The longest part of an address or error the log repeats. */
const MAX_LOGGED_CHARS = 200;

/** What the renderer needs of a page. */
export interface PdfPageLike {
  getViewport(options: { scale: number }): { width: number; height: number };
  render(options: {
    canvas: HTMLCanvasElement;
    canvasContext: CanvasRenderingContext2D;
    viewport: { width: number; height: number };
  }): { promise: Promise<unknown> };
}

/** What the renderer needs of an opened document. */
export interface PdfDocumentLike {
  getPage(index: number): Promise<PdfPageLike>;
  destroy(): Promise<unknown>;
}

export interface PdfThumbnailRendererOptions {
  /** Opens a document from its bytes; by default the PDF renderer. */
  openPdf?: (bytes: Uint8Array) => Promise<PdfDocumentLike>;
  fetch?: (address: string) => Promise<Response>;
  createCanvas?: () => HTMLCanvasElement;
  maxEntries?: number;
}

interface LoadedPdfJs {
  pdfjs: typeof import("pdfjs-dist");
  /** Fails when the worker reports an error (its script did not load, or it broke). */
  workerFailed: Promise<never>;
}

let pdfJs: Promise<LoadedPdfJs> | null = null;

/**
 * The address of the PDF renderer's worker script: the bundler copies it into
 * the static export and gives its address on this page's own origin (the
 * app's scheme in the desktop window).
 */
export function pdfWorkerAddress(): URL {
  // The bundler answers a path relative to the page; resolve it to a full address.
  const bundled = new URL("pdfjs-dist/build/pdf.worker.min.mjs", import.meta.url);
  return new URL(bundled.href, document.baseURI);
}

/**
 * The PDF renderer, loaded once, its worker started from the bundled worker
 * script. A worker that fails is replaced at the next use.
 */
function loadPdfJs(): Promise<LoadedPdfJs> {
  const loading = (pdfJs ??= import("pdfjs-dist").then((pdfjs) => {
    const worker = new Worker(pdfWorkerAddress(), { type: "module" });
    const workerFailed = new Promise<never>((_, reject) =>
      worker.addEventListener(
        "error",
        () => {
          if (pdfJs === loading) pdfJs = null;
          worker.terminate();
          reject(new Error("the PDF worker failed"));
        },
        { once: true },
      ),
    );
    workerFailed.catch(() => undefined);
    pdfjs.GlobalWorkerOptions.workerPort = worker;
    return { pdfjs, workerFailed };
  }));
  loading.catch(() => {
    if (pdfJs === loading) pdfJs = null;
  });
  return loading;
}

/** Opens a PDF from its bytes with the shared renderer; the caller destroys it. */
export async function openWithPdfJs(bytes: Uint8Array): Promise<PdfDocumentLike> {
  const { pdfjs, workerFailed } = await loadPdfJs();
  // No code is built from the file's content.
  const task = pdfjs.getDocument({ data: bytes, isEvalSupported: false });
  try {
    // Without a working worker the document would never open.
    return (await Promise.race([task.promise, workerFailed])) as unknown as PdfDocumentLike;
  } catch (error) {
    void task.destroy().catch(() => undefined);
    throw error;
  }
}

const cut = (text: string) => (text.length > MAX_LOGGED_CHARS ? `${text.slice(0, MAX_LOGGED_CHARS)}…` : text);

/** One renderer with its caches; the page uses `renderPdfThumbnail`. */
export function createPdfThumbnailRenderer(options: PdfThumbnailRendererOptions = {}) {
  const openPdf = options.openPdf ?? openWithPdfJs;
  const fetchAddress = options.fetch ?? ((address: string) => fetch(address));
  const createCanvas = options.createCanvas ?? (() => document.createElement("canvas"));
  const maxEntries = options.maxEntries ?? PDF_THUMBNAIL_CACHE_SIZE;
  const pictures = new Map<string, string>();
  const inFlight = new Map<string, Promise<string | null>>();

  function remember(address: string, picture: string): void {
    pictures.set(address, picture);
    while (pictures.size > maxEntries) {
      const oldest = pictures.keys().next().value as string;
      pictures.delete(oldest);
    }
  }

  async function draw(address: string, targetWidth: number): Promise<string | null> {
    const response = await fetchAddress(address);
    if (!response.ok) throw new Error(`fetch status ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length === 0) throw new Error("empty response body");
    const pdf = await openPdf(bytes);
    try {
      const page = await pdf.getPage(1);
      const natural = page.getViewport({ scale: 1 });
      if (!natural.width) return null;
      const scale = Math.min((2 * targetWidth) / natural.width, MAX_SCALE);
      const viewport = page.getViewport({ scale });
      const canvas = createCanvas();
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      const canvasContext = canvas.getContext("2d");
      if (!canvasContext) throw new Error("no 2d canvas");
      await page.render({ canvas, canvasContext, viewport }).promise;
      const picture = canvas.toDataURL("image/png");
      remember(address, picture);
      return picture;
    } finally {
      void pdf.destroy().catch(() => {});
    }
  }

  /** The first page of the PDF at `address` as a PNG data address, or null when none can be made. */
  function render(address: string, targetWidth: number): Promise<string | null> {
    const cached = pictures.get(address);
    if (cached !== undefined) return Promise.resolve(cached);
    const running = inFlight.get(address);
    if (running) return running;
    const run = draw(address, targetWidth)
      .catch((error: unknown) => {
        logger.warn("Failed to render PDF first-page thumbnail", { url: cut(address), error: cut(formatError(error)) });
        return null;
      })
      .finally(() => inFlight.delete(address));
    inFlight.set(address, run);
    return run;
  }

  return { render, cached: (address: string) => pictures.get(address), size: () => pictures.size };
}

/** The page's renderer. */
export const pdfThumbnailRenderer = createPdfThumbnailRenderer();

/** The first page of the PDF at `address`, drawn at twice `targetWidth` (at most 6 times its size), as a PNG data address. */
export const renderPdfThumbnail = (address: string, targetWidth: number) => pdfThumbnailRenderer.render(address, targetWidth);

/** The picture already made for an address, if any. */
export const getCachedPdfThumbnail = (address: string) => pdfThumbnailRenderer.cached(address);
