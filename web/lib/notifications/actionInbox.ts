// The action items of the notifications inbox, read through the query cache
// (`actionItemsQuery`): they are the signed-in user's, gone with the cache at
// the end of the session.
//
// Refreshes asked for while a read runs are folded into one more read after
// it. Dismissing takes items out of the cached list at once and tells the
// server; a failed dismissal reads the list again.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { logger } from "@/lib/logger";
import { actionItemsQuery, readAgainFolded } from "@/lib/queries";
import type { ActionItem } from "@/lib/types";
import { clearActionItems } from "./commands";
import { msUntilDailyRefresh } from "./rules";

/**
 * Reads the items again. Asked while a read runs, one more read follows that
 * one, however often it is asked meanwhile; none follows a read the end of
 * the session cancelled. A failure keeps the items shown (the cache logs it).
 */
export function refreshActionItems(client: QueryClient): Promise<void> {
  return readAgainFolded(client, actionItemsQuery());
}

/** Takes the items out of the list at once and tells the server; on a failure the list is read again. */
async function dismissActionItems(client: QueryClient, ids: readonly string[], failureText: string): Promise<void> {
  if (ids.length === 0) return;
  const gone = new Set(ids);
  client.setQueryData(actionItemsQuery().queryKey, (items) => items?.filter((item) => !gone.has(item.id)));
  try {
    await clearActionItems([...ids]);
  } catch (failure) {
    logger.warn(failureText, failure);
    await refreshActionItems(client);
  }
}

/** Reads the items again each day at 00:00:05 local time while mounted. */
export function useDailyInboxRefresh(): void {
  const client = useQueryClient();
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const schedule = () => {
      timer = setTimeout(() => {
        void refreshActionItems(client);
        schedule();
      }, msUntilDailyRefresh(new Date()));
    };
    schedule();
    return () => clearTimeout(timer);
  }, [client]);
}

export interface ActionInboxView {
  items: readonly ActionItem[];
  count: number;
  loading: boolean;
  refresh: () => Promise<void>;
  dismiss: (id: string) => Promise<void>;
  dismissAll: () => Promise<void>;
}

const NO_ITEMS: readonly ActionItem[] = [];

/** The signed-in user's action items, read when first shown, and what can be done with them. */
export function useActionInbox(): ActionInboxView {
  const client = useQueryClient();
  const { data: items = NO_ITEMS, isFetching } = useQuery(actionItemsQuery());
  return {
    items,
    count: items.length,
    loading: isFetching,
    refresh: () => refreshActionItems(client),
    dismiss: (id) => dismissActionItems(client, [id], "[ActionInbox] Dismiss failed:"),
    dismissAll: () =>
      dismissActionItems(
        client,
        items.map((item) => item.id),
        "[ActionInbox] Clear-all failed:",
      ),
  };
}
