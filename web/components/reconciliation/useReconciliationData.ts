"use client";

// What the reconciliation page holds: the working year's statement lines,
// the imported files and the server's matching preview, read in parallel
// through the query cache, which merges the pushed changes from any client
// into them (`lib/queries/reconciliationReads.ts`).

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect } from "react";
import { toast } from "sonner";
import { formatError } from "@/lib/api";
import { ACTIVITY_REFRESH, emitWindowEvent } from "@/lib/events";
import {
  reconciliationPreviewQuery,
  readPreviewAgain,
  removeStatementFile,
  statementImportsQuery,
  statementLinesQuery,
} from "@/lib/queries";
import type { ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";

const NO_ROWS: readonly StatementRow[] = [];
const NO_IMPORTS: readonly StatementImport[] = [];

export interface ReconciliationData {
  rows: readonly StatementRow[];
  imports: readonly StatementImport[];
  /** Null until read, or when its first read failed. */
  preview: ReconciliationPreview | null;
  /** Until the lines, the files and the preview have each been read or failed. */
  loading: boolean;
  /** Reads the preview again; a failure is passed on and the preview shown stays. */
  refreshPreview: () => Promise<ReconciliationPreview>;
  /** A statement file deleted from the files dialog: its lines and its import go, the preview is read again. */
  importDeleted: (importBatchId: string) => void;
}

export function useReconciliationData(year: number): ReconciliationData {
  const client = useQueryClient();
  const lines = useQuery(statementLinesQuery(year));
  const imports = useQuery(statementImportsQuery());
  const preview = useQuery(reconciliationPreviewQuery());

  // A failed read of the lines is reported once it settles (not again while a remount reads anew).
  const failure = lines.isError && !lines.isFetching ? lines.error : null;
  useEffect(() => {
    if (failure) toast.error(formatError(failure));
  }, [failure]);

  const refreshPreview = useCallback(() => readPreviewAgain(client), [client]);

  const importDeleted = useCallback(
    (importBatchId: string) => {
      removeStatementFile(client, importBatchId);
      emitWindowEvent(ACTIVITY_REFRESH);
    },
    [client],
  );

  return {
    rows: lines.data ?? NO_ROWS,
    imports: imports.data ?? NO_IMPORTS,
    preview: preview.data ?? null,
    loading: lines.isPending || imports.isPending || preview.isPending,
    refreshPreview,
    importDeleted,
  };
}
