"use client";

// Creating ledger entries from the statement lines of one side that have
// none yet: the server's proposal in three views (to add, kept out, already
// matched), moves between the first two, party and reference per line, a
// filter, a selection and one add for the selected lines.

import { Loader2Icon } from "lucide-react";
import { EntryPreviewDialog } from "@/components/entry-preview";
import { Button } from "@/components/ui/button";
import { DiscardQuestion, useDiscardQuestion } from "@/components/ui/discardQuestion";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { formatAmount } from "@/lib/formatUtils";
import { CandidateTable, SkippedTable } from "./AutoAddTables";
import { dialogTitle, matchTypeLabel, skippedStatement, type AutoAddView } from "./autoAddRules";
import { useAutoAdd, type AutoAddOptions, type AutoAddState, type MatchedEntryState } from "./useAutoAdd";

export type AutoAddDialogProps = AutoAddOptions;

const DESCRIPTION =
  "Create ledger entries from statement lines. Lines whose cheque number (or date and amount) already exists are skipped — match statement lines to entries explicitly in Bank Reconciliation.";

const aed = (amount: number) => `AED ${formatAmount(amount)}`;

function Figure({ title, value, note }: { title: string; value: number; note: string }) {
  return (
    <div className="rounded-md border p-3" data-testid={`figure-${title}`}>
      <div className="text-xs text-muted-foreground">{title}</div>
      <div className="text-xl font-semibold tabular-nums">{value}</div>
      <div className="text-xs text-muted-foreground">{note}</div>
    </div>
  );
}

function Figures({ state }: { state: AutoAddState }) {
  return (
    <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
      <Figure title="Ready to add" value={state.addView.length} note={`${aed(state.addSum)} available`} />
      <Figure title="Selected" value={state.selectedCount} note={aed(state.selectedSum)} />
      <Figure title="Ignored" value={state.ignoredView.length} note="Kept out of this batch" />
      <Figure title="Already matched" value={state.preview?.skipped.length ?? 0} note="Matched in Bank Reconciliation" />
    </div>
  );
}

function ViewTabs({ state, receipts }: { state: AutoAddState; receipts: boolean }) {
  const table = (view: "add" | "ignored") => (
    <CandidateTable
      view={view}
      lines={view === "add" ? state.shownAdd : state.shownIgnored}
      receipts={receipts}
      selected={state.selected}
      allShownSelected={state.allShownSelected}
      edits={state.edits}
      disabled={state.adding}
      onEdit={state.edit}
      onToggle={state.toggle}
      onToggleAll={state.toggleAllShown}
      onMove={view === "add" ? state.ignore : state.unignore}
    />
  );
  return (
    <Tabs
      value={state.view}
      onValueChange={(view) => state.setView(view as AutoAddView)}
      className="flex min-h-0 flex-1 flex-col"
    >
      <div className="flex flex-wrap items-center gap-2">
        <TabsList>
          <TabsTrigger value="add">Add ({state.addView.length})</TabsTrigger>
          <TabsTrigger value="ignored">Ignored ({state.ignoredView.length})</TabsTrigger>
          <TabsTrigger value="matched">Already matched ({state.preview?.skipped.length ?? 0})</TabsTrigger>
        </TabsList>
        <Input
          aria-label="Filter lines"
          className="h-8 max-w-md"
          placeholder="Filter by description, cheque, party or reference…"
          value={state.filter}
          onChange={(event) => state.setFilter(event.target.value)}
        />
        {state.view === "add" && (
          <Button
            type="button"
            variant="outline"
            size="sm"
            disabled={state.adding || state.shownAdd.length === 0}
            onClick={state.toggleAllShown}
          >
            {state.allShownSelected ? "Clear" : "Select all"}
          </Button>
        )}
      </div>
      <TabsContent value="add" className="flex min-h-0 flex-col">
        {table("add")}
      </TabsContent>
      <TabsContent value="ignored" className="flex min-h-0 flex-col">
        {table("ignored")}
      </TabsContent>
      <TabsContent value="matched" className="flex min-h-0 flex-col">
        <SkippedTable lines={state.shownSkipped} onOpenEntry={state.matchedEntry.show} />
      </TabsContent>
    </Tabs>
  );
}

function MatchedEntryPreview({ entry }: { entry: MatchedEntryState }) {
  const line = entry.line;
  return (
    <EntryPreviewDialog
      open={line !== null}
      onOpenChange={(open) => !open && entry.close()}
      record={entry.entry}
      statement={line ? skippedStatement(line) : null}
      meta={line ? [{ label: "Match", value: matchTypeLabel(line.linkMatchType) }] : []}
      entityType={line?.linkEntityType ?? undefined}
      entityId={line?.linkEntityId ?? undefined}
      description="Matched in bank reconciliation"
      loading={entry.loading}
    />
  );
}

export function AutoAddDialog(props: AutoAddDialogProps) {
  const { open, onOpenChange, entityType } = props;
  const state = useAutoAdd(props);
  const { askDiscard, setAskDiscard, discard } = useDiscardQuestion(open && state.typed, () => onOpenChange(false));
  // Nothing closes the dialog while the add runs.
  const guard = (event: Event) => {
    if (state.adding) event.preventDefault();
  };
  // Escape, a click outside or the close button ask before typed parties and references are dropped; "Cancel" is that answer already.
  const closeOrAsk = (next: boolean) => {
    if (next || state.adding) return;
    if (state.typed) setAskDiscard(true);
    else onOpenChange(false);
  };
  return (
    <>
      <Dialog open={open} onOpenChange={closeOrAsk}>
        <DialogContent
          className="flex h-[min(96vh,1200px)] w-[98vw] max-w-[min(98vw,1920px)] flex-col sm:max-w-[min(98vw,1920px)]"
          onEscapeKeyDown={guard}
          onPointerDownOutside={guard}
          onInteractOutside={guard}
        >
          <DialogHeader>
            <DialogTitle>{dialogTitle(entityType)}</DialogTitle>
            <DialogDescription>{DESCRIPTION}</DialogDescription>
          </DialogHeader>
          <Figures state={state} />
          {state.loading ? (
            <div className="flex flex-1 items-center justify-center gap-2 text-sm text-muted-foreground">
              <Loader2Icon className="size-4 animate-spin" aria-hidden /> Loading statement lines…
            </div>
          ) : (
            <ViewTabs state={state} receipts={entityType === "BANK_RECEIPT"} />
          )}
          <DialogFooter className="items-center sm:justify-between">
            <div className="text-sm text-muted-foreground" data-testid="auto-add-footer">
              {state.selectedCount} of {state.addView.length} lines selected · {aed(state.selectedSum)}
            </div>
            <div className="flex gap-2">
              <Button type="button" variant="outline" disabled={state.adding} onClick={() => onOpenChange(false)}>
                Cancel
              </Button>
              <Button type="button" disabled={!state.canAdd} onClick={() => void state.add()}>
                {state.adding ? <Loader2Icon className="animate-spin" aria-hidden /> : null}
                Add selected ({state.selectedCount})
              </Button>
            </div>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <MatchedEntryPreview entry={state.matchedEntry} />
      <DiscardQuestion
        open={askDiscard}
        onOpenChange={setAskDiscard}
        onDiscard={discard}
        description="The parties and references you typed are not added."
      />
    </>
  );
}
