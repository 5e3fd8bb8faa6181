// The server reads the interface keeps in the query cache, each as the
// options of its query: the key (command and parameters) and the read
// through the command layer, whose reply is checked by its schema there.

import { queryOptions, useQuery } from "@tanstack/react-query";
import {
  getCurrentUser,
  getFieldMemories,
  getFieldMemory,
  getTallySettings,
  getTallySyncStatus,
  getUsers,
  listTallyLedgers,
} from "../api";
import type { Params } from "../api/core";
import type { User } from "../types";
import { serverKey } from "./keys";

/** A read of `command` as a query, read by `read` (a function of the command layer). */
export function serverQuery<T>(command: string, params: Params | undefined, read: () => Promise<T>) {
  return queryOptions({ queryKey: serverKey(command, params), queryFn: read });
}

/**
 * The signed-in user, read once per sign-in: the cache is emptied when the
 * session ends, and the user read again after a reconnection. A reply of
 * nobody signed in is not kept. Read whether or not a user is known on the
 * connection: it is how the session gate finds one.
 */
export const currentUserQuery = () =>
  queryOptions({
    ...serverQuery("get_current_user", undefined, () => getCurrentUser()),
    staleTime: (query) => (query.state.data ? Infinity : 0),
    networkMode: "always",
  });

/** The signed-in user: undefined until read (or when the read failed), null when nobody is signed in. */
export function useCurrentUser(): User | null | undefined {
  return useQuery(currentUserQuery()).data;
}

/**
 * The accounting package's ledgers of a picker's list ("payment" or
 * "receipt"): read once and shared by every picker, read again only when the
 * ledgers changed (a push, a change of the accounting settings, a sync).
 */
export const tallyLedgersQuery = (filter: string) =>
  queryOptions({
    ...serverQuery("list_tally_ledgers", { filter }, () => listTallyLedgers(filter)),
    staleTime: Infinity,
  });

/** Every user account, as the users page lists them. */
export const usersQuery = () => serverQuery("get_users", undefined, () => getUsers());

/** The values remembered for the ledger fields, as the master data page lists them. */
export const fieldMemoriesQuery = () => serverQuery("get_all_field_memories", undefined, () => getFieldMemories());

/** The last ledger sync of the accounting package (null before the first). */
export const tallySyncStatusQuery = () => serverQuery("get_tally_sync_status", undefined, () => getTallySyncStatus());

/** The accounting package's settings (stale at every change of them). */
export const tallySettingsQuery = () => serverQuery("get_tally_settings", undefined, () => getTallySettings());

/**
 * The values used before in a column of a records table, most used first;
 * with a linked column and its value, those used together with that value.
 */
export const fieldMemoryQuery = (tableId: string, columnId: string, linkedColumnId?: string, linkedValue?: string) =>
  serverQuery("get_field_memory", { tableId, columnId, linkedColumnId, linkedValue }, () =>
    linkedColumnId === undefined
      ? getFieldMemory(tableId, columnId)
      : getFieldMemory(tableId, columnId, linkedColumnId, linkedValue),
  );
