"use client";

import { isCancelledError, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { CLIENT_ID } from "@/lib/clientId";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import { logger } from "@/lib/logger";
import { activityListQuery, activityPageQuery, type ActivityList } from "@/lib/queries";
import { LIVE_UPDATE_DELAY_MS, appendPage, entityTypeOfChange, mergeLiveEntries, newEntryIds } from "./activityRules";
import { addUnseenActivity, resetUnseenActivity } from "./unseenActivity";

const NONE: ReadonlySet<string> = new Set();

/**
 * Reads the page of `year` and `filter` at `offset` and lays it into the
 * cached list with `merge`. A read the end of the session cancelled changes
 * nothing; a list no longer cached (the session ended) is not made again.
 */
async function mergePage(
  client: QueryClient,
  year: number,
  filter: string,
  offset: number,
  merge: (list: ActivityList, page: { logs: ActivityList["entries"]; total: number }) => ActivityList,
): Promise<void> {
  let page: Parameters<typeof merge>[1];
  try {
    page = await client.fetchQuery({ ...activityPageQuery(year, filter, offset), staleTime: 0 });
  } catch (failure) {
    if (isCancelledError(failure)) return;
    throw failure;
  }
  const { queryKey } = activityListQuery(year, filter);
  // A merge keeps the time of the list's last read.
  const updatedAt = client.getQueryState(queryKey)?.dataUpdatedAt;
  client.setQueryData(queryKey, (list) => list && merge(list, page), { updatedAt });
}

/** The newest page merged into `list`: the entries not shown yet go first, marked new. */
function withLiveEntries(list: ActivityList, page: { logs: ActivityList["entries"]; total: number }): ActivityList {
  const entries = mergeLiveEntries(list.entries, page.logs);
  const fresh = newEntryIds(entries, list.entries, NONE);
  return { entries, total: page.total, newIds: fresh.length > 0 ? new Set([...list.newIds, ...fresh]) : list.newIds };
}

/**
 * The activity of the working year, newest first, 30 entries a page, through
 * the query cache: read at once and on every change of year or filter, read
 * again at every opening, by the header's "Refresh" and on `ACTIVITY_REFRESH`
 * (the latest read replaces the list); a further page is appended to the
 * list it was asked for; other clients' changes are merged in, one read
 * after a burst has settled, their entries marked new and, while the panel
 * is closed, counted on the bar's badge.
 */
export function useActivityFeed(open: boolean) {
  const client = useQueryClient();
  const { year } = useYear();
  const [filter, setFilter] = useState("");
  const list = useQuery(activityListQuery(year, filter));
  const entries = list.data?.entries ?? [];
  const total = list.data?.total ?? 0;
  const [loadingMore, setLoadingMore] = useState(false);

  const shown = useRef({ year, filter, open });
  useEffect(() => {
    shown.current = { year, filter, open };
  });

  const readAgain = useCallback(
    () => void client.refetchQueries({ queryKey: activityListQuery(year, filter).queryKey, exact: true }),
    [client, year, filter],
  );

  // Opening: nothing is unseen any more, and the list is read afresh.
  const wasOpen = useRef(open);
  useEffect(() => {
    if (open && !wasOpen.current) {
      resetUnseenActivity();
      readAgain();
    }
    wasOpen.current = open;
  }, [open, readAgain]);

  // Changes made by other clients, one read after a burst has settled.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const stop = onWindowEvent(DATA_CHANGED, (change) => {
      if (change?.client_id !== undefined && change.client_id === CLIENT_ID) return;
      const { filter: kind } = shown.current;
      if (kind !== "" && entityTypeOfChange(change?.type) !== kind) return;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        const { year: asked, filter: askedKind } = shown.current;
        let added = 0;
        mergePage(client, asked, askedKind, 0, (current, page) => {
          const merged = withLiveEntries(current, page);
          added = merged.newIds.size - current.newIds.size;
          return merged;
        }).then(
          () => {
            if (added > 0 && !shown.current.open) addUnseenActivity(added);
          },
          (failure: unknown) => logger.error("[ActivityFeed] Failed to fetch live update:", failure),
        );
      }, LIVE_UPDATE_DELAY_MS);
    });
    return () => {
      if (timer) clearTimeout(timer);
      stop();
    };
  }, [client]);

  const loadMore = async () => {
    if (loadingMore) return;
    setLoadingMore(true);
    try {
      await mergePage(client, year, filter, entries.length, (current, page) => ({
        ...current,
        entries: appendPage(current.entries, page.logs),
        total: page.total,
      }));
    } catch (failure) {
      logger.error("[ActivityFeed] Failed to fetch activities:", failure);
    } finally {
      setLoadingMore(false);
    }
  };

  return {
    entries,
    total,
    hasMore: entries.length < total,
    filter,
    setFilter,
    loadingFirst: list.isFetching,
    loadingMore,
    newIds: list.data?.newIds ?? NONE,
    loadMore,
    /** The header's "Refresh": the first page read again, nothing marked new. */
    refresh: readAgain,
  };
}
