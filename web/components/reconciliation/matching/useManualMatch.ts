"use client";

// The state of the manual match of one statement line: the entries of every
// selectable year loaded at each opening, the search and "Show reconciled",
// the chosen entry with its check, and the confirmation, sent once at a time.

import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, logger } from "@/lib/api";
import { candidateEntityTypes, checkMatch, statementAmount, type MatchCheck } from "@/lib/reconciliation/reconciliationRules";
import type { StatementRow } from "@/lib/types";
import { fetchCandidates, sendConfirmation } from "./matchingApi";
import { entryKey, visibleCandidates, type MatchCandidate } from "./matchingRules";
import { toastWithUndo } from "./undoOffer";

export interface ManualMatchOptions {
  row: StatementRow | null;
  years: readonly number[];
  linkedIds: ReadonlySet<string>;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onMatched: () => void;
}

const candidateKey = (candidate: MatchCandidate) => entryKey(candidate.entityType, candidate.id);

/** Loads the candidates whenever the dialog opens or is given another line; a failed load keeps the list it had. */
function useCandidates(
  opening: string | null,
  row: StatementRow | null,
  years: readonly number[],
  linkedIds: ReadonlySet<string>,
) {
  const [candidates, setCandidates] = useState<readonly MatchCandidate[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadingFor, setLoadingFor] = useState<string | null>(null);
  if (loadingFor !== opening) {
    setLoadingFor(opening);
    setLoading(opening !== null && row !== null);
  }
  const inputs = useRef({ row, years, linkedIds });
  useLayoutEffect(() => {
    inputs.current = { row, years, linkedIds };
  });
  useEffect(() => {
    const line = inputs.current.row;
    if (opening === null || !line) return;
    let live = true;
    const { years: allYears, linkedIds: linked } = inputs.current;
    fetchCandidates(allYears, candidateEntityTypes(line.statement.txnType), linked)
      .then(
        (loaded) => live && setCandidates(loaded),
        (error: unknown) => {
          logger.error("[Reco] Candidate load failed:", error);
          if (live) toast.error(formatError(error));
        },
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [opening]);
  return { candidates, loading };
}

export interface ManualMatchState {
  allowed: readonly string[];
  loading: boolean;
  search: string;
  setSearch: (search: string) => void;
  showReconciled: boolean;
  setShowReconciled: (show: boolean) => void;
  visible: readonly MatchCandidate[];
  selectedKey: string | null;
  select: (candidate: MatchCandidate) => void;
  check: MatchCheck | null;
  confirmAnyway: boolean;
  setConfirmAnyway: (tick: boolean) => void;
  confirming: boolean;
  canConfirm: boolean;
  confirm: () => Promise<void>;
}

export function useManualMatch({ row, years, linkedIds, open, onOpenChange, onMatched }: ManualMatchOptions): ManualMatchState {
  const opening = open && row ? row.statement.id : null;
  const [search, setSearch] = useState("");
  const [showReconciled, setShowReconciled] = useState(false);
  const [selectedKey, setSelectedKey] = useState<string | null>(null);
  const [confirmAnyway, setConfirmAnyway] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const inFlight = useRef(false);
  const callbacks = useRef({ onOpenChange, onMatched });
  useLayoutEffect(() => {
    callbacks.current = { onOpenChange, onMatched };
  });

  // Another opening or another line starts with no choice, no tick and no search.
  const [shownFor, setShownFor] = useState<string | null>(null);
  if (shownFor !== opening) {
    setShownFor(opening);
    setSearch("");
    setSelectedKey(null);
    setConfirmAnyway(false);
  }

  const { candidates, loading } = useCandidates(opening, row, years, linkedIds);
  const allowed = useMemo(() => candidateEntityTypes(row?.statement.txnType), [row]);
  // Typing stays quick with tens of thousands of entries: the list follows the search a moment later.
  const deferredSearch = useDeferredValue(search);
  const visible = useMemo(
    () => visibleCandidates(candidates, { allowed, showReconciled, search: deferredSearch }),
    [candidates, allowed, showReconciled, deferredSearch],
  );

  // A chosen entry the search or the filter hides is not confirmed unseen; shown again, it counts again.
  const selected = useMemo(
    () => (selectedKey === null ? null : (visible.find((c) => candidateKey(c) === selectedKey) ?? null)),
    [visible, selectedKey],
  );
  const check = useMemo(
    () =>
      selected && row
        ? checkMatch({
            stmtAmount: statementAmount(row),
            entryAmount: selected.amount,
            stmtDate: row.statement.valueDate,
            entryDate: selected.date,
            entryLinked: selected.linked,
            entryReconciled: selected.reconciled,
          })
        : null,
    [selected, row],
  );

  const select = useCallback((candidate: MatchCandidate) => {
    setSelectedKey(candidateKey(candidate));
    setConfirmAnyway(false);
  }, []);

  const canConfirm =
    selected !== null && check !== null && !check.blocked && (check.warnings.length === 0 || confirmAnyway) && !confirming;

  const confirm = async () => {
    if (!canConfirm || !selected || !row || inFlight.current) return;
    inFlight.current = true;
    setConfirming(true);
    try {
      const { batchId } = await sendConfirmation([
        { statementId: row.statement.id, entityType: selected.entityType, entityId: selected.id, matchType: "MANUAL" },
      ]);
      toastWithUndo("Manually reconciled", batchId);
      callbacks.current.onMatched();
      callbacks.current.onOpenChange(false);
    } catch (error) {
      toast.error(formatError(error));
    } finally {
      inFlight.current = false;
      setConfirming(false);
    }
  };

  return {
    allowed,
    loading,
    search,
    setSearch,
    showReconciled,
    setShowReconciled,
    visible,
    selectedKey,
    select,
    check,
    confirmAnyway,
    setConfirmAnyway,
    confirming,
    canConfirm,
    confirm,
  };
}
