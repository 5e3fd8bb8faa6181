"use client";

import { useQuery, type QueryClient } from "@tanstack/react-query";
import { useWs } from "@/components/connection";
import { tableIdOfEntityType } from "@/lib/domainConstants";
import { deletePermissionQuery } from "@/lib/queries";

/**
 * Whether the signed-in user may delete rows of the entity type's table:
 * false without an entity type, while the socket is not connected, and on
 * any failure. Asked again when either changes. An answer the page read
 * before the table was drawn (`readDeletePermission`) is not asked again.
 */
export function useDeletePermission(entityType: string | null | undefined): boolean {
  const connected = useWs().status.connected;
  const tableId = entityType ? tableIdOfEntityType(entityType) : undefined;
  const asking = tableId !== undefined && connected;
  const { data } = useQuery({ ...deletePermissionQuery(tableId ?? ""), enabled: asking, refetchOnMount: false });
  return asking && data === true;
}

/**
 * Reads the delete right of the entity type's table into the cache, where the
 * table finds it when it is first drawn. A records page reads it with its
 * configuration: the right decides the selection column, and a column that
 * came in after the rows were drawn would move every cell to its right under
 * a pointer about to click. Never fails: no answer is no right.
 */
export function readDeletePermission(client: QueryClient, entityType: string): Promise<boolean> {
  const tableId = tableIdOfEntityType(entityType);
  if (tableId === undefined) return Promise.resolve(false);
  return client.fetchQuery(deletePermissionQuery(tableId)).catch(() => false);
}
