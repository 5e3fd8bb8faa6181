"use client";

// The report of statement dates missing between the imported statements,
// month by month. Only the months in view are drawn, so the report stays
// light however many months the lines span.

import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { useVirtualRows } from "@/components/ui/virtualRows";
import { useMemo, type Ref } from "react";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import {
  groupMissingByMonth,
  missingDays,
  monthKey,
  statementPeriods,
  type MonthGroup,
} from "@/lib/reconciliation/reconciliationRules";
import type { StatementImport, StatementRow } from "@/lib/types";

export interface StatementGapReportDialogProps {
  rows: readonly StatementRow[];
  imports: readonly StatementImport[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

/** The month groups of the missing days over all lines and imports. */
export function gapReport(rows: readonly StatementRow[], imports: readonly StatementImport[]): MonthGroup[] {
  const lines = rows.map((row) => row.statement);
  const months = lines.map((line) => monthKey(line.valueDate));
  return groupMissingByMonth(missingDays(statementPeriods(imports, lines)), months);
}

/** The height a month box is counted at until it is drawn: its head and two runs. */
const ESTIMATED_MONTH_HEIGHT = 96;
/** The space between two month boxes (gap-2). */
const MONTH_GAP = 8;
/** Month boxes drawn beyond either edge of the view. */
const MONTHS_BEYOND_VIEW = 6;

function MonthBox({ group, index, rowRef }: { group: MonthGroup; index: number; rowRef: Ref<HTMLElement> }) {
  return (
    <section ref={rowRef} data-index={index} data-month={group.key} className="rounded-md border p-3">
      <div className="mb-1 flex items-center justify-between">
        <h3 className="font-medium">{group.label}</h3>
        <span className="rounded-full border border-amber-500/40 bg-amber-500/15 px-2 text-xs text-amber-700 dark:text-amber-400">
          {group.missing.length} missing
        </span>
      </div>
      <ul className="text-sm">
        {group.ranges.map((range) => (
          <li key={range.label}>· {range.label}</li>
        ))}
      </ul>
    </section>
  );
}

/** The months with missing days, in a box that draws only the months in view. */
function MissingMonths({ groups, total }: { groups: readonly MonthGroup[]; total: number }) {
  const { boxRef, rows, measureRow, spaceAbove, spaceBelow } = useVirtualRows({
    count: groups.length,
    rowHeight: ESTIMATED_MONTH_HEIGHT,
    measured: true,
    keyOf: (index) => groups[index].key,
    overscan: MONTHS_BEYOND_VIEW,
    gap: MONTH_GAP,
  });
  return (
    <>
      <div
        ref={boxRef}
        className="max-h-[60vh] overflow-y-auto"
        data-testid="missing-months"
        aria-label="Months with missing dates"
      >
        <div aria-hidden style={{ height: spaceAbove }} />
        <div className="flex flex-col gap-2">
          {rows.map(({ index, key }) => (
            <MonthBox key={key} group={groups[index]} index={index} rowRef={measureRow} />
          ))}
        </div>
        <div aria-hidden style={{ height: spaceBelow }} />
      </div>
      <p className="text-sm text-muted-foreground">{plural(total, "missing date", "missing dates")} in total.</p>
    </>
  );
}

function ReportBody({ rows, groups }: { rows: readonly StatementRow[]; groups: readonly MonthGroup[] }) {
  const withMissing = useMemo(() => groups.filter((group) => group.missing.length > 0), [groups]);
  if (rows.length === 0) return <p className="text-sm text-muted-foreground">No statement lines imported yet.</p>;
  const total = withMissing.reduce((sum, group) => sum + group.missing.length, 0);
  if (total === 0)
    return (
      <div className="flex items-start gap-3 rounded-md border border-green-600/40 bg-green-600/10 p-3 text-green-800 dark:text-green-300">
        <span aria-hidden className="text-lg">
          ✓
        </span>
        <div>
          <p className="font-medium">Nothing missing — every date is covered.</p>
          <p className="text-sm">
            {plural(groups.length, "month", "months")} of statements imported with no gaps between them.
          </p>
        </div>
      </div>
    );
  return <MissingMonths groups={withMissing} total={total} />;
}

export function StatementGapReportDialog({ rows, imports, open, onOpenChange }: StatementGapReportDialogProps) {
  useFocusReturn(open);
  const groups = useMemo(() => (open ? gapReport(rows, imports) : []), [open, rows, imports]);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>Missing statement dates</DialogTitle>
          <DialogDescription>
            Days falling in gaps between declared statement periods. Dateless days inside one statement&apos;s own period mean
            no transactions — not missing.
          </DialogDescription>
        </DialogHeader>
        <ReportBody rows={rows} groups={groups} />
      </DialogContent>
    </Dialog>
  );
}
