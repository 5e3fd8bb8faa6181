"use client";

// The read-only preview of one entry: summary rows given by the caller, the
// bank statement line it goes with, the record's fields and its documents.

import { Loader2 } from "lucide-react";
import type { ReactNode } from "react";
import { openDocumentPreview } from "@/components/documents/documentPreview";
import { FileThumbnail } from "@/components/documents/thumbnails";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { normalizeDocuments } from "@/lib/documents/documentFileUtils";
import {
  ENTRY_FIELD_ORDER,
  STATEMENT_FIELD_ORDER,
  entryFieldRows,
  entrySectionTitle,
  entryTitle,
  type EntryFieldRow,
} from "./entryFields";

/** One summary row at the top of the preview. */
export interface EntryPreviewMeta {
  label: string;
  value: ReactNode;
}

export interface EntryPreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The entry record, or none. */
  record?: object | null;
  /** The bank statement line, or none. */
  statement?: object | null;
  /** Summary rows shown first. */
  meta?: readonly EntryPreviewMeta[];
  entityType?: string;
  entityId?: string;
  title?: string;
  description?: string;
  loading?: boolean;
  /** Content placed after the summary rows. */
  children?: ReactNode;
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-2">
      <h3 className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">{title}</h3>
      {children}
    </section>
  );
}

function FieldList({ rows, label }: { rows: readonly EntryFieldRow[]; label: string }) {
  return (
    <dl aria-label={label} className="grid grid-cols-[minmax(7rem,auto)_1fr] gap-x-4 gap-y-1 rounded-md border p-3 text-sm">
      {rows.map((row) => (
        <div key={row.key} className="contents" data-entry-field={row.key}>
          <dt className="text-muted-foreground">{row.label}</dt>
          <dd className="break-words">{row.value}</dd>
        </div>
      ))}
    </dl>
  );
}

function MetaRows({ meta }: { meta: readonly EntryPreviewMeta[] }) {
  return (
    <div className="space-y-1 rounded-md bg-muted/50 p-3 text-sm">
      {meta.map((row, index) => (
        <div key={`${row.label}-${index}`} className="flex items-center justify-between gap-4" data-entry-meta={row.label}>
          <span className="text-muted-foreground">{row.label}</span>
          <span className="text-right font-medium">{row.value}</span>
        </div>
      ))}
    </div>
  );
}

function EntryDocuments({ record, entityType, entityId }: { record: object; entityType?: string; entityId?: string }) {
  const documents = normalizeDocuments((record as { documents?: unknown }).documents);
  return (
    <Section title={`Documents (${documents.length})`}>
      {documents.length === 0 ? (
        <p className="text-sm text-muted-foreground">No documents attached.</p>
      ) : (
        <div className="flex flex-wrap gap-2">
          {documents.map((document, index) => (
            <FileThumbnail
              key={`${document.path}-${index}`}
              file={document}
              size="md"
              as="button"
              onClick={() => openDocumentPreview?.({ documents, index, entityType: entityType ?? "", entityId })}
            />
          ))}
        </div>
      )}
    </Section>
  );
}

export function EntryPreviewDialog({
  open,
  onOpenChange,
  record = null,
  statement = null,
  meta = [],
  entityType,
  entityId,
  title,
  description,
  loading = false,
  children,
}: EntryPreviewDialogProps) {
  const statementRows = entryFieldRows(statement, STATEMENT_FIELD_ORDER);
  const recordRows = entryFieldRows(record, ENTRY_FIELD_ORDER);
  const sectionTitle = entrySectionTitle(entityType);
  useFocusReturn(open);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[85vh] overflow-y-auto sm:max-w-xl" data-slot="entry-preview">
        <DialogHeader>
          <DialogTitle>{entryTitle(record, title)}</DialogTitle>
          <DialogDescription>{description ?? "Entry preview"}</DialogDescription>
        </DialogHeader>
        <div className="space-y-4">
          {loading && (
            <p className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
              <Loader2 className="size-4 animate-spin" aria-hidden="true" />
              Loading entry…
            </p>
          )}
          {meta.length > 0 && <MetaRows meta={meta} />}
          {children}
          {statementRows.length > 0 && (
            <Section title="Bank statement line">
              <FieldList rows={statementRows} label="Bank statement line" />
            </Section>
          )}
          {record ? (
            <>
              <Section title={sectionTitle}>
                <FieldList rows={recordRows} label={sectionTitle} />
              </Section>
              <EntryDocuments record={record} entityType={entityType} entityId={entityId} />
            </>
          ) : (
            !loading && <p className="text-sm text-muted-foreground">No record data available.</p>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
