"use client";

// Opens the PDF at an address for the viewer: fetched a frame after the
// address is set, opened by the shared renderer (no script evaluation), and
// destroyed when the address changes or the viewer goes.

import { useCallback, useEffect, useState } from "react";
import { formatError } from "@/lib/api/core";
import { openWithPdfJs, type PdfDocumentLike, type PdfPageLike } from "@/lib/documents/pdfThumbnails";
import { logger } from "@/lib/logger";

export interface ViewerPage extends PdfPageLike {
  render(options: Parameters<PdfPageLike["render"]>[0]): { promise: Promise<unknown>; cancel?: () => void };
  cleanup?: () => unknown;
}

export interface ViewerDocument extends PdfDocumentLike {
  numPages: number;
  getPage(index: number): Promise<ViewerPage>;
}

export type PdfStatus = "loading" | "ready" | "error";

export interface OpenedPdf {
  document: ViewerDocument;
  /** Width over height of the first page, the guess for pages not opened yet. */
  aspect: number;
}

const MAX_LOGGED_CHARS = 200;
const cut = (text: string) => (text.length > MAX_LOGGED_CHARS ? `${text.slice(0, MAX_LOGGED_CHARS)}…` : text);

async function openAddress(src: string, open: (bytes: Uint8Array) => Promise<PdfDocumentLike>): Promise<ViewerDocument> {
  const response = await fetch(src);
  if (!response.ok) throw new Error(`fetch status ${response.status}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes.length === 0) throw new Error("empty response body");
  return (await open(bytes)) as ViewerDocument;
}

export function usePdfDocument(src: string, open: (bytes: Uint8Array) => Promise<PdfDocumentLike> = openWithPdfJs) {
  const [state, setState] = useState<{ src: string; opened: OpenedPdf | null; failed: boolean }>({
    src,
    opened: null,
    failed: false,
  });

  const fail = useCallback(
    (error: unknown) => {
      logger.warn("Failed to render PDF viewer", { url: cut(src), error: cut(formatError(error)) });
      setState({ src, opened: null, failed: true });
    },
    [src],
  );

  useEffect(() => {
    let live = true;
    let opened: ViewerDocument | null = null;
    const frame = requestAnimationFrame(() => {
      openAddress(src, open)
        .then(async (document) => {
          opened = document;
          if (!live) return void document.destroy().catch(() => undefined);
          const first = await document.getPage(1);
          const size = first.getViewport({ scale: 1 });
          const aspect = size.width > 0 && size.height > 0 ? size.width / size.height : 1 / Math.SQRT2;
          if (live) setState({ src, opened: { document, aspect }, failed: false });
        })
        .catch((error: unknown) => {
          if (live) fail(error);
        });
    });
    return () => {
      live = false;
      cancelAnimationFrame(frame);
      void opened?.destroy().catch(() => undefined);
    };
  }, [src, open, fail]);

  // A new address shows "loading" until its document is open.
  const current = state.src === src ? state : { src, opened: null, failed: false };
  const status: PdfStatus = current.failed ? "error" : current.opened ? "ready" : "loading";
  return { status, opened: current.opened, fail };
}
