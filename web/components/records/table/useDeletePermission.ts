"use client";

import { useEffect, useState } from "react";
import { useWs } from "@/components/connection";
import { canUserDeleteRecord, logger } from "@/lib/api";
import { tableIdOfEntityType } from "@/lib/domainConstants";

/**
 * Whether the signed-in user may delete rows of the entity type's table:
 * false without an entity type, while the socket is not connected, and on
 * any failure. Asked again when either changes; a late answer is dropped.
 */
export function useDeletePermission(entityType: string | null | undefined): boolean {
  const connected = useWs().status.connected;
  const tableId = entityType ? tableIdOfEntityType(entityType) : undefined;
  const [allowed, setAllowed] = useState(false);
  // Another table or a change of connection drops the answer in the same
  // render, so no render gives the previous table's answer.
  const [askedFor, setAskedFor] = useState({ tableId, connected });
  if (askedFor.tableId !== tableId || askedFor.connected !== connected) {
    setAskedFor({ tableId, connected });
    setAllowed(false);
  }

  useEffect(() => {
    if (!tableId || !connected) return;
    let current = true;
    canUserDeleteRecord(tableId).then(
      (answer) => {
        if (current) setAllowed(answer === true);
      },
      (failure: unknown) => {
        if (!current) return;
        logger.debug(`[useDeletePermission] Could not resolve delete rights for ${tableId}:`, failure);
        setAllowed(false);
      },
    );
    return () => {
      current = false;
    };
  }, [tableId, connected]);

  return allowed;
}
