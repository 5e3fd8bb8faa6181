"use client";

// The state of the automatic-match preview: the server's proposals, read
// afresh at every opening (its own copy, not the page's), the chosen automatic
// matches, the confirmation of those and of a conflict's candidate (one
// request at a time), and the detail or manual match open on top.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError } from "@/lib/api";
import { fetchReconciliationPreview } from "@/lib/reconciliation/recoApi";
import type { ReconciliationPreview } from "@/lib/reconciliation/reconciliationRules";
import type { ReconciliationMatch, StatementRow } from "@/lib/types";
import { sendConfirmation } from "./matchingApi";
import { confirmItem } from "./matchingRules";
import { toastWithUndo } from "./undoOffer";

export interface PreviewMatchingOptions {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  rows: readonly StatementRow[];
  onConfirmed: () => void;
}

const NO_IDS: ReadonlySet<string> = new Set();

/** The preview, read at each opening and after a conflict is resolved; dropped on closing. */
function usePreviewLoad(open: boolean) {
  const [preview, setPreview] = useState<ReconciliationPreview | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(NO_IDS);
  const [loading, setLoading] = useState(false);
  const [reads, setReads] = useState(0);
  const [openedAs, setOpenedAs] = useState(false);
  if (openedAs !== open) {
    setOpenedAs(open);
    setPreview(null);
    setSelected(NO_IDS);
    setLoading(open);
  }

  useEffect(() => {
    if (!open) return;
    let live = true;
    fetchReconciliationPreview()
      .then(
        (next) => {
          if (!live) return;
          setPreview(next);
          setSelected(new Set(next.auto.map((match) => match.statementId)));
        },
        (error: unknown) => live && toast.error(formatError(error)),
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [open, reads]);

  const reload = useCallback(() => {
    setLoading(true);
    setReads((count) => count + 1);
  }, []);
  return { preview, selected, setSelected, loading, reload };
}

export function usePreviewMatching({ open, onOpenChange, rows, onConfirmed }: PreviewMatchingOptions) {
  const { preview, selected, setSelected, loading, reload } = usePreviewLoad(open);
  const [confirming, setConfirming] = useState(false);
  const [conflictBusy, setConflictBusy] = useState<string | null>(null);
  const [detail, setDetail] = useState<ReconciliationMatch | null>(null);
  const [manualFor, setManualFor] = useState<string | null>(null);
  const inFlight = useRef(false);
  const callbacks = useRef({ onOpenChange, onConfirmed });
  useLayoutEffect(() => {
    callbacks.current = { onOpenChange, onConfirmed };
  });

  // Closing drops any detail or manual match left open.
  const [openedAs, setOpenedAs] = useState(open);
  if (openedAs !== open) {
    setOpenedAs(open);
    setDetail(null);
    setManualFor(null);
  }

  const rowsById = useMemo(() => new Map(rows.map((row) => [row.statement.id, row])), [rows]);
  const auto = useMemo(() => preview?.auto ?? [], [preview]);
  const chosen = auto.filter((match) => selected.has(match.statementId));
  // Nothing is confirmed while the preview is being read: what it shows may be gone.
  const busy = confirming || conflictBusy !== null || loading;

  const toggle = (statementId: string) =>
    setSelected((previous) => {
      const next = new Set(previous);
      if (!next.delete(statementId)) next.add(statementId);
      return next;
    });
  const selectAll = () => setSelected(new Set(auto.map((match) => match.statementId)));
  const clear = () => setSelected(NO_IDS);

  /** Sends one confirmation at a time; gives whether it went through. */
  const send = async (matches: ReconciliationMatch[], manual: boolean, success: (confirmed: number) => string) => {
    if (inFlight.current) return false;
    inFlight.current = true;
    try {
      const { confirmed, batchId } = await sendConfirmation(matches.map((match) => confirmItem(match, manual)));
      toastWithUndo(success(confirmed), batchId);
      callbacks.current.onConfirmed();
      return true;
    } catch (error) {
      toast.error(formatError(error));
      return false;
    } finally {
      inFlight.current = false;
    }
  };

  const confirm = async () => {
    if (!preview || chosen.length === 0 || busy) return;
    setConfirming(true);
    const done = await send(chosen, false, (confirmed) => `Reconciled ${confirmed} lines`);
    setConfirming(false);
    if (done) callbacks.current.onOpenChange(false);
  };

  const takeCandidate = async (match: ReconciliationMatch) => {
    if (busy) return;
    setConflictBusy(match.statementId);
    const done = await send([match], true, () => "Conflict resolved manually");
    setConflictBusy(null);
    if (done) reload();
  };

  const afterManual = () => {
    callbacks.current.onConfirmed();
    reload();
  };

  return {
    preview,
    loading,
    auto,
    selected,
    chosenCount: chosen.length,
    toggle,
    selectAll,
    clear,
    confirming,
    conflictBusy,
    busy,
    confirm,
    takeCandidate,
    rowsById,
    detail,
    setDetail,
    manualFor,
    setManualFor,
    afterManual,
  };
}

export type PreviewMatchingState = ReturnType<typeof usePreviewMatching>;
