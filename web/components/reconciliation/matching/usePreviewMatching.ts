"use client";

// The state of the automatic-match preview: the server's proposals, read
// afresh at every opening (through the query cache, so the page's statuses
// follow too), the chosen automatic matches, the confirmation of those and
// of a conflict's candidate (one request at a time), and the detail or
// manual match open on top.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError } from "@/lib/api";
import { reconciliationPreviewQuery, useReadAtOpening } from "@/lib/queries";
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

/**
 * The preview as the dialog shows it: the shared read of the query cache,
 * read again at each opening and after a conflict is resolved, and shown only
 * once read since then. The automatic matches are all chosen at first; the
 * ones the user leaves out stay out when a pushed change reads it again.
 */
function usePreviewLoad(open: boolean) {
  const read = useReadAtOpening(reconciliationPreviewQuery(), open);
  const [leftOut, setLeftOut] = useState<ReadonlySet<string>>(NO_IDS);
  const [openedAs, setOpenedAs] = useState(false);
  if (openedAs !== open) {
    setOpenedAs(open);
    setLeftOut(NO_IDS);
  }

  useEffect(() => {
    if (read.failure) toast.error(formatError(read.failure));
  }, [read.failure]);

  const reload = () => {
    setLeftOut(NO_IDS);
    read.readAgain();
  };
  return { preview: read.data, leftOut, setLeftOut, loading: read.loading, reading: read.reading, reload };
}

export function usePreviewMatching({ open, onOpenChange, rows, onConfirmed }: PreviewMatchingOptions) {
  const { preview, leftOut, setLeftOut, loading, reading, reload } = usePreviewLoad(open);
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
  const chosen = auto.filter((match) => !leftOut.has(match.statementId));
  const selected = useMemo(() => new Set(chosen.map((match) => match.statementId)), [chosen]);
  // Nothing is confirmed while the preview is being read: what it shows may be gone.
  const busy = confirming || conflictBusy !== null || loading || reading;

  const toggle = (statementId: string) =>
    setLeftOut((previous) => {
      const next = new Set(previous);
      if (!next.delete(statementId)) next.add(statementId);
      return next;
    });
  const selectAll = () => setLeftOut(NO_IDS);
  const clear = () => setLeftOut(new Set(auto.map((match) => match.statementId)));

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
