"use client";

// The documents cell of a row form: the first three documents as thumbnails
// and the number of the others, the removal of one (for a saved record at
// once on the server), and the button that opens the attach dialog. Closing
// the dialog saves the form and closes it; a new record is created then,
// with the documents the dialog uploaded.

import { useState } from "react";
import { toast } from "sonner";
import { AttachDocumentsDialog } from "@/components/documents/attach";
import { AttachButton } from "@/components/documents/AttachButton";
import { openDocumentPreview } from "@/components/documents/documentPreview";
import { bankEntityTypeOf, withDocumentBack, withReportedDocument, withoutDocument } from "@/components/documents/documentList";
import { FileThumbnail } from "@/components/documents/thumbnails/FileThumbnail";
import { deleteAttachment, formatError, logger } from "@/lib/api";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import type { DocumentRef } from "@/lib/types";
import type { FormValues } from "./formLogic";

export const FORM_ATTACH_TIP = "Upload attachments (Desktop/Mobile)";

/** Thumbnails shown before the count of the others. */
const SHOWN_THUMBNAILS = 3;

export interface RowFormDocumentsProps {
  /** The form's documents value. */
  value: unknown;
  /** The form's values, for the attach dialog's header and naming. */
  values: FormValues;
  recordId: string | null;
  /** The entity type ("BANK_PAYMENT"). */
  mainType: string;
  /** The `type` of the change raised after a removal ("BankPayment"). */
  recordType: string;
  saving: boolean;
  /** The form's documents as held now, also between renders. */
  current(): DocumentRef[];
  setDocuments(documents: DocumentRef[]): void;
  /** A removal of a saved record's document went through on the server. */
  removalSaved(documents: DocumentRef[]): void;
  /** Saves the form and closes it. */
  submitAndClose(): void;
}

export function RowFormDocuments({
  value,
  values,
  recordId,
  mainType,
  recordType,
  saving,
  current,
  setDocuments,
  removalSaved,
  submitAndClose,
}: RowFormDocumentsProps) {
  const [attachOpen, setAttachOpen] = useState(false);
  const [attachUsed, setAttachUsed] = useState(false);
  const documents = normalizeDocuments(value);
  const bankType = bankEntityTypeOf(mainType);
  const others = documents.length - SHOWN_THUMBNAILS;

  const remove = (document: DocumentRef) => {
    const before = current();
    const after = withoutDocument(before, document.path);
    setDocuments(after);
    if (recordId === null) return;
    deleteAttachment(mainType, recordId, document.path).then(
      () => {
        removalSaved(withoutDocument(current(), document.path));
        toast.success("Attachment removed");
        emitWindowEvent(DATA_CHANGED, { type: recordType });
      },
      (failure: unknown) => {
        logger.error("Failed to remove attachment", failure);
        toast.error(formatError(failure));
        // Only this document comes back: removals and uploads made since stay.
        setDocuments(withDocumentBack(current(), before, document));
      },
    );
  };

  return (
    <div className="flex min-w-0 items-center gap-1" data-slot="form-documents">
      {documents.slice(0, SHOWN_THUMBNAILS).map((document, index) => (
        <FileThumbnail
          key={document.path}
          file={document}
          size="sm"
          as="button"
          onClick={() => openDocumentPreview?.({ documents, index, entityType: mainType, entityId: recordId ?? undefined })}
          onDelete={() => remove(document)}
        />
      ))}
      {others > 0 && <span className="shrink-0 text-xs text-muted-foreground">+{others}</span>}
      {bankType && (
        <AttachButton
          tip={FORM_ATTACH_TIP}
          count={documents.length}
          busy={saving}
          onClick={() => {
            setAttachUsed(true);
            setAttachOpen(true);
          }}
        />
      )}
      {bankType && attachUsed && (
        <AttachDocumentsDialog
          open={attachOpen}
          onOpenChange={(open) => {
            setAttachOpen(open);
            if (!open) submitAndClose();
          }}
          recordId={recordId ?? undefined}
          mainType={bankType}
          recordData={values}
          onUploadComplete={(reported) => setDocuments(withReportedDocument(current(), reported))}
          onAttachmentDeleted={(reported) => setDocuments(withoutDocument(current(), reported.path))}
        />
      )}
    </div>
  );
}
