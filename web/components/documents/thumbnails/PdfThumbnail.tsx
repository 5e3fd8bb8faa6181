"use client";

import { getCachedPdfThumbnail, renderPdfThumbnail } from "@/lib/documents/pdfThumbnails";
import { LazyThumbnail, type ThumbnailMaker } from "./LazyThumbnail";

export interface PdfThumbnailProps {
  /** Address of the PDF. */
  src: string;
  /** Width the picture is shown at; it is drawn at twice that. */
  targetWidth?: number;
  className?: string;
  imgClassName?: string;
  /** Called when no picture can be made. */
  onError?: () => void;
}

const PDF_PAGES: ThumbnailMaker = {
  cached: (src) => getCachedPdfThumbnail(src),
  render: (src, width) => renderPdfThumbnail(src, width),
};

/** The first page of a PDF as a picture, drawn only once it comes near the visible area. */
export function PdfThumbnail({ targetWidth = 128, ...props }: PdfThumbnailProps) {
  return <LazyThumbnail maker={PDF_PAGES} targetWidth={targetWidth} pendingMark="pdf-thumbnail" {...props} />;
}
