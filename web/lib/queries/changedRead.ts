// A cached read brought up to date by a change that reached this window. A
// read of it still on its way may have been answered by the server before the
// change: its answer, coming after, would put the change back out (a record
// just created gone from its list until the next read). Such a read is called
// off, and the read sent again once the change is in.

import type { QueryClient, QueryKey } from "@tanstack/react-query";

/** Reads `queryKey` again after a change: at once when shown, else at its next use; a read on its way is called off. */
export function readAgainAfterChange(client: QueryClient, queryKey: QueryKey): void {
  const filters = { queryKey, exact: true };
  if (client.getQueryState(queryKey)?.fetchStatus !== "fetching") {
    void client.invalidateQueries(filters);
    return;
  }
  void client.cancelQueries(filters).then(() => client.invalidateQueries(filters));
}

/**
 * Lays `data`, the cached copy with the change merged into it, over the read `queryKey` (keeping the time it was
 * read); a read on its way is read again, as above, its answer being perhaps older than the change.
 */
export function setMergedRead<T>(client: QueryClient, queryKey: QueryKey, data: T): void {
  const updatedAt = client.getQueryState(queryKey)?.dataUpdatedAt;
  client.setQueryData(queryKey, data, { updatedAt });
  if (client.getQueryState(queryKey)?.fetchStatus === "fetching") readAgainAfterChange(client, queryKey);
}
