"use client";

// One document type of one record in the compliance table: the documents of
// that type as small thumbnails (opening the preview, removable after a
// question), or, without any, the way to upload one. The cell keeps its own
// copy of the record's documents, following the record's whenever they
// change, so a removal or an upload shows at once.

import { UploadIcon } from "lucide-react";
import { memo, useRef, useState } from "react";
import { AttachDocumentsDialog } from "@/components/documents/attach";
import { openDocumentPreview } from "@/components/documents/documentPreview";
import { RemoveAttachmentQuestion } from "@/components/documents/RemoveAttachmentQuestion";
import { FileThumbnail } from "@/components/documents/thumbnails";
import { removeAttachment, useCellDocuments, useRemovalQuestion } from "@/components/documents/useCellDocuments";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { isOptionalDocumentType, uploadTip } from "@/lib/dashboard/compliance";
import type { DashboardRecord } from "@/lib/dashboard/dashboardData";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import type { BankEntityType } from "@/lib/domainConstants";
import { refocusWhenLost } from "./refocusWhenLost";

export interface DocumentComplianceCellProps {
  record: DashboardRecord;
  entityType: BankEntityType;
  documentType: string;
  /** Working with the cell marks its row (without opening the preview). */
  onWork?: () => void;
}

function UploadControl({ documentType, onClick }: { documentType: string; onClick: () => void }) {
  if (isOptionalDocumentType(documentType)) {
    return (
      <button
        type="button"
        onClick={onClick}
        className="rounded px-1.5 py-0.5 text-[11px] text-muted-foreground/70 hover:bg-accent hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
      >
        + Upload
      </button>
    );
  }
  const tip = uploadTip(documentType);
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          aria-label={tip}
          data-missing-document={documentType}
          onClick={onClick}
          className="flex size-7 items-center justify-center rounded-md border border-dashed border-red-400 text-red-600 hover:bg-red-50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none dark:hover:bg-red-950/40"
        >
          <UploadIcon className="size-3.5" aria-hidden="true" />
        </button>
      </TooltipTrigger>
      <TooltipContent>{tip}</TooltipContent>
    </Tooltip>
  );
}

function CellContent({ record, entityType, documentType, onWork }: DocumentComplianceCellProps) {
  const cell = useCellDocuments(normalizeDocuments(record.documents));
  const ofType = cell.documents.filter((document) => document.type === documentType);
  const recordId = record.id === null || record.id === undefined ? undefined : String(record.id);
  const [attachOpen, setAttachOpen] = useState(false);
  const [attachUsed, setAttachUsed] = useState(false);
  const cellRef = useRef<HTMLDivElement>(null);

  const removal = useRemovalQuestion((document) => removeAttachment(entityType, recordId, cell.change, document));

  const openAttach = () => {
    onWork?.();
    setAttachUsed(true);
    setAttachOpen(true);
  };

  return (
    <div
      ref={cellRef}
      className="flex min-w-0 items-center justify-center gap-1"
      data-document-cell={documentType}
      onClick={(event) => {
        // Working here marks the row; it does not open the row's preview.
        event.stopPropagation();
        onWork?.();
      }}
    >
      {ofType.length === 0 ? (
        <UploadControl documentType={documentType} onClick={openAttach} />
      ) : (
        ofType.map((document, index) => (
          // Keyed by place: a document replaced in place keeps its square, and the focus on it.
          <FileThumbnail
            key={index}
            file={document}
            size="sm"
            as="button"
            onClick={() => openDocumentPreview?.({ documents: ofType, index, entityType, entityId: recordId })}
            onDelete={() => {
              onWork?.();
              removal.ask(document);
            }}
          />
        ))
      )}
      {removal.question && (
        <RemoveAttachmentQuestion
          {...removal.question}
          onCloseAutoFocus={(event) => {
            event.preventDefault();
            cellRef.current?.querySelector<HTMLElement>("button")?.focus();
          }}
        />
      )}
      {attachUsed && (
        <AttachDocumentsDialog
          open={attachOpen}
          onOpenChange={(open) => {
            setAttachOpen(open);
            if (!open) refocusWhenLost(() => cellRef.current?.querySelector<HTMLElement>("button"));
          }}
          recordId={recordId}
          mainType={entityType}
          recordData={record}
          onUploadComplete={(reported) => cell.change({ kind: "added", document: reported })}
          onAttachmentDeleted={(reported) => cell.change({ kind: "removed", path: reported.path })}
        />
      )}
    </div>
  );
}

/** Drawn again only when its record (or type) changes. */
export const DocumentComplianceCell = memo(CellContent);
