// The page's PDF thumbnail renderer, with its cache and shared renders, over a
// stand-in document whose first page is drawn into the canvas: the benchmark
// counts how many first pages the table has drawn.

import { createPdfThumbnailRenderer, type PdfDocumentLike } from "../../../../web/lib/documents/pdfThumbnails";
import { counts } from "./bench";

const PAGE = { width: 595, height: 842 };

async function openPdf(): Promise<PdfDocumentLike> {
  counts.pdfRenders++;
  return {
    getPage: async () => ({
      getViewport: ({ scale }) => ({ width: PAGE.width * scale, height: PAGE.height * scale }),
      render: ({ canvasContext, viewport }) => {
        canvasContext.fillStyle = "#fff";
        canvasContext.fillRect(0, 0, viewport.width, viewport.height);
        canvasContext.fillStyle = "#333";
        for (let y = 10; y < viewport.height; y += 8) canvasContext.fillRect(8, y, viewport.width - 16, 3);
        return { promise: new Promise((resolve) => setTimeout(resolve, 5)) };
      },
    }),
    destroy: async () => undefined,
  };
}

const renderer = createPdfThumbnailRenderer({
  openPdf,
  fetch: async () => new Response(new Uint8Array([37, 80, 68, 70])),
});

export const renderPdfThumbnail = (address: string, targetWidth: number) => renderer.render(address, targetWidth);
export const getCachedPdfThumbnail = (address: string) => renderer.cached(address);
