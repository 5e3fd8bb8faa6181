// A self-check of PDF thumbnails for the desktop test and the browser tests:
// draws the first page of a small PDF made here (a dark square on white)
// through the page's renderer and worker, and reports through the log what
// came out and where the worker script was loaded from. Runs only when the
// page is opened with "?pdfcheck=1".

import { pdfWorkerAddress, renderPdfThumbnail } from "./pdfThumbnails";

/** A one-page PDF, 100 by 100 points, with a black square from (20,20) to (80,80). */
export function makeSquarePdf(): Uint8Array {
  const content = "0 0 0 rg 20 20 60 60 re f";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << >> >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let text = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(text.length);
    text += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, "0")} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}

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
