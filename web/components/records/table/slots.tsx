"use client";

// The places of the records table that other parts of the interface fill:
// the documents cell, the page settings button, the per-cell change history
// and the record history dialog. A slot whose part is not built yet holds
// what the table shows until then; the part replaces the slot's body and
// keeps its props.

import type { ReactNode } from "react";
import { DocumentsCell } from "@/components/documents/DocumentsCell";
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

/** The page settings button of the tool bar: none until page settings exist. */
export function PageSettingsSlot(_props: PageSettingsProps): ReactNode {
  return null;
}

export interface FieldHistoryProps {
  entityType: string | undefined;
  entityId: string;
  field: string;
  isDisabled: boolean;
  children: ReactNode;
}

/** Wraps a cell with its field's change history: until histories exist, the cell alone. */
export function FieldHistorySlot({ children }: FieldHistoryProps) {
  return <>{children}</>;
}

export interface RecordHistoryProps {
  entityType: string | undefined;
  entityId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
}

/**
 * The record history dialog opened from a row's "View History"; null while
 * there is none, and the row menu then leaves the item out.
 */
export const RecordHistorySlot: ((props: RecordHistoryProps) => ReactNode) | null = null;
