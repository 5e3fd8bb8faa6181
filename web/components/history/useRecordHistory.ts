"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { recordHistoryQuery } from "@/lib/queries";
import type { AuditLogEntry } from "@/lib/types";

const NONE: AuditLogEntry[] = [];

/** Reads a record's history again wherever it is shown (after an undo or redo from a history). */
export function useReloadRecordHistory(entityType: string, entityId: string) {
  const client = useQueryClient();
  return useCallback(
    () => void client.invalidateQueries({ queryKey: recordHistoryQuery(entityType, entityId).queryKey, exact: true }),
    [client, entityType, entityId],
  );
}

/**
 * A record's history as its dialog shows it while `open`: read again at each
 * opening (what the cache holds is shown meanwhile), on a live change of the
 * record and on `reload`; a failed read keeps the entries shown.
 */
export function useRecordHistory(entityType: string, entityId: string, open: boolean) {
  const { data, isFetching } = useQuery({ ...recordHistoryQuery(entityType, entityId), enabled: open, staleTime: 0 });
  const reload = useReloadRecordHistory(entityType, entityId);
  return { entries: data ?? NONE, loading: isFetching, reload };
}
