"use client";

// A compact table of statement lines, used by the import preview and by the
// lines of an imported file.

import type { ReactNode } from "react";
import { SpaceRow, useVirtualRows } from "@/components/ui/virtualRows";
import { cn } from "@/lib/utils";
import { statementDay } from "./statementFileRules";

export type LineBadge = "new" | "duplicate" | "done" | "pending";

const BADGE_TONES: Record<LineBadge, string> = {
  new: "bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-300",
  done: "bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-300",
  duplicate: "bg-muted text-muted-foreground",
  pending: "bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300",
};

/** A small rounded label. */
export function Pill({ className, title, children }: { className?: string; title?: string; children: ReactNode }) {
  return (
    <span
      title={title}
      className={cn(
        "inline-flex items-center rounded-full border px-2 py-0.5 text-xs font-medium whitespace-nowrap",
        className,
      )}
    >
      {children}
    </span>
  );
}

export interface ListedLine {
  key: string;
  valueDate?: string | null;
  txnType: string;
  description?: string | null;
  debit?: number | null;
  credit?: number | null;
  badge: LineBadge;
}

const amount = (value: number | null | undefined) => (typeof value === "number" ? String(value) : "");

export interface StatementLinesListProps {
  lines: readonly ListedLine[];
  empty: string;
  label: string;
  /** Classes of the scrolling box (it is at most 18rem high unless told otherwise). */
  className?: string;
}

/** Every line is one row of this height, so a statement of thousands of lines draws only those in view. */
const LINE_HEIGHT = 32;

export function StatementLinesList({ lines, empty, label, className }: StatementLinesListProps) {
  const { boxRef, headRef, rows, spaceAbove, spaceBelow } = useVirtualRows({
    count: lines.length,
    rowHeight: LINE_HEIGHT,
    keyOf: (index) => lines[index].key,
  });
  if (lines.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">{empty}</p>;
  return (
    <div ref={boxRef} className={cn("max-h-72 overflow-auto rounded-md border", className)}>
      <table className="w-full table-fixed text-xs" aria-label={label}>
        <thead ref={headRef} className="sticky top-0 bg-muted text-left">
          <tr>
            <th className="w-20 px-2 py-1.5 font-medium">Value date</th>
            <th className="w-14 px-2 py-1.5 font-medium">Type</th>
            <th className="px-2 py-1.5 font-medium">Description</th>
            <th className="w-24 px-2 py-1.5 text-right font-medium">Debit</th>
            <th className="w-24 px-2 py-1.5 text-right font-medium">Credit</th>
            <th className="w-24 px-2 py-1.5 font-medium">Status</th>
          </tr>
        </thead>
        <tbody>
          <SpaceRow height={spaceAbove} />
          {rows.map(({ index }) => {
            const line = lines[index];
            return (
              <tr key={line.key} className="border-t" style={{ height: LINE_HEIGHT }} data-line-status={line.badge}>
                <td className="px-2 py-1 whitespace-nowrap">{statementDay(line.valueDate)}</td>
                <td className="px-2 py-1 whitespace-nowrap">{line.txnType}</td>
                <td className="truncate px-2 py-1" title={line.description ?? ""}>
                  {line.description}
                </td>
                <td className="px-2 py-1 text-right tabular-nums">{amount(line.debit)}</td>
                <td className="px-2 py-1 text-right tabular-nums">{amount(line.credit)}</td>
                <td className="px-2 py-1">
                  <Pill className={BADGE_TONES[line.badge]}>{line.badge}</Pill>
                </td>
              </tr>
            );
          })}
          <SpaceRow height={spaceBelow} />
        </tbody>
      </table>
    </div>
  );
}
