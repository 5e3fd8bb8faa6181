"use client";

// One page in a tile: its preview, its number, and on hover (or keyboard
// focus) the buttons to remove or replace it; a grip moves it within its tile.

import { PencilIcon, RefreshCwIcon, Trash2Icon } from "lucide-react";
import type { ReactNode } from "react";
import { getFileKind } from "@/lib/documents/documentFileUtils";
import { cn } from "@/lib/utils";
import { PagePreviewTile } from "@/components/documents/thumbnails";
import type { AttachmentPage } from "./types";

export interface DesktopPageTileProps {
  page: AttachmentPage;
  /** "<TYPE> page <n>". */
  label: string;
  /** Shown at the lower right when the type has more than one page. */
  number?: number;
  onPreview?: () => void;
  onRemove: () => void;
  onReplace: () => void;
  /** Offers "Replace this page" (default true). */
  showReplace?: boolean;
  replaceLabel?: string;
  /** Opens the image editor; the button shows only with it, for a local image. */
  onEditImage?: () => void;
  /** The handle that moves the page within its tile, when it can be moved. */
  grip?: ReactNode;
  className?: string;
}

export const HOVER_BUTTON =
  "rounded-full bg-background/90 p-1.5 shadow-sm hover:bg-background focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none";

export function DesktopPageTile({
  page,
  label,
  number,
  onPreview,
  onRemove,
  onReplace,
  showReplace = true,
  replaceLabel = "Replace this page",
  onEditImage,
  grip,
  className,
}: DesktopPageTileProps) {
  const address = page.resolvedUrl || page.blobUrl;
  const editable = onEditImage && page.file && getFileKind(page.file.name, page.file.type) === "image";
  return (
    <div
      className={cn(
        "group relative min-h-0 overflow-hidden rounded-md border bg-background",
        page.error && "border-destructive",
        className,
      )}
      data-page-key={page.key}
    >
      <PagePreviewTile
        src={address}
        path={page.path ?? page.file?.name}
        mimeType={page.mimeType ?? page.file?.type}
        label={label}
        onPreview={onPreview}
      />
      {page.error && (
        <p
          role="alert"
          className="absolute inset-x-0 bottom-0 bg-destructive/90 px-1.5 py-1 text-[11px] leading-tight text-white"
        >
          Not uploaded: {page.error}
        </p>
      )}
      <div className="absolute top-1 right-1 flex gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
        {grip}
        {showReplace && (
          <button type="button" aria-label={replaceLabel} title={replaceLabel} onClick={onReplace} className={HOVER_BUTTON}>
            <RefreshCwIcon className="size-3.5" />
          </button>
        )}
        <button
          type="button"
          aria-label="Remove page"
          title="Remove page"
          onClick={onRemove}
          className={cn(HOVER_BUTTON, "text-destructive")}
        >
          <Trash2Icon className="size-3.5" />
        </button>
      </div>
      {editable && (
        <button
          type="button"
          aria-label="Edit image"
          title="Edit image"
          onClick={onEditImage}
          className={cn(HOVER_BUTTON, "absolute bottom-1 left-1")}
        >
          <PencilIcon className="size-3.5" />
        </button>
      )}
      {number !== undefined && (
        <span className="pointer-events-none absolute right-1 bottom-1 rounded bg-black/60 px-1.5 text-[11px] font-medium text-white">
          {number}
        </span>
      )}
    </div>
  );
}
