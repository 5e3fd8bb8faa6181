"use client";

// The documents column of the records table: the record's documents as small
// thumbnails sorted by document type, their removal (at once on the screen,
// then on the server), and the button that opens the attach dialog. The cell
// is drawn for every visible row, so it keeps to its own state and creates
// its dialogs only once they are first used.

import { PaperclipIcon } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import type { DocumentRef } from "@/lib/types";
import { AttachDocumentsDialog } from "./attach";
import { FileThumbnail } from "./thumbnails/FileThumbnail";
import { AttachButton } from "./AttachButton";
import { RemoveAttachmentQuestion } from "./RemoveAttachmentQuestion";
import { openDocumentPreview } from "./documentPreview";
import { bankEntityTypeOf, sortDocumentsByType } from "./documentList";
import { removeAttachment, useCellDocuments, useRemovalQuestion } from "./useCellDocuments";

export interface DocumentsCellProps<R extends object = Record<string, unknown>> {
  /** The table row; its record is `row.original`. */
  row: { original: R };
  /** The record's documents value (default: its `documents`). */
  getDocuments?: (record: R) => unknown;
  mainType: string;
  recordId?: string;
}

export const ATTACH_TIP = "Upload attachments";

function readDocuments<R extends object>(record: R, getDocuments?: (record: R) => unknown): unknown {
  return getDocuments ? getDocuments(record) : (record as { documents?: unknown }).documents;
}

export function DocumentsCell<R extends object>({ row, getDocuments, mainType, recordId }: DocumentsCellProps<R>) {
  const cell = useCellDocuments(normalizeDocuments(readDocuments(row.original, getDocuments)));
  const documents = sortDocumentsByType(cell.documents, mainType);
  const cellRef = useRef<HTMLDivElement>(null);
  /** The element that asked for the removal, where the focus returns after the question. */
  const asker = useRef<HTMLElement | null>(null);
  const [attachOpen, setAttachOpen] = useState(false);
  const [attachUsed, setAttachUsed] = useState(false);
  const bankType = bankEntityTypeOf(mainType);

  const removal = useRemovalQuestion((document) => removeAttachment(mainType, recordId, cell.change, document));

  const askRemoval = (document: DocumentRef) => {
    asker.current = window.document.activeElement instanceof HTMLElement ? window.document.activeElement : null;
    removal.ask(document);
  };

  /** Back to the element that asked, else (it was removed) to the cell's first button. */
  const returnFocus = (event: Event) => {
    event.preventDefault();
    const back = asker.current;
    asker.current = null;
    if (back?.isConnected) back.focus();
    else cellRef.current?.querySelector<HTMLElement>("button")?.focus();
  };

  const onThumbnailKey = (document: DocumentRef) => (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Backspace" && event.key !== "Delete") return;
    event.preventDefault();
    event.stopPropagation();
    askRemoval(document);
  };

  return (
    <div ref={cellRef} className="flex min-w-0 items-center gap-1" data-slot="documents-cell">
      {documents.length === 0 ? (
        <span className="inline-flex shrink-0 items-center gap-1 text-xs text-muted-foreground">
          <PaperclipIcon className="size-3.5" />
          No docs
        </span>
      ) : (
        // Clipped, not a scroll area: in the window's engine a scroll area whose content overflows (the remove
        // buttons stick out) inside the table's sideways scrolled area takes the pointer from the thumbnails.
        // A thumbnail reached from the keyboard is still scrolled into view.
        <div className="flex min-w-0 items-center gap-1 overflow-hidden">
          {documents.map((document, index) => (
            // Keyed by place: a document replaced in place keeps its square, and the focus on it.
            <FileThumbnail
              key={index}
              file={document}
              size="sm"
              as="button"
              onClick={() => openDocumentPreview?.({ documents, index, entityType: mainType, entityId: recordId })}
              onDelete={() => askRemoval(document)}
              onKeyDown={onThumbnailKey(document)}
            />
          ))}
        </div>
      )}
      {bankType && (
        <AttachButton
          tip={ATTACH_TIP}
          count={documents.length}
          onClick={() => {
            setAttachUsed(true);
            setAttachOpen(true);
          }}
        />
      )}
      {removal.question && <RemoveAttachmentQuestion {...removal.question} onCloseAutoFocus={returnFocus} />}
      {bankType && attachUsed && (
        <AttachDocumentsDialog
          open={attachOpen}
          onOpenChange={setAttachOpen}
          recordId={recordId}
          mainType={bankType}
          recordData={row.original as Record<string, unknown>}
          onUploadComplete={(reported) => cell.change({ kind: "added", document: reported })}
          onAttachmentDeleted={(reported) => cell.change({ kind: "removed", path: reported.path })}
        />
      )}
    </div>
  );
}
