"use client";

// One read of a record's history for all the cells of its row: one delay and
// one subscription to the query cache per row, and a change of the history
// draws again only the cells that show it, not the row's content.

import { createContext, useContext, useMemo, type ReactNode } from "react";
import type { AuditLogEntry } from "@/lib/types";
import { TALLY_FLAG_FIELDS } from "@/lib/uiUtils";
import { useCachedRecordHistory } from "./useCachedRecordHistory";

export interface ScopedRecordHistory {
  entityType: string;
  entityId: string;
  /** null before any arrived. */
  entries: AuditLogEntry[] | null;
  loading: boolean;
}

const RecordHistoryContext = createContext<ScopedRecordHistory | null>(null);

/** Whether a field's cell shows its changes; the posting flags have none. */
export function fieldTakesHistory(field: string): boolean {
  return !TALLY_FLAG_FIELDS.has(field);
}

export interface RecordHistoryScopeProps {
  entityType: string;
  entityId: string;
  /** The fields of the cells inside; a record none of them shows is not asked for. */
  fields: readonly string[];
  disabled?: boolean;
  children: ReactNode;
}

/**
 * Gives the record's history to the `FieldHistoryPopover` cells inside; while
 * disabled, or for a record without an id, the cells show their content alone.
 */
export function RecordHistoryScope({ entityType, entityId, fields, disabled = false, children }: RecordHistoryScopeProps) {
  const enabled = !disabled && entityId !== "" && fields.some(fieldTakesHistory);
  const { entries, loading } = useCachedRecordHistory(entityType, entityId, enabled);
  const value = useMemo(
    () => (enabled ? { entityType, entityId, entries, loading } : null),
    [enabled, entityType, entityId, entries, loading],
  );
  return <RecordHistoryContext.Provider value={value}>{children}</RecordHistoryContext.Provider>;
}

/** The history of the record of the scope around; null outside one or while it is disabled. */
export function useScopedRecordHistory(): ScopedRecordHistory | null {
  return useContext(RecordHistoryContext);
}
