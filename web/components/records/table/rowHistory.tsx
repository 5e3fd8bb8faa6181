"use client";

// The row menu of the records table and the record history it opens: the
// "View History" item while histories exist, then the page's own items.

import { useCallback, useState, type ReactNode } from "react";
import { DropdownMenuItem } from "@/components/ui/dropdown-menu";
import { rowIdOf } from "./engine";
import { RecordHistorySlot } from "./slots";
import type { TableRecord } from "./types";

function historyTitle(record: TableRecord): string {
  for (const key of ["party", "favoredTo", "partyName"]) {
    const value = record[key];
    if (typeof value === "string" && value !== "") return `History for ${value}`;
  }
  return "History for Transaction";
}

/** The row menu's items, and the record whose history is open. */
export function useRowMenu<T extends TableRecord>(customActions: ((record: T) => ReactNode) | undefined) {
  const [historyRecord, setHistoryRecord] = useState<T | null>(null);
  const renderActions = useCallback(
    (record: T): ReactNode => (
      <>
        {RecordHistorySlot && <DropdownMenuItem onSelect={() => setHistoryRecord(record)}>View History</DropdownMenuItem>}
        {customActions?.(record)}
      </>
    ),
    [customActions],
  );
  const closeHistory = useCallback(() => setHistoryRecord(null), []);
  return { renderActions, historyRecord, closeHistory };
}

export function RecordHistoryDialog({
  record,
  entityType,
  onClose,
}: {
  record: TableRecord | null;
  entityType: string | undefined;
  onClose: () => void;
}) {
  if (!RecordHistorySlot || !record) return null;
  return (
    <RecordHistorySlot
      entityType={entityType}
      entityId={rowIdOf(record, 0)}
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={historyTitle(record)}
    />
  );
}
