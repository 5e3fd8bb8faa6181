"use client";

// The automatic matches and the conflicts of the preview as one list that
// draws only the cards near the view (a year can propose thousands).

import { Loader2Icon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { useVirtualRows } from "@/components/ui/virtualRows";
import { LINE_STATUS_STYLES } from "@/lib/reconciliation/reconciliationRules";
import type { ReconciliationMatch } from "@/lib/types";
import { cn } from "@/lib/utils";
import { MatchComparison } from "./MatchComparison";
import { autoMatchTitle, candidateText, conflictTitle, hasCandidate } from "./matchingRules";
import type { PreviewMatchingState } from "./usePreviewMatching";

type PreviewItem =
  | { kind: "autoHead"; key: string }
  | { kind: "auto"; key: string; match: ReconciliationMatch; number: number }
  | { kind: "conflictHead"; key: string }
  | { kind: "conflict"; key: string; match: ReconciliationMatch; number: number };

/** Cards not drawn yet count at this height until measured. */
const ESTIMATED_CARD_HEIGHT = 150;
/** Cards drawn beyond either edge of the view. */
const CARDS_BEYOND_VIEW = 4;

const BADGE = "inline-flex items-center rounded-full border px-2 py-0.5 text-xs font-medium";
const CARD = "space-y-2 border-b py-3";
const HEADING = "flex flex-wrap items-center gap-2 pt-3 pb-1 text-sm";

function previewItems(state: PreviewMatchingState): PreviewItem[] {
  const conflicts = state.preview?.conflicts ?? [];
  return [
    { kind: "autoHead", key: "auto-head" },
    ...state.auto.map((match, index) => ({
      kind: "auto" as const,
      key: `auto-${match.statementId}`,
      match,
      number: index + 1,
    })),
    { kind: "conflictHead", key: "conflict-head" },
    ...conflicts.map((match, index) => ({
      kind: "conflict" as const,
      key: `conflict-${match.statementId}`,
      match,
      number: index + 1,
    })),
  ];
}

function AutoHead({ state }: { state: PreviewMatchingState }) {
  const count = state.auto.length;
  return (
    <div className={HEADING} data-testid="auto-head">
      <span className={cn(BADGE, LINE_STATUS_STYLES.done.className)}>{count} auto</span>
      {count === 0 ? (
        <span className="text-muted-foreground">Nothing auto-matched.</span>
      ) : (
        <>
          <span className="text-muted-foreground">
            {state.chosenCount} selected · {count - state.chosenCount} unselected
          </span>
          <Button size="sm" variant="ghost" onClick={state.selectAll} disabled={state.busy}>
            Select all
          </Button>
          <Button size="sm" variant="ghost" onClick={state.clear} disabled={state.busy}>
            Clear
          </Button>
        </>
      )}
    </div>
  );
}

function AutoCard({ state, match, number }: { state: PreviewMatchingState; match: ReconciliationMatch; number: number }) {
  const row = state.rowsById.get(match.statementId);
  const description = row?.statement.description ?? "";
  return (
    <div className={CARD} data-auto-match={match.statementId}>
      <div className="flex items-start gap-2">
        <span className="w-6 pt-0.5 text-right text-xs text-muted-foreground tabular-nums">{number}</span>
        <Checkbox
          className="mt-0.5"
          aria-label={`Select match ${number}`}
          checked={state.selected.has(match.statementId)}
          onCheckedChange={() => state.toggle(match.statementId)}
          disabled={state.busy}
        />
        <button
          type="button"
          className="min-w-0 flex-1 rounded-sm text-left outline-none hover:underline focus-visible:ring-2 focus-visible:ring-ring"
          onClick={() => state.setDetail(match)}
        >
          <div className="text-sm font-medium">{autoMatchTitle(match, row)}</div>
          <div className="truncate text-xs text-muted-foreground" title={description}>
            {description}
          </div>
        </button>
      </div>
      <div className="pl-14">
        <MatchComparison match={match} statement={row?.statement} />
      </div>
    </div>
  );
}

function ConflictHead({ state }: { state: PreviewMatchingState }) {
  const count = state.preview?.conflicts.length ?? 0;
  return (
    <div className={HEADING} data-testid="conflict-head">
      <span className={cn(BADGE, LINE_STATUS_STYLES.conflict.className)}>{count} conflicts</span>
      {count === 0 && <span className="text-muted-foreground">No conflicts.</span>}
    </div>
  );
}

function ConflictCard({ state, match, number }: { state: PreviewMatchingState; match: ReconciliationMatch; number: number }) {
  const row = state.rowsById.get(match.statementId);
  const withCandidate = hasCandidate(match);
  const confirmingThis = state.conflictBusy === match.statementId;
  return (
    <div className={CARD} data-conflict={match.statementId}>
      <div className="flex items-start gap-2">
        <span className="w-6 pt-0.5 text-right text-xs text-muted-foreground tabular-nums">{number}</span>
        <button
          type="button"
          className="min-w-0 flex-1 rounded-sm text-left outline-none hover:underline focus-visible:ring-2 focus-visible:ring-ring"
          onClick={() => state.setDetail(match)}
        >
          <div className="truncate text-sm font-medium">{conflictTitle(row)}</div>
          <div className="text-xs text-red-600 dark:text-red-400">{match.reason}</div>
        </button>
      </div>
      <div className="space-y-2 pl-8">
        {withCandidate ? (
          <>
            <MatchComparison match={match} statement={row?.statement} />
            <p className="text-xs">{candidateText(match)}</p>
          </>
        ) : (
          <p className="text-xs text-muted-foreground">No single candidate — pick the right entry manually.</p>
        )}
        <div className="flex flex-wrap gap-2">
          {withCandidate && (
            <Button size="sm" onClick={() => void state.takeCandidate(match)} disabled={state.busy}>
              {confirmingThis && <Loader2Icon className="animate-spin" aria-hidden />}
              Use this candidate
            </Button>
          )}
          <Button
            size="sm"
            variant="outline"
            onClick={() => state.setManualFor(match.statementId)}
            disabled={!row || state.busy}
            title={row ? undefined : "This line is not among the working year's lines"}
          >
            Choose different…
          </Button>
          <Button size="sm" variant="ghost" onClick={() => state.setDetail(match)}>
            Details
          </Button>
        </div>
      </div>
    </div>
  );
}

function PreviewItemView({ item, state }: { item: PreviewItem; state: PreviewMatchingState }) {
  switch (item.kind) {
    case "autoHead":
      return <AutoHead state={state} />;
    case "auto":
      return <AutoCard state={state} match={item.match} number={item.number} />;
    case "conflictHead":
      return <ConflictHead state={state} />;
    case "conflict":
      return <ConflictCard state={state} match={item.match} number={item.number} />;
  }
}

export function PreviewList({ state }: { state: PreviewMatchingState }) {
  const items = previewItems(state);
  const { boxRef, rows, measureRow, spaceAbove, spaceBelow } = useVirtualRows({
    count: items.length,
    rowHeight: ESTIMATED_CARD_HEIGHT,
    measured: true,
    keyOf: (index) => items[index].key,
    overscan: CARDS_BEYOND_VIEW,
  });
  return (
    <div ref={boxRef} className="h-[55vh] min-h-48 overflow-auto pr-2" data-testid="preview-list">
      {spaceAbove > 0 && <div aria-hidden style={{ height: spaceAbove }} />}
      {rows.map(({ index, key }) => (
        <div key={key} ref={measureRow} data-index={index}>
          <PreviewItemView item={items[index]} state={state} />
        </div>
      ))}
      {spaceBelow > 0 && <div aria-hidden style={{ height: spaceBelow }} />}
    </div>
  );
}
