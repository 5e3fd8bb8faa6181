"use client";

import { useCallback, useEffect, useRef, useState } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { getRecentActivities } from "@/lib/api";
import { CLIENT_ID } from "@/lib/clientId";
import { ACTIVITY_REFRESH, DATA_CHANGED, onWindowEvent } from "@/lib/events";
import { logger } from "@/lib/logger";
import { onSessionEnded, sessionEpoch } from "@/lib/session";
import type { AuditLogEntry } from "@/lib/types";
import {
  ACTIVITY_PAGE_SIZE,
  LIVE_UPDATE_DELAY_MS,
  appendPage,
  entityTypeOfChange,
  mergeLiveEntries,
  newEntryIds,
} from "./activityRules";
import { addUnseenActivity, resetUnseenActivity } from "./unseenActivity";

const NONE: ReadonlySet<string> = new Set();

interface Query {
  year: number;
  filter: string;
}

const sameQuery = (a: Query, b: Query) => a.year === b.year && a.filter === b.filter;

async function fetchActivities(query: Query, offset: number) {
  const reply = await getRecentActivities({
    year: query.year,
    limit: ACTIVITY_PAGE_SIZE,
    offset,
    ...(query.filter !== "" ? { entityType: query.filter } : {}),
  });
  const logs = Array.isArray(reply?.logs) ? reply.logs : [];
  const total = typeof reply?.total === "number" ? reply.total : logs.length;
  return { logs, total };
}

/**
 * The activity of the working year, newest first, 30 entries a page: loaded
 * at once and on every change of year or filter, reloaded at every opening
 * and on `ACTIVITY_REFRESH`, merged with the changes other clients make.
 * Only the latest first-page request replaces the list, and a further page
 * asked for before the year or filter changed is dropped.
 */
export function useActivityFeed(open: boolean) {
  const { year } = useYear();
  const [filter, setFilter] = useState("");
  const [entries, setEntries] = useState<AuditLogEntry[]>([]);
  const [total, setTotal] = useState(0);
  const [loadingFirst, setLoadingFirst] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [newIds, setNewIds] = useState<ReadonlySet<string>>(NONE);

  const list = useRef<AuditLogEntry[]>([]);
  const seen = useRef(new Set<string>());
  const requestNumber = useRef(0);
  const query = useRef<Query>({ year, filter });
  const isOpen = useRef(open);
  const moreRunning = useRef(false);

  const showList = useCallback((next: AuditLogEntry[], nextTotal: number) => {
    list.current = next;
    setEntries(next);
    setTotal(nextTotal);
  }, []);

  /** Reads the first page again and replaces the list with it, unless a later request started. */
  const loadFirstPage = useCallback(
    async (failureText: string, showLoading: boolean) => {
      const request = ++requestNumber.current;
      const asked = query.current;
      if (showLoading) setLoadingFirst(true);
      try {
        const { logs, total: count } = await fetchActivities(asked, 0);
        if (request !== requestNumber.current) return;
        showList(logs, count);
        for (const entry of logs) seen.current.add(entry.id);
      } catch (failure) {
        logger.error(failureText, failure);
      } finally {
        if (request === requestNumber.current) setLoadingFirst(false);
      }
    },
    [showList],
  );

  const loadMore = useCallback(async () => {
    if (moreRunning.current) return;
    moreRunning.current = true;
    const asked = query.current;
    const session = sessionEpoch();
    setLoadingMore(true);
    try {
      const { logs, total: count } = await fetchActivities(asked, list.current.length);
      // A page of another year, filter or session is not this list's.
      if (sameQuery(asked, query.current) && session === sessionEpoch()) showList(appendPage(list.current, logs), count);
    } catch (failure) {
      logger.error("[ActivityFeed] Failed to fetch activities:", failure);
    } finally {
      moreRunning.current = false;
      setLoadingMore(false);
    }
  }, [showList]);

  const liveUpdate = useCallback(async () => {
    const asked = query.current;
    const session = sessionEpoch();
    try {
      const { logs, total: count } = await fetchActivities(asked, 0);
      if (!sameQuery(asked, query.current) || session !== sessionEpoch()) return;
      const previous = list.current;
      const merged = mergeLiveEntries(previous, logs);
      const fresh = newEntryIds(merged, previous, seen.current);
      for (const entry of merged) seen.current.add(entry.id);
      if (fresh.length > 0) setNewIds((marked) => new Set([...marked, ...fresh]));
      showList(merged, count);
      if (fresh.length > 0 && !isOpen.current) addUnseenActivity(fresh.length);
    } catch (failure) {
      logger.error("[ActivityFeed] Failed to fetch live update:", failure);
    }
  }, [showList]);

  // The year or the filter: a new list.
  useEffect(() => {
    query.current = { year, filter };
    const start = setTimeout(() => {
      setNewIds(NONE);
      void loadFirstPage("[ActivityFeed] Failed to fetch activities:", true);
    }, 0);
    return () => clearTimeout(start);
  }, [year, filter, loadFirstPage]);

  // Opening: nothing is unseen any more, and the list is read afresh.
  useEffect(() => {
    const wasOpen = isOpen.current;
    isOpen.current = open;
    if (!open || wasOpen) return;
    const start = setTimeout(() => {
      resetUnseenActivity();
      seen.current.clear();
      setNewIds(NONE);
      void loadFirstPage("[ActivityFeed] Failed to fetch activities:", true);
    }, 0);
    return () => clearTimeout(start);
  }, [open, loadFirstPage]);

  // The end of the session: the list, what was seen and marked, and any read under way are the last user's.
  useEffect(
    () =>
      onSessionEnded(() => {
        requestNumber.current++;
        seen.current.clear();
        showList([], 0);
        setNewIds(NONE);
        setLoadingFirst(false);
      }),
    [showList],
  );

  // Changes made by other clients, one read after a burst has settled.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const stopChanges = onWindowEvent(DATA_CHANGED, (change) => {
      if (change?.client_id !== undefined && change.client_id === CLIENT_ID) return;
      const { filter: shown } = query.current;
      if (shown !== "" && entityTypeOfChange(change?.type) !== shown) return;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        void liveUpdate();
      }, LIVE_UPDATE_DELAY_MS);
    });
    const stopRefresh = onWindowEvent(ACTIVITY_REFRESH, () => void loadFirstPage("[ActivityFeed] Refresh failed:", false));
    return () => {
      if (timer) clearTimeout(timer);
      stopChanges();
      stopRefresh();
    };
  }, [liveUpdate, loadFirstPage]);

  /** The header's "Refresh": forget what was seen and marked, read the first page again. */
  const refresh = useCallback(() => {
    seen.current.clear();
    setNewIds(NONE);
    void loadFirstPage("[ActivityFeed] Failed to fetch activities:", true);
  }, [loadFirstPage]);

  return {
    entries,
    total,
    hasMore: entries.length < total,
    filter,
    setFilter,
    loadingFirst,
    loadingMore,
    newIds,
    loadMore,
    refresh,
  };
}
