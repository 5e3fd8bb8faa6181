"use client";

// The last ledger sync of the accounting package, and a new sync on request.

import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import { formatError, getTallySyncStatus, logger, startTallyLedgerSync } from "@/lib/api";
import { TALLY_SYNC_DONE, emitWindowEvent } from "@/lib/events";
import type { TallySyncStatus } from "@/lib/types";

export function useLedgerSync() {
  const [status, setStatus] = useState<TallySyncStatus | null>(null);
  const [syncing, setSyncing] = useState(false);

  useEffect(() => {
    let live = true;
    getTallySyncStatus().then(
      (answer) => {
        if (live) setStatus(answer);
      },
      (failure: unknown) => logger.error("Failed to load Tally sync status:", failure),
    );
    return () => {
      live = false;
    };
  }, []);

  const sync = useCallback(async () => {
    setSyncing(true);
    try {
      const answer = await startTallyLedgerSync();
      setStatus(answer);
      // The ledger lists reload through the shared cache.
      emitWindowEvent(TALLY_SYNC_DONE);
      if (answer.status === "OK") toast.success(`Synced ${answer.ledgerCount ?? 0} ledgers`);
      else if (answer.error) toast.error(answer.error);
    } catch (failure) {
      toast.error(formatError(failure));
    } finally {
      setSyncing(false);
    }
  }, []);

  return { status, syncing, sync };
}
