"use client";

// The recent documents of a record kind, read through the query cache afresh
// at each opening of the browser. The list of an earlier opening stays until
// the new one arrives, and a failed read keeps it (the read says why). While
// open, a change that takes a shown document off its record (replaced in the
// preview, detached, its record deleted) reads the list again.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef } from "react";
import type { BankEntityType } from "@/lib/domainConstants";
import { DATA_CHANGED, onWindowEvent } from "@/lib/events";
import { recentDocumentsQuery } from "@/lib/queries";
import type { RecentDocument } from "@/lib/types";
import { RECENT_DOCUMENTS_LIMIT, changeDropsShown, withReplacedPath } from "./browserRules";

const NONE: readonly RecentDocument[] = [];

export function useRecentDocuments(open: boolean, entityType: BankEntityType) {
  const client = useQueryClient();
  const { data, isFetching } = useQuery({ ...recentDocumentsQuery(entityType, RECENT_DOCUMENTS_LIMIT), enabled: open });
  const list: readonly RecentDocument[] = data ?? NONE;
  const listRef = useRef(list);
  useEffect(() => {
    listRef.current = list;
  });

  useEffect(() => {
    if (!open) return;
    return onWindowEvent(DATA_CHANGED, (change) => {
      if (changeDropsShown(listRef.current, change, entityType))
        void client.invalidateQueries({ queryKey: recentDocumentsQuery(entityType, RECENT_DOCUMENTS_LIMIT).queryKey });
    });
  }, [open, entityType, client]);

  const replacePath = useCallback(
    (oldPath: string, newPath: string) =>
      client.setQueryData(
        recentDocumentsQuery(entityType, RECENT_DOCUMENTS_LIMIT).queryKey,
        (previous) => previous && [...withReplacedPath(previous, oldPath, newPath)],
      ),
    [client, entityType],
  );

  return { list, loading: open && isFetching, replacePath };
}
