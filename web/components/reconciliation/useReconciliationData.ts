"use client";

// What the reconciliation page holds: the working year's statement lines,
// the imported files and the server's matching preview. Loaded in parallel
// at mount and on every change of the year; pushed changes merged as they
// come, from any client.

import { startTransition, useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger } from "@/lib/api";
import { ACTIVITY_REFRESH, DATA_CHANGED, emitWindowEvent, onWindowEvent } from "@/lib/events";
import { fetchReconciliationPreview, fetchStatementImports, fetchStatementRows } from "@/lib/reconciliation/recoApi";
import type { ReconciliationPreview } from "@/lib/reconciliation/reconciliationRules";
import { mergeStatementChange, removeImport, type StatementState } from "@/lib/reconciliation/statementChanges";

const NO_LISTS: StatementState = { rows: [], imports: [] };

export interface ReconciliationData extends StatementState {
  preview: ReconciliationPreview | null;
  loading: boolean;
  /** Counts the finished loads: the table is built afresh for each. */
  loadCount: number;
  /** Fetches the preview again; a failure is logged with `failureTag` and passed on, the preview stays. */
  refreshPreview: (failureTag?: string) => Promise<ReconciliationPreview>;
  setPreview: (preview: ReconciliationPreview | null) => void;
  /** A statement file deleted from the files dialog: its lines and its import go, the preview is fetched again. */
  importDeleted: (importBatchId: string) => void;
}

export function useReconciliationData(year: number): ReconciliationData {
  const [lists, setListsState] = useState<StatementState>(NO_LISTS);
  const listsRef = useRef(lists);
  const setLists = useCallback((next: StatementState) => {
    listsRef.current = next;
    setListsState(next);
  }, []);
  const [preview, setPreview] = useState<ReconciliationPreview | null>(null);
  const [loading, setLoading] = useState(true);
  // A change of the year shows the page loading from the render that brings it.
  const [loadingYear, setLoadingYear] = useState(year);
  if (loadingYear !== year) {
    setLoadingYear(year);
    setLoading(true);
  }
  const [loadCount, setLoadCount] = useState(0);

  useEffect(() => {
    let current = true;
    const imports = fetchStatementImports().catch((error: unknown) => {
      logger.error("[Reco] Statement imports fetch failed:", error);
      return [];
    });
    const firstPreview = fetchReconciliationPreview().catch((error: unknown) => {
      logger.error("[Reco] Initial preview failed:", error);
      return null;
    });
    Promise.all([fetchStatementRows(year), imports, firstPreview])
      .then(([rows, importList, loadedPreview]) => {
        if (!current) return;
        setLists({ rows, imports: importList });
        setPreview(loadedPreview);
        setLoadCount((count) => count + 1);
        setLoading(false);
      })
      .catch((error: unknown) => {
        if (!current) return;
        toast.error(formatError(error));
        setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [year, setLists]);

  const refreshPreview = useCallback(async (failureTag = "[Reco] Preview refresh failed:") => {
    try {
      const next = await fetchReconciliationPreview();
      setPreview(next);
      return next;
    } catch (error) {
      logger.error(failureTag, error);
      throw error;
    }
  }, []);

  // Pushed changes come in bursts (an undone batch unlinks every line of it):
  // one fetch runs at a time and the burst behind it asks for one more.
  const refreshing = useRef<{ running: boolean; again: boolean }>({ running: false, again: false });
  const refreshAfterChanges = useCallback(() => {
    const state = refreshing.current;
    if (state.running) {
      state.again = true;
      return;
    }
    const run = (): void => {
      state.running = true;
      state.again = false;
      refreshPreview()
        .catch(() => undefined)
        .finally(() => {
          state.running = false;
          if (state.again) run();
        });
    };
    run();
  }, [refreshPreview]);

  useEffect(
    () =>
      onWindowEvent(DATA_CHANGED, (change) => {
        const before = listsRef.current;
        const merged = mergeStatementChange(before, change);
        if (merged.rows !== before.rows || merged.imports !== before.imports) {
          const next = { rows: merged.rows, imports: merged.imports };
          listsRef.current = next;
          startTransition(() => setListsState(next));
        }
        if (merged.refetchImports)
          fetchStatementImports()
            .then((imports) => setLists({ ...listsRef.current, imports }))
            .catch((error: unknown) => logger.error("[Reco] Imports refresh failed:", error));
        if (merged.refetchPreview) refreshAfterChanges();
      }),
    [refreshAfterChanges, setLists],
  );

  const importDeleted = useCallback(
    (importBatchId: string) => {
      setLists(removeImport(listsRef.current, importBatchId));
      refreshPreview().catch(() => undefined);
      emitWindowEvent(ACTIVITY_REFRESH);
    },
    [refreshPreview, setLists],
  );

  return { ...lists, preview, loading, loadCount, refreshPreview, setPreview, importDeleted };
}
