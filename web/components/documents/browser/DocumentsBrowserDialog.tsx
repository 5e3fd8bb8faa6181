"use client";

// The documents most recently stored for one record kind, as a grid of cards.
// From a page's "Documents" button it is for looking through them (a click
// previews); from an empty tile of the attach dialog it also picks one to
// attach again, limited to that tile's document type.

import { FolderOpen, FolderSearch, Loader2 } from "lucide-react";
import { useRef } from "react";
import { toast } from "sonner";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { useVirtualRows } from "@/components/ui/virtualRows";
import type { BankEntityType } from "@/lib/domainConstants";
import type { DocumentRef, RecentDocument } from "@/lib/types";
import { openDocumentPreview, type DocumentPreviewRequest } from "../documentPreview";
import {
  BROWSER_COLUMNS,
  browserSubtitle,
  gridRows,
  pickedDescription,
  pickedDocument,
  previewDocuments,
  shownDocuments,
} from "./browserRules";
import { DocumentCard } from "./DocumentCard";
import { useRecentDocuments } from "./useRecentDocuments";

export interface DocumentsBrowserDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  entityType: BankEntityType;
  mode: "browse";
  /** Only documents of this type are listed. */
  docType?: string;
  /** Called with the picked document; without it the cards offer no "Attach". */
  onAttach?: (document: DocumentRef) => void;
  /** Stored paths the caller already holds: their cards offer no "Attach". */
  heldPaths?: readonly string[];
}

/** Height of a row of cards until it is measured. */
const ESTIMATED_ROW_HEIGHT = 220;
/** Rows of cards drawn beyond either edge of the view. */
const CARD_ROWS_BEYOND_VIEW = 3;

/** The preview, told when a stored image was replaced there so the list can follow. */
type PreviewRequest = DocumentPreviewRequest & { onReplaced?: (oldPath: string, newPath: string) => void };

interface GridProps {
  documents: readonly RecentDocument[];
  heldPaths?: readonly string[];
  onPreview: (index: number) => void;
  onAttach?: (document: RecentDocument) => void;
}

/** The cards in rows of four; only the rows in or near view are drawn. */
function DocumentGrid({ documents, heldPaths, onPreview, onAttach }: GridProps) {
  const cardRows = gridRows(documents.map((document, index) => ({ document, index })));
  const { boxRef, rows, measureRow, spaceAbove, spaceBelow } = useVirtualRows({
    count: cardRows.length,
    rowHeight: ESTIMATED_ROW_HEIGHT,
    measured: true,
    keyOf: (index) => cardRows[index][0].document.id,
    overscan: CARD_ROWS_BEYOND_VIEW,
  });
  const held = new Set(heldPaths);
  return (
    <div ref={boxRef} className="min-h-0 flex-1 overflow-y-auto p-1" data-testid="documents-browser-list">
      <div style={{ height: spaceAbove }} />
      {rows.map(({ index: rowIndex, key }) => (
        <div
          key={key}
          ref={measureRow}
          data-index={rowIndex}
          className="grid gap-3 pb-3"
          style={{ gridTemplateColumns: `repeat(${BROWSER_COLUMNS}, minmax(0, 1fr))` }}
        >
          {cardRows[rowIndex].map(({ document, index }) => (
            <DocumentCard
              key={document.id}
              filePath={document.filePath}
              mimeType={document.mimeType}
              name={document.originalName}
              size={document.fileSize}
              docType={document.docType}
              isAttachable={!held.has(document.filePath)}
              onPreview={() => onPreview(index)}
              onAttach={onAttach && (() => onAttach(document))}
            />
          ))}
        </div>
      ))}
      <div style={{ height: spaceBelow }} />
    </div>
  );
}

type BodyProps = Omit<DocumentsBrowserDialogProps, "open" | "mode"> & ReturnType<typeof useRecentDocuments>;

/** The dialog's content; mounted for one opening. */
function BrowserBody({ onOpenChange, entityType, docType, onAttach, heldPaths, list, loading, replacePath }: BodyProps) {
  const documents = shownDocuments(list, docType);
  // One pick per opening: a second click before the dialog has gone reports nothing.
  const picked = useRef(false);

  const preview = (index: number) => {
    const request: PreviewRequest = {
      documents: previewDocuments(documents),
      index,
      entityType,
      entityId: undefined,
      onReplaced: replacePath,
    };
    openDocumentPreview?.(request);
  };
  const attach =
    onAttach &&
    ((document: RecentDocument) => {
      if (picked.current) return;
      picked.current = true;
      onAttach(pickedDocument(document));
      toast.success("Document selected", { description: pickedDescription(document) });
      onOpenChange(false);
    });

  return (
    <DialogContent
      className="flex w-full flex-col gap-3 sm:max-w-none"
      // At most 60% of the window's width and 80% of its height, in the zoomed page's own pixels.
      style={{
        maxWidth: "calc(60vw * var(--app-zoom-inverse, 1))",
        maxHeight: "calc(80vh * var(--app-zoom-inverse, 1))",
      }}
    >
      <DialogHeader>
        <DialogTitle className="flex items-center gap-2">
          <FolderOpen aria-hidden="true" className="size-5 text-primary" />
          Browse Documents
          {loading && <Loader2 aria-label="Loading documents" className="size-4 animate-spin text-muted-foreground" />}
        </DialogTitle>
        <DialogDescription>{browserSubtitle(docType)}</DialogDescription>
      </DialogHeader>
      {documents.length > 0 ? (
        <DocumentGrid documents={documents} heldPaths={heldPaths} onPreview={preview} onAttach={attach} />
      ) : loading ? (
        <div className="flex flex-1 items-center justify-center">
          <Loader2 aria-hidden="true" className="size-8 animate-spin text-muted-foreground" />
        </div>
      ) : (
        <div className="flex flex-1 flex-col items-center justify-center gap-2 text-sm text-muted-foreground">
          <FolderSearch aria-hidden="true" className="size-10" />
          No recent documents found.
        </div>
      )}
    </DialogContent>
  );
}

export function DocumentsBrowserDialog({ open, mode: _mode, ...props }: DocumentsBrowserDialogProps) {
  // Held across openings: the list of the last opening shows until the new one arrives.
  const recent = useRecentDocuments(open, props.entityType);
  return (
    <Dialog open={open} onOpenChange={props.onOpenChange}>
      {open && <BrowserBody {...props} {...recent} />}
    </Dialog>
  );
}
