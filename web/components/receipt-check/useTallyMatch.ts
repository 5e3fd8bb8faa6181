"use client";

// The state of the receipt check: the server's proposal, read afresh at every
// opening through the query cache; the chosen receipts, tab, filter and sort; and the confirm, sent
// once at a time, whose updated receipts go to the page.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { confirmTallyMatch, formatError } from "@/lib/api";
import { tallyMatchQuery, useReadAtOpening } from "@/lib/queries";
import type { BankReceipt, TallyMatchItem, TallyMatchPreview } from "@/lib/types";
import {
  ALL_PAYMENT_TYPES,
  allVisibleChosen,
  applyOutcome,
  buildApplyRows,
  matchTotals,
  toggleChoice,
  toggleVisible,
  visibleMatches,
  type MatchSort,
  type MatchTab,
  type MatchTotals,
} from "./tallyMatchRules";

export interface TallyMatchOptions {
  open: boolean;
  year: number;
  onOpenChange: (open: boolean) => void;
  /** Takes the receipts as the confirm changed them. */
  onApplied: (rows: BankReceipt[]) => void;
}

export interface TallyMatchState {
  preview: TallyMatchPreview | null;
  loading: boolean;
  applying: boolean;
  matched: readonly TallyMatchItem[];
  visible: TallyMatchItem[];
  chosen: ReadonlySet<string>;
  everyVisibleChosen: boolean;
  totals: MatchTotals;
  tab: MatchTab;
  setTab: (tab: MatchTab) => void;
  filter: string;
  setFilter: (filter: string) => void;
  sort: MatchSort;
  setSort: (sort: MatchSort) => void;
  toggle: (id: string) => void;
  toggleAllVisible: () => void;
  canConfirm: boolean;
  confirm: () => Promise<void>;
}

const NO_MATCHES: readonly TallyMatchItem[] = [];
const NO_IDS: ReadonlySet<string> = new Set();

interface ViewState {
  tab: MatchTab;
  filter: string;
  sort: MatchSort;
}

const FIRST_VIEW: ViewState = { tab: "matched", filter: ALL_PAYMENT_TYPES, sort: "slNo" };

/**
 * The proposal, read through the query cache whenever the dialog opens or its
 * year changes while open, and shown only once read since then; a failed read
 * closes the dialog. Every match is chosen at first: the choice is kept as
 * the matches left out.
 */
function usePreview(open: boolean, year: number, onOpenChange: (open: boolean) => void) {
  const read = useReadAtOpening(tallyMatchQuery(year), open);
  const [leftOut, setLeftOut] = useState<ReadonlySet<string>>(NO_IDS);
  const [view, setView] = useState<ViewState>(FIRST_VIEW);
  const close = useRef(onOpenChange);
  useLayoutEffect(() => {
    close.current = onOpenChange;
  });

  // A new opening (or year) starts from nothing, in the render that brings it.
  const opening = open ? year : null;
  const [shownFor, setShownFor] = useState<number | null>(null);
  if (shownFor !== opening) {
    setShownFor(opening);
    setLeftOut(NO_IDS);
    setView(FIRST_VIEW);
  }

  useEffect(() => {
    if (!read.failure) return;
    toast.error("Could not check receipts with Tally", { description: formatError(read.failure) });
    close.current(false);
  }, [read.failure]);

  return { preview: read.data, leftOut, setLeftOut, view, setView, loading: read.loading };
}

export function useTallyMatch({ open, year, onOpenChange, onApplied }: TallyMatchOptions): TallyMatchState {
  const { preview, leftOut, setLeftOut, view, setView, loading } = usePreview(open, year, onOpenChange);
  const [applying, setApplying] = useState(false);
  const inFlight = useRef(false);
  const callbacks = useRef({ onOpenChange, onApplied });
  useLayoutEffect(() => {
    callbacks.current = { onOpenChange, onApplied };
  });

  const matched = preview?.matched ?? NO_MATCHES;
  const chosen = useMemo(
    () => new Set(matched.map((item) => item.receipt.id).filter((id) => !leftOut.has(id))),
    [matched, leftOut],
  );
  const choose = (next: ReadonlySet<string>) =>
    setLeftOut(new Set(matched.map((item) => item.receipt.id).filter((id) => !next.has(id))));
  const visible = useMemo(() => visibleMatches(matched, view.filter, view.sort), [matched, view.filter, view.sort]);
  const totals = useMemo(() => matchTotals(matched, chosen), [matched, chosen]);
  const canConfirm = !loading && !applying && totals.chosenCount > 0;

  const confirm = useCallback(async () => {
    if (inFlight.current || loading || totals.chosenCount === 0) return;
    inFlight.current = true;
    setApplying(true);
    try {
      const result = await confirmTallyMatch({ year, rows: buildApplyRows(matched, chosen) });
      const outcome = applyOutcome(result);
      toast[outcome.tone](outcome.title, outcome.description ? { description: outcome.description } : undefined);
      callbacks.current.onApplied(result.updatedRows ?? []);
      callbacks.current.onOpenChange(false);
    } catch (failure) {
      toast.error("Could not apply Tally matches", { description: formatError(failure) });
    } finally {
      inFlight.current = false;
      setApplying(false);
    }
  }, [loading, totals.chosenCount, year, matched, chosen]);

  return {
    preview,
    loading,
    applying,
    matched,
    visible,
    chosen,
    everyVisibleChosen: allVisibleChosen(chosen, visible),
    totals,
    tab: view.tab,
    setTab: (tab) => setView((current) => ({ ...current, tab })),
    filter: view.filter,
    setFilter: (filter) => setView((current) => ({ ...current, filter })),
    sort: view.sort,
    setSort: (sort) => setView((current) => ({ ...current, sort })),
    toggle: (id) => choose(toggleChoice(chosen, id)),
    toggleAllVisible: () => choose(toggleVisible(chosen, visible)),
    canConfirm,
    confirm,
  };
}
