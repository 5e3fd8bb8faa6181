"use client";

// The state of the statement files dialog: which file is expanded, which one
// is asked about or shown with the entries its deletion unlinks, and the
// deletion itself.

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { deleteStatementImport, formatError, logger, previewDeleteStatementImport } from "@/lib/api";
import type { StatementDeletePreview } from "@/lib/types";
import { deletedToast, fileLabel, type StatementFileEntry } from "./statementFileRules";

/** A file asked about before its deletion, with the server's word on what the deletion removes. */
export interface DeleteQuestion {
  entry: StatementFileEntry;
  preview: StatementDeletePreview;
}

export interface StatementFilesState {
  expanded: string | null;
  /** The id of the file whose deletion is being previewed before the one question. */
  checking: string | null;
  /** The one-question confirmation of a file whose deletion unlinks nothing. */
  asking: DeleteQuestion | null;
  /** The file shown in the confirmation view, with the entries its deletion unlinks. */
  confirming: StatementFileEntry | null;
  deletePreview: StatementDeletePreview | null;
  previewing: boolean;
  previewError: string | null;
  /** The id of the file being deleted. */
  deleting: string | null;
}

const EMPTY: StatementFilesState = {
  expanded: null,
  checking: null,
  asking: null,
  confirming: null,
  deletePreview: null,
  previewing: false,
  previewError: null,
  deleting: null,
};

export function useStatementFiles({ open, onDeleted }: { open: boolean; onDeleted?: (importBatchId: string) => void }) {
  const [state, setState] = useState<StatementFilesState>(EMPTY);
  // Raised for every confirmation view opened or left: an unlink preview for an older one is stale.
  const generation = useRef(0);
  const latestOnDeleted = useRef(onDeleted);
  useEffect(() => {
    latestOnDeleted.current = onDeleted;
  }, [onDeleted]);

  useEffect(() => {
    if (open) return;
    generation.current++;
    setState(EMPTY);
  }, [open]);

  const toggle = useCallback(
    (id: string) => setState((previous) => ({ ...previous, expanded: previous.expanded === id ? null : id })),
    [],
  );

  /** The confirmation view of a file, with the entries its deletion unlinks (asked here unless already known). */
  const showUnlinks = useCallback(async (entry: StatementFileEntry, known?: StatementDeletePreview) => {
    const asked = ++generation.current;
    setState((previous) => ({
      ...previous,
      confirming: entry,
      deletePreview: known ?? null,
      previewError: null,
      previewing: !known,
    }));
    if (known) return;
    try {
      const deletePreview = await previewDeleteStatementImport(entry.id);
      if (generation.current === asked) setState((previous) => ({ ...previous, deletePreview, previewing: false }));
    } catch (failure) {
      logger.error("[Reco] Delete preview failed:", failure);
      if (generation.current === asked) {
        setState((previous) => ({ ...previous, previewError: formatError(failure), previewing: false }));
      }
    }
  }, []);

  /**
   * The delete button. The page holds only the working year's lines, so what a
   * deletion removes and unlinks is always asked of the server first: a file
   * whose deletion unlinks entries gets the confirmation view, any other one
   * question counting every line the server will delete.
   */
  const requestDelete = useCallback(
    async (entry: StatementFileEntry) => {
      if (entry.reconciledCount > 0) return void showUnlinks(entry);
      const asked = ++generation.current;
      setState((previous) => ({ ...previous, checking: entry.id }));
      let preview: StatementDeletePreview;
      try {
        preview = await previewDeleteStatementImport(entry.id);
      } catch (failure) {
        logger.error("[Reco] Delete preview failed:", failure);
        if (generation.current === asked) toast.error(formatError(failure));
        return;
      } finally {
        setState((previous) => ({ ...previous, checking: previous.checking === entry.id ? null : previous.checking }));
      }
      if (generation.current !== asked) return;
      if (preview.unlinks.length > 0) void showUnlinks(entry, preview);
      else setState((previous) => ({ ...previous, asking: { entry, preview } }));
    },
    [showUnlinks],
  );

  const closeQuestion = useCallback(() => setState((previous) => ({ ...previous, asking: null })), []);

  const leaveConfirmation = useCallback(() => {
    generation.current++;
    setState((previous) => ({ ...previous, confirming: null, deletePreview: null, previewError: null, previewing: false }));
  }, []);

  const runDelete = useCallback(
    async (entry: StatementFileEntry, force: boolean) => {
      setState((previous) => ({ ...previous, asking: null, deleting: entry.id }));
      try {
        const result = await deleteStatementImport(entry.id, force);
        toast.success(deletedToast(fileLabel(entry), result));
        leaveConfirmation();
        latestOnDeleted.current?.(entry.id);
      } catch (failure) {
        logger.error("[Reco] Delete import failed:", failure);
        toast.error(formatError(failure));
      } finally {
        setState((previous) => ({ ...previous, deleting: previous.deleting === entry.id ? null : previous.deleting }));
      }
    },
    [leaveConfirmation],
  );

  return { state, toggle, requestDelete, closeQuestion, leaveConfirmation, runDelete };
}
