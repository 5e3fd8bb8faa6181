"use client";

// One or more documents shown large, one at a time, with next and previous,
// opening in a new window and download; a stored picture of a known record
// can be edited and replaces the stored file (with undo).

import { ChevronLeft, ChevronRight, Download, ExternalLink, FileText, Pencil, X } from "lucide-react";
import { lazy, Suspense, useRef, useState, type RefObject } from "react";
import { ImageThumbnail } from "@/components/documents/thumbnails/ImageThumbnail";
import { PdfThumbnail } from "@/components/documents/thumbnails/PdfThumbnail";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { cn } from "@/lib/utils";
import { ImageEditDialog } from "./ImageEditDialog";
import type { ViewerControls } from "./PdfViewer";
import { PreviewUnavailable } from "./PreviewUnavailable";
import { canEditItem, itemKind, itemPath, kindLabel, shownAddress, type AddressMap, type PreviewItem } from "./previewItems";
import { shownItem } from "./followRecord";
import { useFollowedRecord } from "./useFollowedRecord";
import { useImageReplacement } from "./useImageReplacement";
import { usePreviewAddresses } from "./usePreviewAddresses";
import { usePreviewKeys } from "./usePreviewKeys";

// The viewers load the first time a preview needs them.
const ImageZoomViewer = lazy(() => import("./ImageZoomViewer"));
const PdfViewer = lazy(() => import("./PdfViewer"));

export interface DocumentPreviewDialogProps {
  files: readonly PreviewItem[];
  initialIndex?: number;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The record the documents belong to; without them nothing can be edited. */
  entityType?: string;
  entityId?: string;
  disableEdit?: boolean;
  onReplaced?: (oldPath: string, newPath: string) => void;
  /**
   * The files are the record's documents: those taken off the record
   * elsewhere leave the preview, which closes with the record or the last of
   * them (a panel's own pages are not the record's).
   */
  followRecord?: boolean;
}

const LOADING = (
  <div className="flex size-full items-center justify-center text-sm text-muted-foreground">Loading preview...</div>
);

function PreviewBody({
  item,
  title,
  index,
  address,
  controlsRef,
}: {
  item: PreviewItem;
  title: string;
  index: number;
  address?: string;
  controlsRef: RefObject<ViewerControls | null>;
}) {
  const kind = itemKind(item, address);
  if ((kind === "image" || kind === "pdf") && !address) return LOADING;
  if (kind === "image" && address)
    return (
      <Suspense fallback={LOADING}>
        <ImageZoomViewer key={index} src={address} alt={title} controlsRef={controlsRef} />
      </Suspense>
    );
  if (kind === "pdf" && address)
    return (
      <Suspense fallback={LOADING}>
        <PdfViewer key={`${index}:${address}`} src={address} controlsRef={controlsRef} />
      </Suspense>
    );
  return <PreviewUnavailable address={address} icon={FileText} />;
}

function StripSquare({
  item,
  title,
  address,
  current,
  onSelect,
}: {
  item: PreviewItem;
  title: string;
  address?: string;
  current: boolean;
  onSelect: () => void;
}) {
  const kind = itemKind(item, address);
  // A picture that cannot be loaded falls back to its label.
  const [failedAddress, setFailedAddress] = useState<string | null>(null);
  const shown = address && failedAddress !== address ? address : undefined;
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-label={title}
      aria-current={current || undefined}
      className={cn(
        "relative flex size-16 shrink-0 flex-col items-center justify-center overflow-hidden rounded-md border bg-muted text-xs font-medium",
        current ? "ring-2 ring-primary" : "opacity-60 hover:opacity-100",
      )}
    >
      {kind === "image" && shown ? (
        <ImageThumbnail
          src={shown}
          targetWidth={128}
          alt="thumbnail"
          className="size-full object-cover"
          onError={() => setFailedAddress(shown)}
        />
      ) : kind === "pdf" && address ? (
        <>
          <PdfThumbnail
            src={address}
            targetWidth={64}
            className="min-h-0 w-full flex-1"
            // The picture takes what the label leaves of the square.
            imgClassName="min-h-0 w-full flex-1 object-cover object-top"
          />
          <span>PDF</span>
        </>
      ) : (
        <span>{kindLabel(kind)}</span>
      )}
    </button>
  );
}

interface PreviewContentProps extends DocumentPreviewDialogProps {
  addresses: AddressMap;
  replacement: ReturnType<typeof useImageReplacement>;
}

/** The dialog's content, built anew at each opening. */
function PreviewContent({
  files,
  initialIndex = 0,
  entityType,
  entityId,
  disableEdit,
  followRecord,
  addresses,
  replacement,
  onOpenChange,
}: PreviewContentProps) {
  const [state, setState] = useState({ initialIndex, index: initialIndex });
  // The index (of `files`) follows `initialIndex` when it changes.
  const index = state.initialIndex === initialIndex ? state.index : initialIndex;
  const kept = useFollowedRecord({
    files,
    entityType,
    entityId: followRecord ? entityId : undefined,
    pathsOf: replacement.pathsOf,
    close: () => {
      replacement.closeEditor();
      onOpenChange(false);
    },
  });
  // Shown are the items still on the record; `current` is the position among them.
  const shown = kept.map((position) => files[position]);
  const count = shown.length;
  const current = Math.max(kept.indexOf(shownItem(kept, Math.max(index, 0))), 0);
  const select = (next: number) => setState({ initialIndex, index: kept[next] ?? next });
  const controlsRef = useRef<ViewerControls | null>(null);
  usePreviewKeys({ count, index: current, select, controlsRef, paused: replacement.editing !== null });
  const item = shown[current] as PreviewItem | undefined;
  if (!item) return null;

  const address = shownAddress(item, addresses);
  const kind = itemKind(item, address);
  const title = replacement.titleOf(item);
  const editable = canEditItem(item, kind, { entityType, entityId, disableEdit });
  const step = (by: number) => select((((current + by) % count) + count) % count);

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex items-center gap-3 border-b px-4 py-2">
        <DialogDescription className="sr-only">File preview dialog</DialogDescription>
        <DialogTitle className="min-w-0 truncate text-base" title={title}>
          {title}
        </DialogTitle>
        <span className="shrink-0 text-sm text-muted-foreground">
          {current + 1} of {count}
        </span>
        <div className="ml-auto flex shrink-0 items-center gap-1">
          {editable && (
            <Button
              size="sm"
              variant="outline"
              disabled={replacement.busy}
              onClick={() => void replacement.startEdit(item, address)}
            >
              <Pencil /> Edit image
            </Button>
          )}
          {address && (
            <>
              <Button asChild size="icon" variant="ghost" title="Open in new window">
                <a href={address} target="_blank" rel="noopener noreferrer" aria-label="Open in new window">
                  <ExternalLink />
                </a>
              </Button>
              <Button asChild size="icon" variant="ghost" title="Download">
                {/* A file of another origin is not downloaded but shown: never in place of the interface. */}
                <a href={address} download={title} target="_blank" rel="noopener noreferrer" aria-label="Download">
                  <Download />
                </a>
              </Button>
            </>
          )}
          <Button size="icon" variant="ghost" title="Close" aria-label="Close" onClick={() => onOpenChange(false)}>
            <X />
          </Button>
        </div>
      </div>
      <div className="relative min-h-0 flex-1" data-testid="preview-body" data-kind={kind}>
        <PreviewBody item={item} title={title} index={current} address={address} controlsRef={controlsRef} />
        {count > 1 && (
          <>
            <Button
              size="icon"
              variant="secondary"
              className="absolute top-1/2 left-3 -translate-y-1/2 rounded-full shadow"
              aria-label="Previous document"
              onClick={() => step(-1)}
            >
              <ChevronLeft />
            </Button>
            <Button
              size="icon"
              variant="secondary"
              className="absolute top-1/2 right-3 -translate-y-1/2 rounded-full shadow"
              aria-label="Next document"
              onClick={() => step(1)}
            >
              <ChevronRight />
            </Button>
          </>
        )}
      </div>
      {count > 1 && (
        <div className="flex gap-2 overflow-x-auto border-t p-2">
          {shown.map((file, position) => (
            <StripSquare
              key={`${position}:${itemPath(file)}`}
              item={file}
              title={replacement.titleOf(file)}
              address={shownAddress(file, addresses)}
              current={position === current}
              onSelect={() => select(position)}
            />
          ))}
        </div>
      )}
    </div>
  );
}

export function DocumentPreviewDialog(props: DocumentPreviewDialogProps) {
  const { files, open, onOpenChange, entityType, entityId, onReplaced } = props;
  const { addresses, setAddress } = usePreviewAddresses(files);
  const replacement = useImageReplacement({ entityType, entityId, onReplaced, setAddress });
  // Opened from a thumbnail without a trigger of its own: the focus goes back there.
  useFocusReturn(open);

  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent
          className="flex h-app-90vh w-app-90vw max-w-none flex-col gap-0 overflow-hidden p-0 sm:max-w-none [&>button:last-child]:hidden"
          onInteractOutside={(event) => event.preventDefault()}
        >
          {/* The content unmounts while closed, so each opening starts afresh. */}
          {open && <PreviewContent {...props} addresses={addresses} replacement={replacement} />}
        </DialogContent>
      </Dialog>
      <ImageEditDialog
        open={replacement.editing !== null}
        file={replacement.editing?.file ?? null}
        onOpenChange={(next) => {
          if (!next) replacement.closeEditor();
        }}
        onSave={replacement.save}
      />
    </>
  );
}
