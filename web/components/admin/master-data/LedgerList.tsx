"use client";

// One of the two ledger lists (payment or receipt ledgers): the ledgers
// matching the search, each with the values remembered under its name.

import { Loader2Icon } from "lucide-react";
import { memo, useMemo } from "react";
import { matchLedgers, useTallyLedgers } from "@/components/records";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { formatAmount } from "@/lib/formatUtils";
import type { FieldMemory, TallyLedger } from "@/lib/types";
import { LEDGER_ROWS_SHOWN, matchCountText } from "./masterDataRules";
import { MemoryChip } from "./MemoryChip";
import { type FieldMemories, type MemoryActions, type MemoryEdit, savingKey } from "./useFieldMemories";

export interface LedgerListKind {
  filter: string;
  title: string;
  memoryWord: string;
}

export const LEDGER_LISTS: readonly LedgerListKind[] = [
  { filter: "payment", title: "Bank Payments", memoryWord: "description" },
  { filter: "receipt", title: "Bank Receipts", memoryWord: "party" },
];

interface LedgerRowProps {
  ledger: TallyLedger;
  /** The values remembered under the ledger; null while they could not be read. */
  linked: readonly FieldMemory[] | null;
  list: string;
  memoryWord: string;
  /** The page's open edit when it is one of this row's memories, else null. */
  edit: MemoryEdit | null;
  saving: ReadonlySet<string>;
  actions: MemoryActions;
}

/** Drawn again only when its ledger, its memories, their edit or the saving marks change. */
const LedgerRow = memo(function LedgerRow({ ledger, linked, list, memoryWord, edit, saving, actions }: LedgerRowProps) {
  return (
    <li className="flex flex-col gap-2 border-b py-3 last:border-b-0" data-ledger-name={ledger.name}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="truncate font-medium" title={ledger.name}>
            {ledger.name}
          </p>
          <p className="text-xs text-muted-foreground">{ledger.parentGroup}</p>
        </div>
        <span className="shrink-0 text-sm tabular-nums">
          {typeof ledger.closingBalance === "number" ? formatAmount(ledger.closingBalance) : "—"}
        </span>
      </div>
      {linked === null ? null : linked.length === 0 ? (
        <p className="text-xs text-muted-foreground">No {memoryWord} yet</p>
      ) : (
        <div className="flex flex-wrap gap-1.5">
          {linked.map((memory) => (
            <MemoryChip
              key={memory.id}
              memory={memory}
              list={list}
              edit={edit?.id === memory.id ? edit : null}
              saving={saving.has(savingKey(memory.id))}
              actions={actions}
            />
          ))}
        </div>
      )}
    </li>
  );
});

interface LedgerListProps {
  kind: LedgerListKind;
  search: string;
  groups: ReadonlyMap<string, FieldMemory[]>;
  memories: FieldMemories;
}

const NO_MEMORIES: FieldMemory[] = [];

export function LedgerList({ kind, search, groups, memories }: LedgerListProps) {
  const { ledgers, loading } = useTallyLedgers(kind.filter);
  const matches = useMemo(() => matchLedgers(ledgers, search), [ledgers, search]);
  const busy = loading || memories.loading;

  let body;
  if (busy) {
    body = (
      <p className="flex items-center gap-2 py-6 text-sm text-muted-foreground">
        <Loader2Icon className="size-4 animate-spin" /> Loading ledgers…
      </p>
    );
  } else if (matches.length === 0) {
    body = (
      <p className="py-6 text-sm text-muted-foreground">
        {ledgers.length === 0 ? "No ledgers synced yet — run Sync ledgers" : "No ledgers match your search"}
      </p>
    );
  } else {
    body = (
      <ul>
        {matches.slice(0, LEDGER_ROWS_SHOWN).map((ledger) => {
          const linked = memories.read ? (groups.get(ledger.name) ?? NO_MEMORIES) : null;
          const { edit } = memories;
          return (
            <LedgerRow
              key={ledger.id}
              ledger={ledger}
              linked={linked}
              list={kind.filter}
              memoryWord={kind.memoryWord}
              edit={edit && edit.list === kind.filter && linked?.some((memory) => memory.id === edit.id) ? edit : null}
              saving={memories.saving}
              actions={memories.actions}
            />
          );
        })}
      </ul>
    );
  }

  return (
    <Card className="min-w-0 flex-1 gap-3" data-ledger-list={kind.filter}>
      <CardHeader>
        <CardTitle>
          {kind.title} <span className="font-normal text-muted-foreground">{matchCountText(matches.length)}</span>
        </CardTitle>
      </CardHeader>
      <CardContent>{body}</CardContent>
    </Card>
  );
}
