"use client";

// The entries offered for a manual match, drawn only near the view (a year
// can hold thousands). A click, Enter or Space chooses a row; the arrow keys
// move the choice up and down the list.

import { CheckIcon } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { SpaceRow, useVirtualRows } from "@/components/ui/virtualRows";
import { formatAmount } from "@/lib/formatUtils";
import { entityCode, formatRecoDate } from "@/lib/reconciliation/reconciliationRules";
import { cn } from "@/lib/utils";
import { entryKey, type MatchCandidate } from "./matchingRules";

/** Every row has this height, so the rows not drawn are counted in exactly. */
export const CANDIDATE_ROW_HEIGHT = 36;

const HEAD =
  "sticky top-0 z-10 bg-background px-2 py-2 text-left text-xs font-medium text-muted-foreground shadow-[inset_0_-1px_0] shadow-border";
const CELL = "px-2 whitespace-nowrap";

export interface CandidateTableProps {
  candidates: readonly MatchCandidate[];
  selectedKey: string | null;
  onSelect: (candidate: MatchCandidate) => void;
}

const keyOf = (candidate: MatchCandidate) => entryKey(candidate.entityType, candidate.id);

function CandidateRow({
  candidate,
  selected,
  tabbable,
  onSelect,
}: {
  candidate: MatchCandidate;
  selected: boolean;
  tabbable: boolean;
  onSelect: (candidate: MatchCandidate) => void;
}) {
  const onKeyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    onSelect(candidate);
  };
  return (
    <tr
      data-candidate={keyOf(candidate)}
      aria-selected={selected}
      tabIndex={tabbable ? 0 : -1}
      onClick={() => onSelect(candidate)}
      onKeyDown={onKeyDown}
      style={{ height: CANDIDATE_ROW_HEIGHT }}
      className={cn(
        "cursor-pointer border-b outline-none hover:bg-muted/50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset",
        selected && "bg-primary/10 hover:bg-primary/15",
      )}
    >
      <td className={cn(CELL, "w-8")}>{selected && <CheckIcon className="size-4 text-primary" aria-hidden />}</td>
      <td className={CELL}>{entityCode(candidate.entityType)}</td>
      <td className={CELL}>{candidate.slNo}</td>
      <td className={cn(CELL, "max-w-56 truncate")} title={candidate.party}>
        {candidate.party}
      </td>
      <td className={CELL}>{candidate.chequeNo}</td>
      <td className={CELL}>{formatRecoDate(candidate.date)}</td>
      <td className={cn(CELL, "text-right tabular-nums")}>{candidate.amount === null ? "" : formatAmount(candidate.amount)}</td>
      <td className={cn(CELL, "w-16")}>
        {(candidate.linked || candidate.reconciled) && (
          <span className="rounded-full border border-green-600/40 bg-green-600/10 px-1.5 py-0.5 text-[10px] text-green-700 dark:text-green-400">
            reco&apos;d
          </span>
        )}
      </td>
    </tr>
  );
}

export function CandidateTable({ candidates, selectedKey, onSelect }: CandidateTableProps) {
  const { boxRef, headRef, virtualizer, rows, spaceAbove, spaceBelow } = useVirtualRows({
    count: candidates.length,
    rowHeight: CANDIDATE_ROW_HEIGHT,
    keyOf: (index) => keyOf(candidates[index]),
  });
  const selectedIndex = selectedKey === null ? -1 : candidates.findIndex((c) => keyOf(c) === selectedKey);
  // The chosen row, else the first drawn, is the one the Tab key reaches.
  const drawn = rows.some((row) => row.index === selectedIndex);
  const tabbableIndex = drawn ? selectedIndex : (rows[0]?.index ?? -1);
  const focusWanted = useRef<string | null>(null);

  // After an arrow key the newly chosen row takes the focus once it is drawn.
  useEffect(() => {
    const wanted = focusWanted.current;
    if (wanted === null) return;
    const row = boxRef.current?.querySelector<HTMLElement>(`tr[data-candidate="${CSS.escape(wanted)}"]`);
    if (row) {
      row.focus({ preventScroll: true });
      focusWanted.current = null;
    }
  });

  const onKeyDown = (event: KeyboardEvent<HTMLTableSectionElement>) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    if (candidates.length === 0) return;
    const from = selectedIndex >= 0 ? selectedIndex : -1;
    const next = Math.min(candidates.length - 1, Math.max(0, from + (event.key === "ArrowDown" ? 1 : -1)));
    focusWanted.current = keyOf(candidates[next]);
    virtualizer.scrollToIndex(next);
    onSelect(candidates[next]);
  };

  return (
    <div ref={boxRef} className="h-[45vh] min-h-40 overflow-auto rounded-md border">
      <table className="w-full border-collapse text-sm" aria-label="Entries">
        <thead ref={headRef}>
          <tr>
            <th className={cn(HEAD, "w-8")}>
              <span className="sr-only">Chosen</span>
            </th>
            <th className={HEAD}>Type</th>
            <th className={HEAD}>SL</th>
            <th className={HEAD}>Party</th>
            <th className={HEAD}>Chq</th>
            <th className={HEAD}>Date</th>
            <th className={cn(HEAD, "text-right")}>Amount</th>
            <th className={cn(HEAD, "w-16")}>
              <span className="sr-only">Reconciled</span>
            </th>
          </tr>
        </thead>
        <tbody onKeyDown={onKeyDown}>
          <SpaceRow height={spaceAbove} />
          {rows.map(({ index, key }) => (
            <CandidateRow
              key={key}
              candidate={candidates[index]}
              selected={key === selectedKey}
              tabbable={index === tabbableIndex}
              onSelect={onSelect}
            />
          ))}
          <SpaceRow height={spaceBelow} />
        </tbody>
      </table>
    </div>
  );
}
