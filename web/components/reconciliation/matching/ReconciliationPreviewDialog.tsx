"use client";

// The server's automatic matches and conflicts for every open statement
// line: the chosen automatic matches are confirmed together, a conflict by
// its candidate or by a manual match. Nothing is written before a
// confirmation.

import { Loader2Icon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import type { StatementRow } from "@/lib/types";
import { ManualMatchDialog } from "./ManualMatchDialog";
import { MatchDetailDialog } from "./MatchDetailDialog";
import { confirmLabel, hasCandidate, previewLink, previewSummary } from "./matchingRules";
import { PreviewList } from "./PreviewSections";
import { usePreviewMatching, type PreviewMatchingState } from "./usePreviewMatching";

export interface ReconciliationPreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  rows: readonly StatementRow[];
  years: readonly number[];
  linkedIds: ReadonlySet<string>;
  onConfirmed: () => void;
}

/** The detail of a proposal: the page's line with the link the proposal would make. */
function PreviewDetail({ state }: { state: PreviewMatchingState }) {
  const match = state.detail;
  const line = match ? state.rowsById.get(match.statementId) : undefined;
  const row = match && line ? { statement: line.statement, link: previewLink(match, new Date()) } : null;
  const conflict = match?.matchType === "CONFLICT";
  const canChoose = match !== null && line !== undefined && !hasCandidate(match);
  return (
    <MatchDetailDialog
      row={row}
      match={match ?? undefined}
      open={match !== null}
      onOpenChange={(open) => !open && state.setDetail(null)}
      headline={conflict ? "Conflict · verify before confirming" : "Auto · ready to confirm"}
      isPreview
      onChooseManually={
        canChoose
          ? () => {
              state.setDetail(null);
              state.setManualFor(match.statementId);
            }
          : undefined
      }
    />
  );
}

export function ReconciliationPreviewDialog({
  open,
  onOpenChange,
  rows,
  years,
  linkedIds,
  onConfirmed,
}: ReconciliationPreviewDialogProps) {
  const state = usePreviewMatching({ open, onOpenChange, rows, onConfirmed });
  useFocusReturn(open);
  const manualRow = state.manualFor === null ? null : (state.rowsById.get(state.manualFor) ?? null);
  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="sm:max-w-3xl" data-slot="reconciliation-preview">
          <DialogHeader>
            <DialogTitle>Auto-match preview</DialogTitle>
            <DialogDescription>
              Only exact cheque and corroborated transfer matches auto-confirm. Conflicts never auto-confirm — resolve them
              below.
            </DialogDescription>
          </DialogHeader>
          {state.loading ? (
            <p className="flex items-center gap-2 py-10 text-sm text-muted-foreground" role="status">
              <Loader2Icon className="size-4 animate-spin" aria-hidden /> Matching…
            </p>
          ) : (
            state.preview && (
              <>
                <p className="text-xs text-muted-foreground" data-testid="preview-summary">
                  {previewSummary(state.preview)}
                </p>
                <PreviewList state={state} />
              </>
            )
          )}
          <DialogFooter>
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              Close
            </Button>
            <Button disabled={!state.preview || state.chosenCount === 0 || state.busy} onClick={() => void state.confirm()}>
              {state.confirming && <Loader2Icon className="animate-spin" aria-hidden />}
              {confirmLabel(state.chosenCount)}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <PreviewDetail state={state} />
      <ManualMatchDialog
        row={manualRow}
        years={years}
        linkedIds={linkedIds}
        open={manualRow !== null}
        onOpenChange={(next) => !next && state.setManualFor(null)}
        onMatched={state.afterManual}
      />
    </>
  );
}
