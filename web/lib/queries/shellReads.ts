// The reads of the window's shell and its administration pages kept in the
// query cache: the bar's inbox of action items, the activity panel's list,
// the reminder rules, the application settings, the window's own
// configuration and a table's page configuration.

import { queryOptions } from "@tanstack/react-query";
import { getActionItems, getAppConfig, getAppSetting, getPageConfig, getRecentActivities, getReminderConfigs } from "../api";
import type { ActionItem, AuditLogEntry } from "../types";
import { serverKey } from "./keys";
import { serverQuery } from "./reads";

/** How many action items the inbox asks for. */
const ACTION_ITEMS_LIMIT = 50;

/** The signed-in user's outstanding action items, read at each asking (opening the inbox, a change of them). */
export const actionItemsQuery = () =>
  queryOptions<ActionItem[]>({
    queryKey: serverKey("get_action_items", { limit: ACTION_ITEMS_LIMIT }),
    queryFn: () => getActionItems(ACTION_ITEMS_LIMIT),
  });

/** Entries of the activity log per page. */
const ACTIVITY_PAGE_SIZE = 30;

/** A page of the activity log: its entries, newest first, and how many there are in all. */
interface ActivityPage {
  logs: AuditLogEntry[];
  total: number;
}

/** The entries of `year` of one kind (`entityType`, "" for every kind) from `offset` on, one page. */
async function readActivityPage(year: number, entityType: string, offset: number): Promise<ActivityPage> {
  const reply = await getRecentActivities({
    year,
    limit: ACTIVITY_PAGE_SIZE,
    offset,
    ...(entityType !== "" ? { entityType } : {}),
  });
  const logs = Array.isArray(reply?.logs) ? reply.logs : [];
  return { logs, total: typeof reply?.total === "number" ? reply.total : logs.length };
}

/**
 * One page of the activity log as a read of its own, kept only while asked
 * for: a further page, or the newest page read to follow other clients'
 * changes. The end of a session cancels it with the rest of the cache.
 */
export const activityPageQuery = (year: number, entityType: string, offset: number) =>
  queryOptions({
    queryKey: serverKey("get_recent_activities", { year, entityType, offset }),
    queryFn: () => readActivityPage(year, entityType, offset),
    gcTime: 0,
  });

/**
 * The activity panel's list: the entries shown, newest first, how many there
 * are, and those marked new since the list was read (merged in from other
 * clients' changes).
 */
export interface ActivityList {
  entries: AuditLogEntry[];
  total: number;
  newIds: ReadonlySet<string>;
}

/**
 * The activity of `year` of one kind ("" for every kind): its first page as
 * read, marking nothing new; further pages and other clients' changes are
 * merged into it where it is cached.
 */
export const activityListQuery = (year: number, entityType: string) =>
  queryOptions<ActivityList>({
    queryKey: serverKey("get_recent_activities", { year, entityType }),
    queryFn: async () => {
      const { logs, total } = await readActivityPage(year, entityType, 0);
      return { entries: logs, total, newIds: new Set() };
    },
  });

/** The reminder rules, as the reminders page lists them. */
export const reminderConfigsQuery = () => serverQuery("get_reminder_configs", undefined, () => getReminderConfigs());

/** The window's configuration (`config.json` of the native side), as the settings read it. */
export const appConfigQuery = () => serverQuery("get_app_config", undefined, () => getAppConfig());

/** One application setting of the server (null when never saved), as the settings page reads it. */
export const appSettingQuery = (key: string) => serverQuery("get_app_setting", { key }, () => getAppSetting(key));

/** The page configuration of the table `tableId` (null when never saved), as its settings dialog reads it at each opening. */
export const pageConfigQuery = (tableId: string) => serverQuery("get_page_config", { tableId }, () => getPageConfig(tableId));
