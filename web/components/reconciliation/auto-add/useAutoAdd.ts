"use client";

// The state of auto add: the server's proposal, read afresh at every opening
// (and change of side or year while open) through the query cache; the moves, selection, edits, view
// and filter laid over it; the add, sent once at a time; and the entry preview
// of an already matched line, read through the cache as well.

import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { confirmAutoAdd, formatError } from "@/lib/api";
import { checkReply } from "@/lib/api/replies";
import { autoAddPreviewQuery, useReadAtOpening } from "@/lib/queries";
import { recoEntryQuery } from "@/components/reconciliation/matching/matchingApi";
import { autoAddResultSchema, type AutoAddCandidate, type AutoAddPreview, type AutoAddSkippedLine } from "@/lib/types/autoAdd";
import {
  NO_MOVES,
  addLine,
  addRequest,
  addedMessage,
  allShownSelected,
  filterCandidates,
  filterSkipped,
  firstMoves,
  hasTypedEdits,
  ignoreLine,
  selectedLines,
  sumAmounts,
  toggleLine,
  toggleShown,
  viewsOf,
  withEdit,
  type AutoAddView,
  type EditField,
  type Edits,
  type Moves,
} from "./autoAddRules";

export interface AutoAddOptions {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  entityType: "BANK_PAYMENT" | "BANK_RECEIPT";
  year: number;
  onAdded: () => void;
}

interface Work {
  moves: Moves;
  edits: Edits;
  view: AutoAddView;
  filter: string;
}

const FRESH: Work = { moves: NO_MOVES, edits: {}, view: "add", filter: "" };

/** The callbacks as last given, for replies that arrive later. */
function useLatest<T>(value: T) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}

/**
 * The proposal, read through the query cache whenever the dialog opens or its
 * side or year changes while open, and shown only once read since then; the
 * work starts from the first proposal read, and a failed read closes it.
 */
function usePreview(open: boolean, entityType: string, year: number, close: () => void) {
  const read = useReadAtOpening(autoAddPreviewQuery(entityType, year), open);
  const [work, setWork] = useState<Work>(FRESH);
  const closeRef = useLatest(close);

  // A new opening starts from nothing, in the render that brings it; its first proposal sets the moves.
  const opening = open ? `${entityType}:${year}` : null;
  const [shownFor, setShownFor] = useState<string | null>(null);
  const [started, setStarted] = useState(false);
  if (shownFor !== opening) {
    setShownFor(opening);
    setWork(FRESH);
    setStarted(false);
  } else if (read.data && !started) {
    setStarted(true);
    setWork({ ...FRESH, moves: firstMoves(read.data) });
  }

  useEffect(() => {
    if (!read.failure) return;
    toast.error("Could not load auto add preview", { description: formatError(read.failure) });
    closeRef.current();
  }, [read.failure, closeRef]);

  return { preview: started ? read.data : null, work, setWork, loading: read.loading || (read.data !== null && !started) };
}

export interface MatchedEntryState {
  line: AutoAddSkippedLine | null;
  entry: object | null;
  loading: boolean;
  show: (line: AutoAddSkippedLine) => void;
  close: () => void;
}

/**
 * The entry preview of an already matched line, read through the query cache
 * while open (an entry read before is shown at once while read again); a
 * reply for a line no longer shown lands nowhere, and a failed read closes
 * the preview.
 */
function useMatchedEntry(): MatchedEntryState {
  const [line, setLine] = useState<AutoAddSkippedLine | null>(null);
  const read = useQuery({
    ...recoEntryQuery(line?.linkEntityType ?? "", line?.linkEntityId ?? ""),
    enabled: line !== null,
  });
  const close = useCallback(() => setLine(null), []);
  // A failed read closes the preview in the render that shows it, and is said once.
  const failure = line !== null && read.isError && !read.isFetching ? read.error : null;
  const [failed, setFailed] = useState<Error | null>(null);
  if (failure && failure !== failed) {
    setFailed(failure);
    setLine(null);
  }
  useEffect(() => {
    if (failed) toast.error("Could not load matched entry", { description: formatError(failed) });
  }, [failed]);
  return { line, entry: line ? (read.data ?? null) : null, loading: line !== null && read.isLoading, show: setLine, close };
}

export interface AutoAddState {
  preview: AutoAddPreview | null;
  loading: boolean;
  adding: boolean;
  view: AutoAddView;
  setView: (view: AutoAddView) => void;
  filter: string;
  setFilter: (filter: string) => void;
  addView: AutoAddCandidate[];
  ignoredView: AutoAddCandidate[];
  shownAdd: readonly AutoAddCandidate[];
  shownIgnored: readonly AutoAddCandidate[];
  shownSkipped: readonly AutoAddSkippedLine[];
  selected: ReadonlySet<string>;
  selectedCount: number;
  selectedSum: number;
  addSum: number;
  allShownSelected: boolean;
  edits: Edits;
  /** Some party or reference was typed and would be lost by closing. */
  typed: boolean;
  edit: (id: string, field: EditField, text: string) => void;
  toggle: (id: string) => void;
  toggleAllShown: () => void;
  ignore: (id: string) => void;
  unignore: (id: string) => void;
  canAdd: boolean;
  add: () => Promise<void>;
  matchedEntry: MatchedEntryState;
}

export function useAutoAdd({ open, onOpenChange, entityType, year, onAdded }: AutoAddOptions): AutoAddState {
  const callbacks = useLatest({ onOpenChange, onAdded });
  const close = () => callbacks.current.onOpenChange(false);
  const { preview, work, setWork, loading } = usePreview(open, entityType, year, close);
  const matchedEntry = useMatchedEntry();
  const [adding, setAdding] = useState(false);
  const inFlight = useRef(false);

  const { moves, edits, filter } = work;
  const views = useMemo(() => viewsOf(preview, moves), [preview, moves]);
  const shownAdd = useMemo(() => filterCandidates(views.add, filter, "add"), [views.add, filter]);
  const shownIgnored = useMemo(() => filterCandidates(views.ignored, filter, "ignored"), [views.ignored, filter]);
  const shownSkipped = useMemo(() => filterSkipped(preview?.skipped ?? [], filter), [preview, filter]);
  const chosen = useMemo(() => selectedLines(views.add, moves.selected), [views.add, moves.selected]);
  const addSum = useMemo(() => sumAmounts(views.add), [views.add]);
  const canAdd = !loading && !adding && chosen.length > 0;

  const setMoves = (change: (moves: Moves) => Moves) => setWork((current) => ({ ...current, moves: change(current.moves) }));

  const add = async () => {
    if (inFlight.current || chosen.length === 0) return;
    inFlight.current = true;
    setAdding(true);
    try {
      const reply = await confirmAutoAdd(addRequest(views.add, moves, edits));
      const result = checkReply("confirm_auto_add", autoAddResultSchema, reply);
      toast.success(addedMessage(result));
      callbacks.current.onAdded();
      callbacks.current.onOpenChange(false);
    } catch (failure) {
      toast.error("Could not add entries", { description: formatError(failure) });
    } finally {
      inFlight.current = false;
      setAdding(false);
    }
  };

  return {
    preview,
    loading,
    adding,
    view: work.view,
    setView: (view) => setWork((current) => ({ ...current, view })),
    filter,
    setFilter: (text) => setWork((current) => ({ ...current, filter: text })),
    addView: views.add,
    ignoredView: views.ignored,
    shownAdd,
    shownIgnored,
    shownSkipped,
    selected: moves.selected,
    selectedCount: chosen.length,
    selectedSum: sumAmounts(chosen),
    addSum,
    allShownSelected: allShownSelected(moves.selected, shownAdd),
    edits,
    typed: hasTypedEdits(preview, edits),
    edit: (id, field, text) => setWork((current) => ({ ...current, edits: withEdit(current.edits, id, field, text) })),
    toggle: (id) => setMoves((current) => toggleLine(current, id)),
    toggleAllShown: () => setMoves((current) => toggleShown(current, shownAdd)),
    ignore: (id) => setMoves((current) => ignoreLine(current, id)),
    unignore: (id) => setMoves((current) => addLine(current, id)),
    canAdd,
    add,
    matchedEntry,
  };
}
