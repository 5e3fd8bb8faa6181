"use client";

// The preview of one page in a tile: the picture, or an icon for a PDF
// and for anything that cannot be shown.

import { FileIcon, FileTextIcon, ImageIcon } from "lucide-react";
import { useState } from "react";
import { getFileKind } from "@/lib/documents/documentFileUtils";

export interface PagePreviewProps {
  /** The page's address: the stored file's, else the local file's. */
  src?: string;
  /** The stored path or file name the kind is told from. */
  path?: string;
  mimeType?: string;
  label: string;
  onPreview?: () => void;
}

export function PagePreview({ src, path, mimeType, label, onPreview }: PagePreviewProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const kind = getFileKind(path || src, mimeType);
  const Icon = kind === "pdf" ? FileTextIcon : kind === "image" ? ImageIcon : FileIcon;
  const showImage = kind === "image" && src && failed !== src;
  return (
    <button
      type="button"
      aria-label={`Preview ${label}${kind === "pdf" ? " PDF" : ""}`}
      onClick={onPreview}
      className="flex size-full items-center justify-center overflow-hidden rounded-md bg-muted/40 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
    >
      {showImage ? (
        // eslint-disable-next-line @next/next/no-img-element
        <img src={src} alt="" className="size-full object-cover" onError={() => setFailed(src)} draggable={false} />
      ) : (
        <Icon aria-hidden className={kind === "pdf" ? "size-8 text-red-500" : "size-8 text-muted-foreground"} />
      )}
    </button>
  );
}
