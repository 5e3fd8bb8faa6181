"use client";

// Picking the entry of one statement line by hand: the payments (for a debit)
// or the receipts and deposits (for a credit) of every selectable year, the
// check of the chosen one against the line, and its confirmation as a manual
// match.

import { Loader2Icon } from "lucide-react";
import { useId } from "react";
import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { useFocusReturn } from "@/components/ui/useFocusReturn";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { formatAmount } from "@/lib/formatUtils";
import { entityCode, formatRecoDate, statementAmount } from "@/lib/reconciliation/reconciliationRules";
import type { StatementRow } from "@/lib/types";
import { CandidateTable } from "./CandidateTable";
import { useManualMatch, type ManualMatchOptions, type ManualMatchState } from "./useManualMatch";

/** The dialog takes exactly what its state hook needs. */
export type ManualMatchDialogProps = ManualMatchOptions;

function manualTitle(row: StatementRow | null): string {
  if (!row) return "Match manually";
  const amount = statementAmount(row);
  return `Match manually · ${formatRecoDate(row.statement.valueDate)} · ${amount === null ? "" : formatAmount(amount)}`;
}

function SearchBar({ state }: { state: ManualMatchState }) {
  const tickId = useId();
  return (
    <div className="flex flex-wrap items-center gap-3">
      <Input
        aria-label="Search entries"
        placeholder="Search party, cheque, ref, amount…"
        value={state.search}
        onChange={(event) => state.setSearch(event.target.value)}
        className="max-w-sm"
      />
      <div className="flex items-center gap-2">
        <Checkbox
          id={tickId}
          checked={state.showReconciled}
          onCheckedChange={(checked) => state.setShowReconciled(checked === true)}
        />
        <Label htmlFor={tickId}>Show reconciled</Label>
      </div>
    </div>
  );
}

/** What the check of the chosen entry says: why it cannot be matched, or what to mind. */
function CheckNotes({ state }: { state: ManualMatchState }) {
  const tickId = useId();
  const { check } = state;
  if (!check) return null;
  if (check.blocked) {
    return (
      <p className="text-sm text-red-600 dark:text-red-400" role="alert" data-testid="match-blocked">
        {check.blocked}
      </p>
    );
  }
  if (check.warnings.length === 0) return null;
  return (
    <div
      className="space-y-2 rounded-md border border-amber-500/40 bg-amber-500/10 p-3 text-sm text-amber-800 dark:text-amber-300"
      data-testid="match-warnings"
    >
      <ul className="space-y-1">
        {check.warnings.map((warning) => (
          <li key={warning}>⚠ {warning}</li>
        ))}
      </ul>
      <div className="flex items-center gap-2">
        <Checkbox
          id={tickId}
          checked={state.confirmAnyway}
          onCheckedChange={(checked) => state.setConfirmAnyway(checked === true)}
        />
        <Label htmlFor={tickId}>I understand — confirm anyway</Label>
      </div>
    </div>
  );
}

function CandidateList({ state }: { state: ManualMatchState }) {
  if (state.loading) {
    return (
      <p className="flex items-center gap-2 py-10 text-sm text-muted-foreground" role="status">
        <Loader2Icon className="size-4 animate-spin" aria-hidden /> Loading entries…
      </p>
    );
  }
  if (state.visible.length === 0) return <p className="py-10 text-center text-sm text-muted-foreground">No entries found.</p>;
  return <CandidateTable candidates={state.visible} selectedKey={state.selectedKey} onSelect={state.select} />;
}

export function ManualMatchDialog(props: ManualMatchDialogProps) {
  const state = useManualMatch(props);
  const { row, open, onOpenChange } = props;
  useFocusReturn(open);
  const codes = state.allowed.map(entityCode).join(" + ");
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-4xl" data-slot="manual-match">
        <DialogHeader>
          <DialogTitle>{manualTitle(row)}</DialogTitle>
          <DialogDescription>{`${row?.statement.description ?? ""} — showing ${codes} only.`}</DialogDescription>
        </DialogHeader>
        <SearchBar state={state} />
        <CandidateList state={state} />
        <CheckNotes state={state} />
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={!state.canConfirm} onClick={() => void state.confirm()}>
            {state.confirming && <Loader2Icon className="animate-spin" aria-hidden />}
            Confirm match
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
