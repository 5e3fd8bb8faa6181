"use client";

// The last ledger sync of the accounting package (read through the query
// cache), and a new sync on request.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { toast } from "sonner";
import { formatError, startTallyLedgerSync } from "@/lib/api";
import { TALLY_SYNC_DONE, emitWindowEvent } from "@/lib/events";
import { tallySyncStatusQuery } from "@/lib/queries";

export function useLedgerSync() {
  const client = useQueryClient();
  const status = useQuery(tallySyncStatusQuery()).data ?? null;
  const [syncing, setSyncing] = useState(false);

  const sync = useCallback(async () => {
    setSyncing(true);
    try {
      const answer = await startTallyLedgerSync();
      client.setQueryData(tallySyncStatusQuery().queryKey, answer);
      // The ledger lists are read again through the query cache.
      emitWindowEvent(TALLY_SYNC_DONE);
      if (answer.status === "OK") toast.success(`Synced ${answer.ledgerCount ?? 0} ledgers`);
      else if (answer.error) toast.error(answer.error);
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      setSyncing(false);
    }
  }, [client]);

  return { status, syncing, sync };
}
