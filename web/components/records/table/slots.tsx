"use client";

// The places of the records table that other parts of the interface fill:
// the documents cell, the page settings button, the per-cell change history
// and the record history dialog. A slot whose part is not built yet holds
// what the table shows until then; the part replaces the slot's body and
// keeps its props.

import type { ReactNode } from "react";
import { DocumentsCell } from "@/components/documents/DocumentsCell";
import { FieldHistoryPopover, RecordHistoryScope, TransactionHistoryDialog } from "@/components/history";
import { PageSettingsDialog } from "@/components/page-settings";
import type { DocumentConfig } from "@/lib/types";
import { recordIdText } from "../cells/cellUpdate";
import type { TableRecord } from "./types";

export interface DocumentsCellProps {
  record: TableRecord;
  entityType: string | undefined;
  /** The record's document list as the page reads it. */
  documents: unknown;
  documentConfigs: readonly DocumentConfig[];
}

/** The documents column's cell: the record's documents, their removal and the attach button. */
export function DocumentsCellSlot({ record, entityType, documents }: DocumentsCellProps) {
  const recordId = recordIdText(record);
  return (
    <DocumentsCell
      row={{ original: record }}
      getDocuments={() => documents}
      mainType={entityType ?? ""}
      recordId={recordId === "" ? undefined : recordId}
    />
  );
}

export interface PageSettingsProps {
  tableId: string | undefined;
  records: readonly TableRecord[];
}

/** The page settings button of the tool bar and its dialog. */
export function PageSettingsSlot({ tableId, records }: PageSettingsProps): ReactNode {
  return <PageSettingsDialog tableId={tableId} records={records} />;
}

export interface RowHistoryProps {
  entityType: string | undefined;
  entityId: string;
  /** The fields of the row's cells that show their history. */
  fields: readonly string[];
  isDisabled: boolean;
  children: ReactNode;
}

/** Reads a row's record history once for the cells inside; a table without an entity type has none. */
export function RowHistorySlot({ entityType, entityId, fields, isDisabled, children }: RowHistoryProps) {
  if (!entityType) return <>{children}</>;
  return (
    <RecordHistoryScope entityType={entityType} entityId={entityId} fields={fields} disabled={isDisabled}>
      {children}
    </RecordHistoryScope>
  );
}

/** Wraps a cell with its field's change history, from the row's history slot around it. */
export function FieldHistorySlot({ field, children }: { field: string; children: ReactNode }) {
  return <FieldHistoryPopover field={field}>{children}</FieldHistoryPopover>;
}

export interface RecordHistoryProps {
  entityType: string | undefined;
  entityId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
}

function RecordHistory({ entityType, ...props }: RecordHistoryProps): ReactNode {
  return entityType ? <TransactionHistoryDialog entityType={entityType} {...props} /> : null;
}

/**
 * The record history dialog opened from a row's "View History"; null while
 * there is none, and the row menu then leaves the item out.
 */
export const RecordHistorySlot: ((props: RecordHistoryProps) => ReactNode) | null = RecordHistory;
