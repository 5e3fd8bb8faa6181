// A self-check of PDF thumbnails for the desktop test and the browser tests:
// draws the first page of a small PDF made here (a dark square on white), and
// of one stored on a test's stand-in server when "pdfsrc" names it, through
// the page's renderer and worker, and reports through the log what came out
// and where the worker script was loaded from. Runs only when the page is
// opened with "?pdfcheck=1".

import { loopbackUrl } from "../urlRules";
import { pdfWorkerAddress, renderPdfThumbnail } from "./pdfThumbnails";
import { makeSquarePdf } from "./squarePdf";

function loadImage(address: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("the picture does not load"));
    image.src = address;
  });
}

/** How many pixels of the picture are dark. */
async function darkPixels(picture: string): Promise<{ width: number; height: number; dark: number }> {
  const image = await loadImage(picture);
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2d canvas");
  context.drawImage(image, 0, 0);
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  let dark = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && data[i] < 64) dark++;
  return { width: canvas.width, height: canvas.height, dark };
}

/**
 * The address of a stored file on the stand-in server of a desktop test
 * ("http://127.0.0.1:<port>/attachments/..."), or null for anything else: the
 * check fetches nothing from elsewhere.
 */
export function loopbackAttachment(text: string | null): string | null {
  const url = loopbackUrl(text);
  return url?.pathname.startsWith("/attachments/") ? url.href : null;
}

/** Draws one PDF at target width 64 and logs what came out, tagged with `source`. */
async function checkOne(address: string, source: string, log: (message: string) => Promise<unknown>): Promise<void> {
  try {
    const picture = await renderPdfThumbnail(address, 64);
    if (!picture) {
      await log(`[PdfCheck] ${source}: no thumbnail`);
      return;
    }
    const { width, height, dark } = await darkPixels(picture);
    await log(`[PdfCheck] ${source}: thumbnail ${width}x${height} with ${dark} dark pixels`);
  } catch (error) {
    await log(`[PdfCheck] ${source}: failed: ${error instanceof Error ? error.message : String(error)}`);
  }
}

/**
 * Draws the square PDF made here, and the stored PDF at `storedAddress` when
 * given, and logs the outcomes and where the worker script came from, with
 * the tag "[PdfCheck]".
 */
export async function runPdfThumbnailCheck(
  log: (message: string) => Promise<unknown>,
  storedAddress: string | null = null,
): Promise<void> {
  const bytes = makeSquarePdf();
  const address = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/pdf" }));
  try {
    await checkOne(address, "made here", log);
  } finally {
    URL.revokeObjectURL(address);
  }
  if (storedAddress) await checkOne(storedAddress, "stored", log);
  const worker = pdfWorkerAddress();
  await log(
    `[PdfCheck] worker script ${worker.origin === window.location.origin ? "on the page's origin" : "elsewhere"} ${worker.protocol}`,
  );
}
