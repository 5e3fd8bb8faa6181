// What the master data page shows: the remembered values linked to each
// ledger, the ledgers matching the search, and the lines about the sync.

import type { FieldMemory, TallySyncStatus } from "@/lib/types";

/** How many matching ledgers a list draws. */
export const LEDGER_ROWS_SHOWN = 100;

/** The active memories with a linked value, by that value, each group in list order. */
export function memoriesByLedger(memories: readonly FieldMemory[]): Map<string, FieldMemory[]> {
  const groups = new Map<string, FieldMemory[]>();
  for (const memory of memories) {
    const key = memory.linkedValue ?? "";
    if (key === "" || !memory.isActive) continue;
    const group = groups.get(key);
    if (group) group.push(memory);
    else groups.set(key, [memory]);
  }
  return groups;
}

/** The form of an open edit of the memory `id`: its text as stored; null when there is none (removed meanwhile, or no id). */
export function editedMemoryForm(memories: readonly FieldMemory[], id: string | null): { text: string } | null {
  const memory = id === null ? undefined : memories.find((entry) => entry.id === id);
  return memory ? { text: memory.value } : null;
}

/** Whether an edit's text changes the stored value: blanks around it do not count, as they are not saved. */
export const isTypedOver = (text: string, stored: string | undefined) => text.trim() !== stored;

/** "123" or "250 (showing 100)", after a list's title. */
export function matchCountText(count: number): string {
  return count > LEDGER_ROWS_SHOWN ? `${count} (showing ${LEDGER_ROWS_SHOWN})` : String(count);
}

/** "12 ledgers synced · last sync <local date and time>", or "… · never synced". */
export function syncLineText(status: TallySyncStatus, formatWhen: (when: Date) => string): string {
  const count = `${status.ledgerCount ?? 0} ledgers synced`;
  const finished = status.finishedAt ? new Date(status.finishedAt) : null;
  return finished && !Number.isNaN(finished.getTime())
    ? `${count} · last sync ${formatWhen(finished)}`
    : `${count} · never synced`;
}
