"use client";

import { FileText, ImageIcon } from "lucide-react";
import { useState } from "react";
import { getFileKind } from "@/lib/documents/documentFileUtils";
import { cn } from "@/lib/utils";
import { ImageThumbnail } from "./ImageThumbnail";
import { PdfThumbnail } from "./PdfThumbnail";

/** The width, in pixels, a tile's picture or PDF page is made at. */
const TILE_PICTURE_WIDTH = 480;

export interface PagePreviewTileProps {
  /** Address of the page's file; none while it is not known. */
  src?: string | null;
  /** Path or name the kind is read from; else the address. */
  path?: string | null;
  mimeType?: string | null;
  /** Names the page for assistive technology: "Preview <label>". */
  label: string;
  onPreview?: () => void;
  className?: string;
}

const TILE = "relative flex h-full w-full items-center justify-center overflow-hidden rounded-md bg-muted";

/** One page of a document as a large clickable preview: the picture, the first page of a PDF, or an icon. */
export function PagePreviewTile({ src, path, mimeType, label, onPreview, className }: PagePreviewTileProps) {
  const kind = getFileKind(path || src, mimeType);
  // A failure belongs to the address it happened for; a new address tries again.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const usable = src && failedSrc !== src ? src : null;

  if (usable && kind === "image") {
    return (
      <button type="button" aria-label={`Preview ${label}`} onClick={onPreview} className={cn(TILE, className)}>
        <ImageThumbnail
          src={usable}
          targetWidth={TILE_PICTURE_WIDTH}
          className="h-full w-full object-cover"
          onError={() => setFailedSrc(usable)}
        />
      </button>
    );
  }
  if (usable && kind === "pdf") {
    return (
      <button type="button" aria-label={`Preview ${label} PDF`} onClick={onPreview} className={cn(TILE, className)}>
        <PdfThumbnail
          src={usable}
          targetWidth={TILE_PICTURE_WIDTH}
          className="h-full w-full"
          imgClassName="h-full w-full object-cover object-top"
          onError={() => setFailedSrc(usable)}
        />
        <span className="absolute top-1 right-1 rounded bg-red-600 px-1 text-[10px] font-semibold text-white">PDF</span>
      </button>
    );
  }
  const Icon = kind === "pdf" ? FileText : ImageIcon;
  return (
    <button type="button" aria-label={`Preview ${label}`} onClick={onPreview} className={cn(TILE, className)}>
      <Icon className={cn("h-8 w-8", kind === "pdf" ? "text-red-600" : "text-muted-foreground")} aria-hidden="true" />
    </button>
  );
}
