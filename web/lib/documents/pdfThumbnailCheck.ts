// A self-check of PDF thumbnails for the desktop test and the browser tests:
// draws the first page of a small PDF made here (a dark square on white)
// through the page's renderer and worker, and reports through the log what
// came out and where the worker script was loaded from. Runs only when the
// page is opened with "?pdfcheck=1".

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

/** Draws the square PDF at target width 64 and logs the outcome with the tag "[PdfCheck]". */
export async function runPdfThumbnailCheck(log: (message: string) => Promise<unknown>): Promise<void> {
  const bytes = makeSquarePdf();
  const address = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/pdf" }));
  try {
    const picture = await renderPdfThumbnail(address, 64);
    if (!picture) {
      await log("[PdfCheck] no thumbnail");
      return;
    }
    const { width, height, dark } = await darkPixels(picture);
    await log(`[PdfCheck] thumbnail ${width}x${height} with ${dark} dark pixels`);
    const worker = pdfWorkerAddress();
    await log(
      `[PdfCheck] worker script ${worker.origin === window.location.origin ? "on the page's origin" : "elsewhere"} ${worker.protocol}`,
    );
  } catch (error) {
    await log(`[PdfCheck] failed: ${error instanceof Error ? error.message : String(error)}`);
  } finally {
    URL.revokeObjectURL(address);
  }
}
