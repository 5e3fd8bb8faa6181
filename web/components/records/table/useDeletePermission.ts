"use client";

import { useQuery } from "@tanstack/react-query";
import { useWs } from "@/components/connection";
import { tableIdOfEntityType } from "@/lib/domainConstants";
import { deletePermissionQuery } from "@/lib/queries";

/**
 * Whether the signed-in user may delete rows of the entity type's table:
 * false without an entity type, while the socket is not connected, and on
 * any failure. Asked again when either changes.
 */
export function useDeletePermission(entityType: string | null | undefined): boolean {
  const connected = useWs().status.connected;
  const tableId = entityType ? tableIdOfEntityType(entityType) : undefined;
  const asking = tableId !== undefined && connected;
  const { data } = useQuery({ ...deletePermissionQuery(tableId ?? ""), enabled: asking });
  return asking && data === true;
}
