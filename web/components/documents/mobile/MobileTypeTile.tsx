"use client";

// The tile of one document type on the phone panel: its QR code while no page
// has arrived, else the received pages (up to four, or three and "+N more").

import { Loader2Icon, PencilIcon, Trash2Icon } from "lucide-react";
import { PagePreviewTile } from "@/components/documents/thumbnails";
import { getFileKind } from "@/lib/documents/documentFileUtils";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { cn } from "@/lib/utils";
import { HOVER_BUTTON } from "../attach/DesktopPageTile";
import { pageLabel } from "../attach/DocumentTile";
import { TilePageCount } from "../attach/TilePageCount";
import { tileCells } from "../attach/tileLayout";
import type { MobilePage, MobileSession } from "./sessionRules";
import { pageAddress } from "./useMobilePageEdit";
import { UploadQrCode } from "./UploadQrCode";

export interface MobilePageActions {
  onPreview: (type: string, page: MobilePage) => void;
  onRemove: (type: string, page: MobilePage) => void;
  onEdit: (type: string, page: MobilePage) => void;
}

export interface MobileTypeTileProps extends MobilePageActions {
  type: string;
  required: boolean;
  session?: MobileSession;
  baseUrl: string;
  /** Documents of this type the record already has. */
  existingCount: number;
  onShowCode: (type: string) => void;
  onMore: (type: string) => void;
}

const GRIDS = {
  single: "grid-cols-1 grid-rows-1",
  pair: "grid-cols-2 grid-rows-1",
  three: "grid-cols-2 grid-rows-2",
  grid: "grid-cols-2 grid-rows-2",
} as const;

interface MobilePageTileProps {
  type: string;
  page: MobilePage;
  index: number;
  count: number;
  baseUrl: string;
  actions: MobilePageActions;
  className?: string;
}

/** One received page: its preview, its number, and on hover (or focus) remove and, for a picture, edit. */
export function MobilePageTile({ type, page, index, count, baseUrl, actions, className }: MobilePageTileProps) {
  const label = pageLabel(type, index);
  return (
    <div className={cn("group relative min-h-0 overflow-hidden rounded-md border bg-background", className)}>
      <PagePreviewTile
        src={pageAddress(baseUrl, page)}
        path={page.path}
        label={label}
        onPreview={() => actions.onPreview(type, page)}
      />
      <div className="absolute top-1 right-1 flex gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
        {getFileKind(page.path) === "image" && (
          <button
            type="button"
            aria-label="Edit image"
            title="Edit image"
            onClick={() => actions.onEdit(type, page)}
            className={HOVER_BUTTON}
          >
            <PencilIcon className="size-3.5" />
          </button>
        )}
        <button
          type="button"
          aria-label="Remove page"
          title="Remove page"
          onClick={() => actions.onRemove(type, page)}
          className={cn(HOVER_BUTTON, "text-destructive")}
        >
          <Trash2Icon className="size-3.5" />
        </button>
      </div>
      {count > 1 && (
        <span className="pointer-events-none absolute right-1 bottom-1 rounded bg-black/60 px-1.5 text-[11px] font-medium text-white">
          {index + 1}
        </span>
      )}
    </div>
  );
}

function TileStatus({ type, session, existingCount, onShowCode }: MobileTypeTileProps) {
  const pages = session?.pages ?? [];
  if (pages.length > 0) {
    return <TilePageCount count={pages.length} addLabel="Scan to add another page" onAdd={() => onShowCode(type)} />;
  }
  if (existingCount > 0) return <span className="text-[11px] text-muted-foreground">{existingCount} ON RECORD</span>;
  if (!session) return null;
  return (
    <span className="flex items-center gap-1 text-[11px] text-muted-foreground">
      <Loader2Icon aria-hidden className="size-3 animate-spin" />
      WAITING
    </span>
  );
}

export function MobileTypeTile(props: MobileTypeTileProps) {
  const { type, required, session, baseUrl, onShowCode, onMore } = props;
  const pages = session?.pages ?? [];
  const { shown, more, arrangement } = tileCells(pages);
  const shownType = underscoresToSpaces(type);
  return (
    <div role="group" aria-label={shownType} className="flex flex-col gap-2 rounded-lg border p-2">
      <header className="flex min-h-7 items-center gap-2">
        <p className="flex-1 truncate text-xs font-semibold">
          {shownType}
          {required && <span className="ml-0.5 text-destructive">*</span>}
        </p>
        <TileStatus {...props} />
      </header>
      {pages.length === 0 ? (
        <button
          type="button"
          title="Show QR code"
          aria-label={`Show QR code for ${shownType}`}
          onClick={() => onShowCode(type)}
          className="flex aspect-square w-full items-center justify-center rounded-md border border-dashed p-3 hover:bg-muted/50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        >
          <UploadQrCode baseUrl={baseUrl} sessionId={session?.id} />
        </button>
      ) : (
        <div className={cn("grid h-40 gap-1.5", GRIDS[arrangement])}>
          {shown.map((page, index) => (
            <MobilePageTile
              key={page.id}
              type={type}
              page={page}
              index={index}
              count={pages.length}
              baseUrl={baseUrl}
              actions={props}
              className={cn("size-full", arrangement === "three" && index === 0 && "row-span-2")}
            />
          ))}
          {more > 0 && (
            <button
              type="button"
              onClick={() => onMore(type)}
              aria-label={`Show all ${pages.length} pages of ${shownType}`}
              className="flex flex-col items-center justify-center rounded-md border bg-muted/50 hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
            >
              <span className="text-lg font-semibold">+{more}</span>
              <span className="text-xs text-muted-foreground">more</span>
            </button>
          )}
        </div>
      )}
    </div>
  );
}
