"use client";

import { ArrowRight } from "lucide-react";
import { openDocumentPreview } from "@/components/documents/documentPreview";
import { DocumentsDiff } from "@/components/documents/thumbnails";
import { formatHistoryValue } from "./historyFormat";
import { isDocumentsField, type FieldChange } from "./historyRules";

/** One field's change: the documents removed and added, or the old value struck through in red, an arrow and the new value in green. */
export function HistoryChange({ change }: { change: FieldChange }) {
  if (isDocumentsField(change.field))
    return (
      <DocumentsDiff
        oldDocuments={change.old}
        newDocuments={change.new}
        // Shown without a record: past documents are looked at, not edited.
        onOpenPreview={(documents, index) => openDocumentPreview({ documents, index, entityType: "", entityId: undefined })}
      />
    );
  return (
    <span className="inline-flex min-w-0 flex-wrap items-center gap-1" data-slot="history-change">
      <span className="break-all text-red-600 line-through dark:text-red-400" data-slot="history-old">
        {formatHistoryValue(change.old, change.field)}
      </span>
      <ArrowRight className="size-3 shrink-0 text-muted-foreground" aria-hidden />
      <span className="break-all text-green-700 dark:text-green-400" data-slot="history-new">
        {formatHistoryValue(change.new, change.field)}
      </span>
    </span>
  );
}
