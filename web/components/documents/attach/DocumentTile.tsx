"use client";

// The tile of one document type: empty, it invites a pick; filled, it shows
// up to four pages (or three and "+N more").

import { FolderOpen, UploadIcon } from "lucide-react";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { cn } from "@/lib/utils";
import { DesktopPageTile } from "./DesktopPageTile";
import { SortablePage, SortablePages } from "./SortablePages";
import { TilePageCount } from "./TilePageCount";
import { tileCells, type TileArrangement } from "./tileLayout";
import type { AttachmentPage } from "./types";
import { TILE_TYPE_ATTRIBUTE } from "./useWindowDrop";

export interface PageActions {
  onPreview: (page: AttachmentPage) => void;
  onRemove: (page: AttachmentPage) => void;
  onReplace: (page: AttachmentPage) => void;
  onMove: (type: string, fromKey: string, toKey: string) => void;
  /** Opens the image editor on a page holding a local picture. */
  onEditImage?: (page: AttachmentPage) => void;
}

export interface DocumentTileProps extends PageActions {
  type: string;
  required: boolean;
  pages: readonly AttachmentPage[];
  /** A drag of files from another program is under way over the panel. */
  dragging: boolean;
  /** The tile under the dragged files. */
  highlighted: boolean;
  onPick: (type: string) => void;
  onMore: (type: string) => void;
  /** Opens the documents browser to pick a stored document of this type (offered by an empty tile). */
  onBrowse?: (type: string) => void;
}

const GRIDS: Readonly<Record<TileArrangement, string>> = {
  single: "grid-cols-1 grid-rows-1",
  pair: "grid-cols-2 grid-rows-1",
  three: "grid-cols-2 grid-rows-2",
  grid: "grid-cols-2 grid-rows-2",
};

/** "<TYPE> page <n>", the label of a page. */
export function pageLabel(type: string, index: number): string {
  return `${underscoresToSpaces(type)} page ${index + 1}`;
}

function FilledTile({ type, pages, onMore, onPreview, onRemove, onReplace, onMove, onEditImage }: DocumentTileProps) {
  const { shown, more, arrangement } = tileCells(pages);
  return (
    <SortablePages pages={shown} onMove={(from, to) => onMove(type, from, to)}>
      <div className={cn("grid h-40 gap-1.5", GRIDS[arrangement])}>
        {shown.map((page, index) => (
          <SortablePage
            key={page.key}
            id={page.key}
            label={pageLabel(type, index)}
            className={cn("min-h-0", arrangement === "three" && index === 0 && "row-span-2")}
          >
            {(grip) => (
              <DesktopPageTile
                className="size-full"
                page={page}
                label={pageLabel(type, index)}
                number={pages.length > 1 ? index + 1 : undefined}
                onPreview={() => onPreview(page)}
                onRemove={() => onRemove(page)}
                onReplace={() => onReplace(page)}
                onEditImage={onEditImage && (() => onEditImage(page))}
                grip={grip}
              />
            )}
          </SortablePage>
        ))}
        {more > 0 && (
          <button
            type="button"
            onClick={() => onMore(type)}
            aria-label={`Show all ${pages.length} pages of ${underscoresToSpaces(type)}`}
            className="flex flex-col items-center justify-center rounded-md border bg-muted/50 hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
          >
            <span className="text-lg font-semibold">+{more}</span>
            <span className="text-xs text-muted-foreground">more</span>
          </button>
        )}
      </div>
    </SortablePages>
  );
}

export function DocumentTile(props: DocumentTileProps) {
  const { type, required, pages, dragging, highlighted, onPick, onBrowse } = props;
  const shownType = underscoresToSpaces(type);
  return (
    <section
      {...{ [TILE_TYPE_ATTRIBUTE]: type }}
      aria-label={shownType}
      className={cn(
        "relative flex flex-col gap-2 rounded-lg border p-2 transition-opacity",
        highlighted && "border-primary ring-2 ring-primary",
        dragging && !highlighted && "opacity-50",
      )}
    >
      <header className="flex min-h-7 items-center gap-2">
        <h3 className="flex-1 truncate text-xs font-semibold">
          {shownType}
          {required && <span className="ml-0.5 text-destructive">*</span>}
        </h3>
        {pages.length > 0 && <TilePageCount count={pages.length} addLabel="Add another page" onAdd={() => onPick(type)} />}
      </header>
      {pages.length === 0 ? (
        <button
          type="button"
          onClick={() => onPick(type)}
          className={cn(
            "flex flex-col items-center justify-center gap-1 rounded-md border border-dashed text-center hover:bg-muted/50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
            // With the browse button below, the two together stand as tall as a filled tile.
            onBrowse ? "h-32" : "h-40",
          )}
        >
          <UploadIcon aria-hidden className="size-5 text-muted-foreground" />
          <span className="text-xs font-medium">Click to select file</span>
          <span className="text-[11px] text-muted-foreground">PDF or images · several at once</span>
        </button>
      ) : (
        <FilledTile {...props} />
      )}
      {pages.length === 0 && onBrowse && (
        <button
          type="button"
          onClick={() => onBrowse(type)}
          className="flex items-center justify-center gap-1.5 rounded-md border py-1 text-xs hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        >
          <FolderOpen aria-hidden className="size-3.5" />
          Browse Documents
        </button>
      )}
      {highlighted && pages.length > 0 && (
        <div className="pointer-events-none absolute inset-0 flex items-center justify-center rounded-lg bg-primary/10 text-sm font-semibold text-primary">
          Add to {shownType}
        </div>
      )}
    </section>
  );
}
