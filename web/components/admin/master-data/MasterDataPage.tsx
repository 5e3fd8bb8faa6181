"use client";

// The accounting package's ledger masters with the descriptions and parties
// remembered from the entries, corrected or removed here, and the ledger sync.

import { Loader2Icon, RefreshCwIcon, SearchIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { Button } from "@/components/ui/button";
import { DiscardQuestion, useDiscardQuestion } from "@/components/ui/discardQuestion";
import { Input } from "@/components/ui/input";
import { ReadFailure } from "@/components/ui/ReadFailure";
import { LEDGER_LISTS, LedgerList } from "./LedgerList";
import { memoriesByLedger, syncLineText } from "./masterDataRules";
import { useFieldMemories } from "./useFieldMemories";
import { useLedgerSync } from "./useLedgerSync";

const localDateTime = (when: Date) => when.toLocaleString();

export function MasterDataPage() {
  const memories = useFieldMemories();
  const sync = useLedgerSync();
  const [search, setSearch] = useState("");
  const groups = useMemo(() => memoriesByLedger(memories.memories), [memories.memories]);
  // Leaving the page with typed text in an edit asks first.
  const question = useDiscardQuestion(memories.changed, memories.actions.cancelEdit);

  return (
    <div className="flex flex-col gap-4 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Master Data</h1>
          <p className="text-sm text-muted-foreground">
            Ledger masters synced from Tally, with the descriptions and parties learned from your entries. Search and correct
            the linked values here, or run a new sync.
          </p>
        </div>
        <Button type="button" onClick={() => void sync.sync()} disabled={sync.syncing}>
          {sync.syncing ? <Loader2Icon className="animate-spin" /> : <RefreshCwIcon />}
          Sync ledgers
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <div className="relative w-full max-w-sm">
          <SearchIcon className="absolute top-1/2 left-2.5 size-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
          <Input
            className="pl-8"
            placeholder="Search ledgers..."
            aria-label="Search ledgers"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </div>
        {sync.status && (
          <span className="text-sm text-muted-foreground" data-testid="sync-line">
            {syncLineText(sync.status, localDateTime)}
          </span>
        )}
      </div>
      {memories.failure !== null && (
        <ReadFailure
          what="The descriptions and parties remembered under the ledgers"
          failure={memories.failure}
          onRetry={memories.retry}
        />
      )}
      <div className="flex flex-col gap-4 lg:flex-row">
        {LEDGER_LISTS.map((kind) => (
          <LedgerList key={kind.filter} kind={kind} search={search} groups={groups} memories={memories} />
        ))}
      </div>
      <DiscardQuestion
        open={question.askDiscard}
        onOpenChange={question.setAskDiscard}
        onDiscard={question.discard}
        description="The value you are editing is not saved."
      />
    </div>
  );
}
