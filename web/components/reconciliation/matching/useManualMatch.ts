"use client";

// The state of the manual match of one statement line: the entries of every
// selectable year, read through the query cache, the search and "Show reconciled",
// the chosen entry with its check, and the confirmation, sent once at a time.

import { useQueries, type UseQueryResult } from "@tanstack/react-query";
import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError } from "@/lib/api";
import { yearRecordsQuery, type YearRecordKind } from "@/lib/queries";
import {
  candidateEntityTypes,
  checkMatch,
  statementAmount,
  type MatchCheck,
  type ReconEntityType,
} from "@/lib/reconciliation/reconciliationRules";
import type { StatementRow } from "@/lib/types";
import { sendConfirmation } from "./matchingApi";
import { CANDIDATE_KIND_ORDER, entryKey, toCandidate, visibleCandidates, type MatchCandidate } from "./matchingRules";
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
const NO_CANDIDATES: readonly MatchCandidate[] = [];

/** The year's list each kind of entry is read from. */
const KIND_LISTS: Readonly<Record<ReconEntityType, YearRecordKind>> = {
  BANK_PAYMENT: "payments",
  BANK_RECEIPT: "receipts",
  BANK_DEPOSIT: "deposits",
};

type EntryList = readonly Record<string, unknown>[];

function combineReads(results: readonly UseQueryResult<EntryList>[]) {
  return {
    lists: results.map((result) => result.data),
    pending: results.some((result) => result.isPending),
    // A failed read is reported once it settles (not again while a reopening reads anew).
    failure: results.find((result) => result.isError && !result.isFetching)?.error ?? null,
  };
}

/**
 * The candidates of the allowed kinds from every year, while the dialog is
 * open: the years' lists shared through the query cache (kept current by the
 * pushed changes), each read when first needed. Payments, then receipts,
 * then deposits, each kind's years in the order given; one failed read leaves
 * the list empty and is told once.
 */
function useCandidates(
  opening: string | null,
  allowed: readonly ReconEntityType[],
  years: readonly number[],
  linkedIds: ReadonlySet<string>,
) {
  const wanted = useMemo(
    () =>
      opening === null
        ? []
        : CANDIDATE_KIND_ORDER.filter((kind) => allowed.includes(kind)).flatMap((kind) =>
            years.map((year) => ({ kind, year })),
          ),
    [opening, allowed, years],
  );
  const reads = useQueries({
    queries: wanted.map(({ kind, year }) => yearRecordsQuery(KIND_LISTS[kind], year)),
    combine: combineReads,
  });
  useEffect(() => {
    if (reads.failure) toast.error(formatError(reads.failure));
  }, [reads.failure]);
  const candidates = useMemo(() => {
    if (reads.pending || reads.failure) return NO_CANDIDATES;
    return wanted.flatMap(({ kind }, index) =>
      (reads.lists[index] ?? []).map((record) => toCandidate(kind, record, linkedIds)),
    );
  }, [wanted, reads, linkedIds]);
  return { candidates, loading: reads.pending };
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

  const allowed = useMemo(() => candidateEntityTypes(row?.statement.txnType), [row]);
  const { candidates, loading } = useCandidates(opening, allowed, years, linkedIds);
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
