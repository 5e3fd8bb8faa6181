"use client";

// Every page of one document type, in order, with replace and remove for each
// and a cell to add another.

import { PlusIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { DesktopPageTile } from "./DesktopPageTile";
import { pageLabel } from "./DocumentTile";
import { SortablePage, SortablePages } from "./SortablePages";
import { pageCountLabel } from "./tileLayout";
import type { AttachmentPage } from "./types";

export interface DocumentPagesDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  docType: string;
  pages: readonly AttachmentPage[];
  onAdd: () => void;
  /** Without it the pages show no replace button. */
  onReplace?: (page: AttachmentPage) => void;
  onRemove: (page: AttachmentPage) => void;
  onPreview: (page: AttachmentPage) => void;
  /** Opens the image editor on a page holding a local picture; without it no page offers "Edit image". */
  onEditImage?: (page: AttachmentPage) => void;
  /** Moves a page to the place of another; without it the pages keep their order. */
  onMove?: (fromKey: string, toKey: string) => void;
  canAdd?: boolean;
}

export function DocumentPagesDialog({
  open,
  onOpenChange,
  docType,
  pages,
  onAdd,
  onReplace,
  onRemove,
  onPreview,
  onEditImage,
  onMove,
  canAdd = true,
}: DocumentPagesDialogProps) {
  const grid = (
    <div className="grid max-h-[65vh] grid-cols-2 gap-3 overflow-y-auto p-1 lg:grid-cols-3">
      {pages.map((page, index) => {
        const tile = (grip?: ReactNode) => (
          <DesktopPageTile
            className="aspect-[3/4]"
            page={page}
            label={pageLabel(docType, index)}
            number={index + 1}
            onPreview={() => onPreview(page)}
            onRemove={() => onRemove(page)}
            onReplace={() => onReplace?.(page)}
            showReplace={Boolean(onReplace)}
            replaceLabel="Replace"
            onEditImage={onEditImage && (() => onEditImage(page))}
            grip={grip}
          />
        );
        return onMove ? (
          <SortablePage key={page.key} id={page.key} label={pageLabel(docType, index)}>
            {tile}
          </SortablePage>
        ) : (
          <div key={page.key}>{tile()}</div>
        );
      })}
      {canAdd && (
        <button
          type="button"
          onClick={onAdd}
          className="flex aspect-[3/4] flex-col items-center justify-center gap-1 rounded-md border border-dashed text-xs hover:bg-muted/50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        >
          <PlusIcon aria-hidden className="size-5" />
          Add page
        </button>
      )}
    </div>
  );
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>{underscoresToSpaces(docType)}</DialogTitle>
          <DialogDescription>{pageCountLabel(pages.length, false)} · in the order added</DialogDescription>
        </DialogHeader>
        {onMove ? (
          <SortablePages pages={pages} onMove={onMove}>
            {grid}
          </SortablePages>
        ) : (
          grid
        )}
      </DialogContent>
    </Dialog>
  );
}
