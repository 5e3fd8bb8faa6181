"use client";

import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { formatError, getAuditLogs } from "@/lib/api";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import { logger } from "@/lib/logger";
import type { AuditLogEntry } from "@/lib/types";
import { isChangeOfRecord } from "./historyRules";

/**
 * A record's history loaded afresh while `open` (no cache): at opening, on a
 * live change of the record and on `reload`. Only the latest request's reply
 * is shown; a failure keeps the entries shown and says why in a toast.
 */
export function useRecordHistory(entityType: string, entityId: string, open: boolean) {
  const [entries, setEntries] = useState<AuditLogEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);

  const reload = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const loaded = await getAuditLogs(entityType, entityId);
      if (request === latest.current) setEntries(Array.isArray(loaded) ? loaded : []);
    } catch (failure) {
      logger.error("Failed to fetch history", failure);
      if (request === latest.current) toast.error(formatError(failure));
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [entityType, entityId]);

  useEffect(() => {
    if (!open) return;
    // The first load starts with the opening; its state changes land after the await.
    const first = setTimeout(() => void reload(), 0);
    const stop = onWindowEvent(DATA_CHANGED, (change) => {
      if (isChangeOfRecord(change, entityType, entityId)) void reload();
    });
    return () => {
      clearTimeout(first);
      stop();
    };
  }, [open, entityType, entityId, reload]);

  return { entries, loading, reload };
}
