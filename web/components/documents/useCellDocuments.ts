"use client";

// What every cell that shows a record's documents shares: its own copy of the
// documents (so a removal or an upload shows at once), which follows the
// record's own list whenever that differs, the question asked before a
// removal, and the removal that takes a document off the copy at once and
// brings that one document back when the server refuses.

import { useMemo, useState } from "react";
import { toast } from "sonner";
import { deleteAttachment, formatError } from "@/lib/api";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import type { DocumentRef } from "@/lib/types";
import {
  changeCellDocuments,
  readCellDocuments,
  sameDocuments,
  shownDocuments,
  type CellDocumentsChange,
} from "./documentList";

/**
 * The cell's copy of the record's `documents`, read again when a path or a type differs there: the documents to
 * show, and `change` for what the cell does to them.
 */
export function useCellDocuments(documents: DocumentRef[]) {
  const [cell, setCell] = useState(() => readCellDocuments(documents));
  if (!sameDocuments(cell.read, documents)) setCell((now) => changeCellDocuments(now, { kind: "read", documents }));
  const shown = useMemo(() => shownDocuments(cell), [cell]);
  const change = (what: CellDocumentsChange) => setCell((now) => changeCellDocuments(now, what));
  return { documents: shown, change };
}

/**
 * Removes one document: at once from the cell's copy, then on the server;
 * "Attachment removed" and a local change of the entity type on success,
 * that document back and the server's text on failure.
 */
export function removeAttachment(
  entityType: string,
  recordId: string | undefined,
  change: (what: CellDocumentsChange) => void,
  document: DocumentRef,
): void {
  if (!entityType || !recordId) return;
  const { path } = document;
  change({ kind: "removing", path });
  deleteAttachment(entityType, recordId, path).then(
    () => {
      change({ kind: "removed", path });
      toast.success("Attachment removed");
      emitWindowEvent(DATA_CHANGED, { type: entityType });
    },
    (failure: unknown) => {
      change({ kind: "refused", path });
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
