"use client";

// Matching the working year's unchecked receipts to the receipt vouchers
// already in Tally: the server's proposal with its evidence and field
// changes, a choice of matches, and the confirm that sets the bank entry (and
// the proposed values) on the chosen receipts in VELK only.

import { AlertTriangleIcon, CheckCircle2Icon, CircleSlashIcon, Loader2Icon, SearchXIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { TooltipProvider } from "@/components/ui/tooltip";
import { formatAed } from "@/lib/formatUtils";
import type { BankReceipt } from "@/lib/types";
import { EmptyText } from "@/components/ui/VirtualTable";
import { MatchedTable, ReasonTable } from "./MatchTables";
import { ALL_PAYMENT_TYPES, SORT_OPTIONS, paymentTypeOptions, type MatchSort, type MatchTab } from "./tallyMatchRules";
import { useTallyMatch, type TallyMatchState } from "./useTallyMatch";

export interface TallyMatchDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  year: number;
  /** Takes the receipts as the confirm changed them; the page replaces its rows of the same id. */
  onApplied: (rows: BankReceipt[]) => void;
}

function Tile({ title, value, note }: { title: string; value: string; note: string }) {
  return (
    <div className="rounded-md border p-3" data-testid={`tile-${title}`}>
      <div className="text-xs text-muted-foreground">{title}</div>
      <div className="text-xl font-semibold tabular-nums">{value}</div>
      <div className="text-xs text-muted-foreground">{note}</div>
    </div>
  );
}

function Tiles({ state }: { state: TallyMatchState }) {
  const { totals, preview } = state;
  return (
    <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
      <Tile title="Matched" value={String(state.matched.length)} note={`${formatAed(totals.matchedTotal)} available`} />
      <Tile title="Selected" value={String(totals.chosenCount)} note={formatAed(totals.chosenTotal)} />
      <Tile title="Not found" value={String(preview?.notFound?.length ?? 0)} note="No voucher selected" />
      <Tile title="Skipped" value={String(preview?.skipped?.length ?? 0)} note="Already checked or cash" />
    </div>
  );
}

function MatchedTools({ state }: { state: TallyMatchState }) {
  const options = paymentTypeOptions(state.matched);
  return (
    <div className="flex flex-wrap items-center gap-2">
      <Select value={state.filter} onValueChange={state.setFilter} disabled={state.applying}>
        <SelectTrigger aria-label="Filter by payment type" className="min-w-44">
          <SelectValue placeholder="Payment type" />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value={ALL_PAYMENT_TYPES}>All payment types</SelectItem>
          {options.map((option) => (
            <SelectItem key={option.key} value={option.key}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <Select value={state.sort} onValueChange={(value) => state.setSort(value as MatchSort)} disabled={state.applying}>
        <SelectTrigger aria-label="Sort matched receipts" className="min-w-48">
          <SelectValue placeholder="Sort" />
        </SelectTrigger>
        <SelectContent>
          {SORT_OPTIONS.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <Button
        type="button"
        variant="outline"
        size="sm"
        onClick={state.toggleAllVisible}
        disabled={state.applying || state.visible.length === 0}
      >
        {state.everyVisibleChosen ? "Clear" : "Select all"}
      </Button>
    </div>
  );
}

function MatchedPane({ state }: { state: TallyMatchState }) {
  if (state.matched.length === 0) return <EmptyText>No unchecked receipts matched a Tally voucher.</EmptyText>;
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <MatchedTools state={state} />
      {state.visible.length === 0 ? (
        <EmptyText>No matched receipts match this filter.</EmptyText>
      ) : (
        <MatchedTable
          visible={state.visible}
          chosen={state.chosen}
          everyVisibleChosen={state.everyVisibleChosen}
          disabled={state.applying}
          onToggle={state.toggle}
          onToggleAll={state.toggleAllVisible}
        />
      )}
    </div>
  );
}

function ResultTabs({ state }: { state: TallyMatchState }) {
  const notFound = state.preview?.notFound ?? [];
  const skipped = state.preview?.skipped ?? [];
  return (
    <Tabs value={state.tab} onValueChange={(tab) => state.setTab(tab as MatchTab)} className="min-h-0 flex-1">
      <TabsList>
        <TabsTrigger value="matched">
          <CheckCircle2Icon aria-hidden /> Matched ({state.matched.length})
        </TabsTrigger>
        <TabsTrigger value="notFound">
          <SearchXIcon aria-hidden /> Not found ({notFound.length})
        </TabsTrigger>
        <TabsTrigger value="skipped">
          <CircleSlashIcon aria-hidden /> Skipped ({skipped.length})
        </TabsTrigger>
      </TabsList>
      <TabsContent value="matched" className="flex min-h-0 flex-col">
        <MatchedPane state={state} />
      </TabsContent>
      <TabsContent value="notFound" className="flex min-h-0 flex-col">
        <ReasonTable rows={notFound} emptyText="Every receipt found a Tally voucher." testId="not-found-table" />
      </TabsContent>
      <TabsContent value="skipped" className="flex min-h-0 flex-col">
        <ReasonTable rows={skipped} emptyText="No receipts were skipped." testId="skipped-table" />
      </TabsContent>
    </Tabs>
  );
}

export function TallyMatchDialog({ open, onOpenChange, year, onApplied }: TallyMatchDialogProps) {
  const state = useTallyMatch({ open, year, onOpenChange, onApplied });
  const warnings = state.preview?.warnings ?? [];
  // Nothing closes the dialog while the confirm runs.
  const guard = (event: Event) => {
    if (state.applying) event.preventDefault();
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next || !state.applying) && onOpenChange(next)}>
      <DialogContent
        className="flex h-[min(96vh,1200px)] w-[98vw] max-w-[min(98vw,1920px)] flex-col sm:max-w-[min(98vw,1920px)]"
        onEscapeKeyDown={guard}
        onPointerDownOutside={guard}
        onInteractOutside={guard}
      >
        <TooltipProvider>
          <DialogHeader>
            <DialogTitle>Check with Tally · Bank Receipts {year}</DialogTitle>
            <DialogDescription>
              Match unchecked receipts to vouchers already in Tally. Review the evidence and field changes, then apply Bank
              entry in VELK only — nothing is written to Tally.
            </DialogDescription>
          </DialogHeader>
          <Tiles state={state} />
          {warnings.length > 0 ? (
            <div
              role="status"
              className="flex items-start gap-2 rounded border border-amber-300 bg-amber-50 p-2 text-xs text-amber-800 dark:bg-amber-950 dark:text-amber-200"
            >
              <AlertTriangleIcon className="mt-0.5 size-3.5 shrink-0" aria-hidden />
              {warnings.join(" · ")}
            </div>
          ) : null}
          {state.loading ? (
            <div className="flex flex-1 items-center justify-center gap-2 text-sm text-muted-foreground">
              <Loader2Icon className="size-4 animate-spin" aria-hidden /> Exporting and matching {year} Tally vouchers…
            </div>
          ) : (
            <ResultTabs state={state} />
          )}
          <DialogFooter className="items-center sm:justify-between">
            <div className="text-sm text-muted-foreground" data-testid="match-footer">
              {state.totals.chosenCount} of {state.matched.length} matched receipts selected · AED{" "}
              {state.totals.chosenTotal.toFixed(2)}
            </div>
            <div className="flex gap-2">
              <Button type="button" variant="outline" disabled={state.applying} onClick={() => onOpenChange(false)}>
                Cancel
              </Button>
              <Button type="button" disabled={!state.canConfirm} onClick={() => void state.confirm()}>
                {state.applying ? <Loader2Icon className="animate-spin" aria-hidden /> : null}
                Confirm ({state.totals.chosenCount})
              </Button>
            </div>
          </DialogFooter>
        </TooltipProvider>
      </DialogContent>
    </Dialog>
  );
}
