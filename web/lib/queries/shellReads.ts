// The reads of the window's shell and its administration pages kept in the
// query cache: the bar's inbox of action items, the activity panel's list,
// the reminder rules and their check logs, the application settings, the
// backup's settings, the window's own configuration and a table's page
// configuration and preferences.

import { queryOptions } from "@tanstack/react-query";
import {
  getActionItems,
  getAppConfig,
  getAppSetting,
  getBackupSettings,
  getPageConfig,
  getRecentActivities,
  getReminderConfigs,
  getReminderLogs,
  getTablePreferences,
} from "../api";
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

/** How many check results of a rule its log shows. */
const REMINDER_LOG_LIMIT = 50;

/** The latest check results of the reminder rule `configId`, as its log dialog reads them at each opening. */
export const reminderLogsQuery = (configId: string) =>
  serverQuery("get_reminder_logs", { config_id: configId, limit: REMINDER_LOG_LIMIT }, () =>
    getReminderLogs(configId, REMINDER_LOG_LIMIT),
  );

/** The backup's settings as the server holds them (secrets only as whether one is stored), read at each visit of the page. */
export const backupSettingsQuery = () => serverQuery("get_backup_settings", undefined, () => getBackupSettings());

/** The saved preferences of the table `tableId` (null when never saved), read when the table opens. */
export const tablePreferencesQuery = (tableId: string) =>
  serverQuery("get_table_preferences", { tableId }, () => getTablePreferences(tableId));

/**
 * The window's configuration (`config.json` of the native side), as the
 * settings read it; the native side answers it for anyone, connected or not.
 */
export const appConfigQuery = () =>
  queryOptions({ ...serverQuery("get_app_config", undefined, () => getAppConfig()), networkMode: "always" });

/** One application setting of the server (null when never saved), as the settings page reads it. */
export const appSettingQuery = (key: string) => serverQuery("get_app_setting", { key }, () => getAppSetting(key));

/** The page configuration of the table `tableId` (null when never saved), as its settings dialog reads it at each opening. */
export const pageConfigQuery = (tableId: string) => serverQuery("get_page_config", { tableId }, () => getPageConfig(tableId));

/** The required fields of a record kind: the setting "requiredFields:" and its entity type, JSON text (null when never saved). */
export const requiredFieldsSettingQuery = (entityType: string) => appSettingQuery(`requiredFields:${entityType}`);
