// The server commands of notifications and the inbox. The command layer is
// loaded on demand, so that the root layout's first paint does not carry it.

import type { PendingNotification } from "@/lib/types";

let loading: Promise<typeof import("@/lib/api")> | null = null;
const commandLayer = () => (loading ??= import("@/lib/api"));

export const fetchPendingNotifications = async (limit: number): Promise<PendingNotification[]> =>
  (await commandLayer()).getPendingNotifications(limit);
export const markNotificationsRead = async (ids: string[]): Promise<unknown> =>
  (await commandLayer()).markNotificationsRead(ids);
export const clearActionItems = async (ids: string[]): Promise<unknown> => (await commandLayer()).clearActionItems(ids);
