"use client";

// The side-by-side check of a statement line against a proposed entry: cheque,
// amount, date and reference, each pair coloured by how well it agrees.

import { AlertTriangleIcon, CheckIcon, XIcon } from "lucide-react";
import type { BankStatement, ReconciliationMatch } from "@/lib/types";
import { cn } from "@/lib/utils";
import { comparisonRows, type Tone } from "./matchingRules";

export interface MatchComparisonProps {
  match: ReconciliationMatch;
  statement: BankStatement | null | undefined;
}

const TONE_CLASSES: Readonly<Record<Tone, string>> = {
  ok: "bg-green-600/10 text-green-800 dark:text-green-300",
  bad: "bg-red-600/10 text-red-800 dark:text-red-300",
  warn: "bg-amber-500/15 text-amber-800 dark:text-amber-300",
  mute: "bg-muted text-muted-foreground",
};

const TONE_SIGNS: Readonly<Record<Tone, { Icon: typeof CheckIcon; label: string } | null>> = {
  ok: { Icon: CheckIcon, label: "agrees" },
  bad: { Icon: XIcon, label: "differs" },
  warn: { Icon: AlertTriangleIcon, label: "check" },
  mute: null,
};

const CELL = "truncate rounded-sm px-2 py-0.5";

export function MatchComparison({ match, statement }: MatchComparisonProps) {
  const rows = comparisonRows(match, statement ?? null);
  return (
    <div className="space-y-1 text-xs" data-slot="match-comparison">
      <div className="grid grid-cols-[3rem_1fr_1fr] gap-1" role="table" aria-label="Statement against entry">
        <div role="row" className="contents">
          <span role="columnheader" />
          <span role="columnheader" className="px-2 font-medium text-muted-foreground">
            Statement
          </span>
          <span role="columnheader" className="px-2 font-medium text-muted-foreground">
            Entry
          </span>
        </div>
        {rows.map((row) => {
          const sign = TONE_SIGNS[row.tone];
          return (
            <div role="row" key={row.label} className="contents" data-compare={row.label} data-tone={row.tone}>
              <span role="rowheader" className="py-0.5 font-medium text-muted-foreground">
                {row.label}
              </span>
              <span role="cell" className={cn(CELL, "flex items-center gap-1", TONE_CLASSES[row.tone])} title={row.statement}>
                {sign && <sign.Icon className="size-3 shrink-0" aria-label={sign.label} />}
                <span className="truncate">{row.statement}</span>
              </span>
              <span role="cell" className={cn(CELL, TONE_CLASSES[row.tone])} title={row.entry}>
                {row.entry}
              </span>
            </div>
          );
        })}
      </div>
      {match.reason && <p className="text-muted-foreground">{match.reason}</p>}
    </div>
  );
}
