"use client";

// What every cell that shows a record's documents shares: its own copy of the
// documents (so a removal or an upload shows at once), replaced whenever the
// record's own list differs, the question asked before a removal, and the
// removal that drops a document from the copy at once and puts it back when
// the server refuses.

import { useState, type Dispatch, type SetStateAction } from "react";
import { toast } from "sonner";
import { deleteAttachment, formatError } from "@/lib/api";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import type { DocumentRef } from "@/lib/types";
import { sameDocuments, withoutDocument } from "./documentList";

/** The cell's copy of `documents`, replaced when a path or a type differs there. */
export function useCellDocuments(documents: DocumentRef[]) {
  const [shown, setShown] = useState(documents);
  const [seen, setSeen] = useState(documents);
  if (!sameDocuments(seen, documents)) {
    setSeen(documents);
    setShown(documents);
  }
  return [shown, setShown] as const;
}

/**
 * Removes one document: at once from the cell's copy, then on the server;
 * "Attachment removed" and a local change of the entity type on success, the
 * document back and the server's text on failure.
 */
export function removeAttachment(
  entityType: string,
  recordId: string | undefined,
  documents: DocumentRef[],
  setDocuments: Dispatch<SetStateAction<DocumentRef[]>>,
  document: DocumentRef,
): void {
  if (!entityType || !recordId) return;
  setDocuments(withoutDocument(documents, document.path));
  deleteAttachment(entityType, recordId, document.path).then(
    () => {
      toast.success("Attachment removed");
      emitWindowEvent(DATA_CHANGED, { type: entityType });
    },
    (failure: unknown) => {
      setDocuments(documents);
      toast.error(formatError(failure));
    },
  );
}

/**
 * The removal question of a cell, for one document at a time. `question` is
 * null until the first ask, so a cell that never removes anything creates no
 * dialog; otherwise it holds the question's props.
 */
export function useRemovalQuestion(remove: (document: DocumentRef) => void) {
  const [removing, setRemoving] = useState<DocumentRef | null>(null);
  const [used, setUsed] = useState(false);
  const ask = (document: DocumentRef) => {
    setUsed(true);
    setRemoving(document);
  };
  const question = used
    ? {
        open: removing !== null,
        onOpenChange: (open: boolean) => {
          if (!open) setRemoving(null);
        },
        onRemove: () => {
          if (removing) remove(removing);
        },
      }
    : null;
  return { ask, question };
}
