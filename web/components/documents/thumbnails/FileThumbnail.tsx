"use client";

import { FileText, ImageIcon, X } from "lucide-react";
import { useState, type KeyboardEvent, type MouseEvent } from "react";
import { getFileKind, getFileName, isStoredPath } from "@/lib/documents/documentFileUtils";
import { useDocumentMeta } from "@/lib/documents/documentMeta";
import type { DocumentRef } from "@/lib/types/document";
import { cn } from "@/lib/utils";
import { ImageThumbnail } from "./ImageThumbnail";
import { PdfThumbnail } from "./PdfThumbnail";
import { useFileAddress } from "./useFileAddress";

export type FileThumbnailSize = "sm" | "md";

// `pictureWidth`: the width, in pixels, a picture or a PDF's first page is made at.
const SIZES: Record<FileThumbnailSize, { box: string; picture: string; icon: string; pictureWidth: number }> = {
  sm: { box: "h-7 w-7", picture: "h-6 w-6", icon: "h-4 w-4", pictureWidth: 64 },
  md: { box: "h-11 w-11", picture: "h-10 w-10", icon: "h-6 w-6", pictureWidth: 128 },
};

export interface FileThumbnailProps {
  /** A document, or a plain stored path. */
  file: DocumentRef | string;
  onClick?: (event: MouseEvent<HTMLElement>) => void;
  /** Shows the remove control when given. */
  onDelete?: () => void;
  onKeyDown?: (event: KeyboardEvent<HTMLElement>) => void;
  size?: FileThumbnailSize;
  as?: "div" | "button";
}

/** The picture of one document: the image, the first page of a PDF, or an icon. */
export function FileThumbnail({ file, onClick, onDelete, onKeyDown, size = "md", as = "div" }: FileThumbnailProps) {
  const path = typeof file === "string" ? file : (file?.path ?? "");
  const mimeType = typeof file === "string" ? undefined : file?.mimeType;
  const address = useFileAddress(path);
  const meta = useDocumentMeta(isStoredPath(path) ? [path] : []).get(path);
  const nameKind = getFileKind(path, mimeType);
  const kind = nameKind !== "unknown" ? nameKind : getFileKind(path, meta?.mimeType);
  const name = getFileName(path);
  // A failure belongs to the path it happened for; another path starts clean.
  const [failedPath, setFailedPath] = useState<string | null>(null);
  const failed = failedPath === path;
  const sizes = SIZES[size];

  let content;
  if (address && !failed && kind === "image") {
    content = (
      <ImageThumbnail
        src={address}
        targetWidth={sizes.pictureWidth}
        alt={name}
        className={cn(sizes.picture, "rounded object-cover")}
        onError={() => setFailedPath(path)}
      />
    );
  } else if (address && !failed && kind === "pdf") {
    content = (
      <PdfThumbnail
        src={address}
        targetWidth={sizes.pictureWidth}
        className={cn(sizes.picture, "rounded bg-muted")}
        imgClassName={cn(sizes.picture, "rounded object-cover object-top")}
        onError={() => setFailedPath(path)}
      />
    );
  } else if (kind === "pdf") {
    content = <FileText className={cn(sizes.icon, "text-red-600")} aria-hidden="true" />;
  } else {
    content = <ImageIcon className={cn(sizes.icon, "text-blue-600")} aria-hidden="true" />;
  }

  const squareClass = cn(
    sizes.box,
    "flex shrink-0 items-center justify-center overflow-hidden rounded-md border bg-background",
    as === "button" &&
      "cursor-pointer hover:border-primary focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
  );
  const square =
    as === "button" ? (
      <button
        type="button"
        className={squareClass}
        aria-label={name}
        data-file-thumbnail={kind}
        onClick={onClick}
        onKeyDown={onKeyDown}
      >
        {content}
      </button>
    ) : (
      <div className={squareClass} data-file-thumbnail={kind} onClick={onClick} onKeyDown={onKeyDown}>
        {content}
      </div>
    );
  if (!onDelete) return square;
  return (
    <div className="group relative shrink-0">
      {square}
      <button
        type="button"
        title="Remove attachment"
        aria-label="Remove attachment"
        className="absolute -top-1.5 -right-1.5 flex h-4 w-4 items-center justify-center rounded-full bg-destructive text-white opacity-0 shadow group-hover:opacity-100 focus-visible:opacity-100"
        onClick={(event) => {
          event.stopPropagation();
          onDelete();
        }}
      >
        <X className="h-3 w-3" aria-hidden="true" />
      </button>
    </div>
  );
}
