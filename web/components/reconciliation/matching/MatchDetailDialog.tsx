"use client";

// A matched (or proposed) statement line beside its entry: how it matched,
// the differences the link recorded, the entry read afresh from the server,
// and for a proposal the check of the line against the entry.

import { useQuery } from "@tanstack/react-query";
import { EntryPreviewDialog, type EntryPreviewMeta } from "@/components/entry-preview";
import { Button } from "@/components/ui/button";
import { entityLabel, formatAmountDiff } from "@/lib/reconciliation/reconciliationRules";
import type { ReconciliationLink, ReconciliationMatch, StatementRow } from "@/lib/types";
import { recoEntryQuery } from "./matchingApi";
import { MatchComparison } from "./MatchComparison";
import { hasCandidate, matchTypeLabel } from "./matchingRules";

export interface MatchDetailDialogProps {
  row: StatementRow | null;
  match?: ReconciliationMatch;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  headline?: string;
  isPreview?: boolean;
  /** Offered when the proposal names no single entry: hands the line to the manual match. */
  onChooseManually?: () => void;
}

/**
 * The entry a link names, read through the query cache while the dialog is
 * open (an entry read before shown at once while read again); nothing for a
 * link without an entry.
 */
function useLinkedEntry(open: boolean, entityType: string, entityId: string) {
  const wanted = open && entityId !== "";
  const { data, isLoading } = useQuery({ ...recoEntryQuery(entityType, entityId), enabled: wanted });
  return { entry: wanted ? (data ?? null) : null, loading: wanted && isLoading };
}

function summaryRows(
  link: ReconciliationLink | null,
  match: ReconciliationMatch | undefined,
  headline: string | undefined,
  isPreview: boolean,
): EntryPreviewMeta[] {
  const rows: EntryPreviewMeta[] = [{ label: "Match", value: headline ?? matchTypeLabel(link?.matchType ?? match?.matchType) }];
  if (isPreview) {
    rows.push({
      label: "Status",
      value: <span className="text-amber-700 dark:text-amber-400">Preview — nothing written yet</span>,
    });
  }
  if (!match && link) {
    rows.push({ label: "Amount Δ", value: formatAmountDiff(link.amountDiff ?? 0) });
    if ((link.dateDiffDays ?? 0) > 0) rows.push({ label: "Date Δ", value: `${link.dateDiffDays} days` });
    if (link.bankRef) rows.push({ label: "Bank ref", value: link.bankRef });
  }
  return rows;
}

export function MatchDetailDialog({
  row,
  match,
  open,
  onOpenChange,
  headline,
  isPreview = false,
  onChooseManually,
}: MatchDetailDialogProps) {
  const link = row?.link ?? null;
  const entityType = link?.entityType ?? match?.entityType ?? "";
  const entityId = link?.entityId ?? match?.entityId ?? "";
  const { entry, loading } = useLinkedEntry(open, entityType, entityId);
  const noCandidate = match !== undefined && !hasCandidate(match);
  return (
    <EntryPreviewDialog
      open={open}
      onOpenChange={onOpenChange}
      record={entry}
      statement={row?.statement ?? null}
      meta={summaryRows(link, match, headline, isPreview)}
      entityType={entityType}
      entityId={entityId}
      title={link || match ? `Matched ${entityLabel(entityType)}` : "Matched entry"}
      description={row?.statement.description ?? undefined}
      loading={loading}
    >
      {match && noCandidate && (
        <div className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-dashed p-3 text-sm">
          <span>No single candidate — pick the right entry manually.</span>
          {onChooseManually && (
            <Button size="sm" variant="outline" onClick={onChooseManually}>
              Choose different…
            </Button>
          )}
        </div>
      )}
      {match && row && !noCandidate && (
        <section className="space-y-2">
          <h3 className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">Why it matched</h3>
          <MatchComparison match={match} statement={row.statement} />
        </section>
      )}
    </EntryPreviewDialog>
  );
}
