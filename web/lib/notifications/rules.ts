// The rules of notifications and action items: who may see what, how missed
// notifications are summarised, where an action item leads, and the texts and
// times of the inbox.

import type { ActionItem, User } from "@/lib/types";

const TABLE_OF_RECORD_TYPE: Readonly<Record<string, string>> = {
  BankPayment: "bank-payments",
  BankReceipt: "bank-receipts",
  BankDailyDeposit: "bank-daily-deposits",
};

/** The table id of a record type (BankPayment → bank-payments); any other text unchanged. */
export function tableIdOfRecordType(table: string): string {
  return Object.hasOwn(TABLE_OF_RECORD_TYPE, table) ? TABLE_OF_RECORD_TYPE[table] : table;
}

/** Administrators see every table; a user only the tables of their permissions. */
export function canUserSeeTable(user: User | null | undefined, table: string): boolean {
  if (!user) return false;
  if (user.role === "ADMIN") return true;
  const tableId = tableIdOfRecordType(table);
  return (user.permissions ?? []).some((permission) => permission.tableId === tableId);
}

export interface TitledText {
  title: string;
  body: string;
}

/** One notification as it is; several as one: "<n> items need action" with the first two bodies. */
export function summarizeNotifications(notifications: readonly TitledText[]): TitledText | null {
  const count = notifications.length;
  if (count === 0) return null;
  if (count === 1) return notifications[0];
  const bodies = notifications
    .slice(0, 2)
    .map((n) => n.body)
    .join(" · ");
  const rest = count > 2 ? `· and ${count - 2} more — open the notifications panel` : "— open the notifications panel";
  return { title: `${count} items need action`, body: `${bodies} ${rest}` };
}

/** The payload of an item as an object; empty, unreadable or non-object text counts as {}. */
export function actionItemPayload(item: Pick<ActionItem, "payload">): Record<string, unknown> {
  const text = item.payload;
  if (typeof text !== "string" || text.trim() === "") return {};
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

const nonEmptyText = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** The routes of the records pages an item may open. */
export const RECORDS_PAGE_ROUTES: readonly string[] = ["/bank-payments", "/bank-receipts", "/bank-daily-deposits"];

/** "/" and the table id of the payload's `table`, else its `tableId`; null without either. */
export function getActionItemRoute(item: Pick<ActionItem, "payload">): string | null {
  const payload = actionItemPayload(item);
  const table = nonEmptyText(payload.table) ?? nonEmptyText(payload.tableId);
  return table === null ? null : `/${tableIdOfRecordType(table)}`;
}

export function getActionItemRecordId(item: Pick<ActionItem, "payload">): string | null {
  return nonEmptyText(actionItemPayload(item).recordId);
}

/**
 * Where "Open" leads: only a known records page, and only with a record to
 * show there. Any other table (an address, "//host", an unknown name) is not
 * navigated to.
 */
export function actionItemTarget(item: Pick<ActionItem, "payload">): { route: string; recordId: string } | null {
  const route = getActionItemRoute(item);
  const recordId = getActionItemRecordId(item);
  if (route === null || recordId === null || !RECORDS_PAGE_ROUTES.includes(route)) return null;
  return { route, recordId };
}

export function actionItemKindLabel(item: Pick<ActionItem, "kind">): string {
  if (item.kind === "PAYMENT_ACTION_NEEDED") return "Action needed";
  if (item.kind === "REMINDER_TRIGGERED") return "Reminder";
  return "Notification";
}

/** The inbox button's tooltip. */
export function inboxButtonTitle(count: number): string {
  if (count <= 0) return "Notifications";
  return `${count} ${count === 1 ? "item" : "items"} need action`;
}

/** The badge on the inbox button; none at 0. */
export function inboxBadgeText(count: number): string | null {
  if (count <= 0) return null;
  return count > 99 ? "99+" : String(count);
}

/** The line under the panel's heading. */
export function inboxSummaryText(count: number): string {
  if (count <= 0) return "Nothing needs action today";
  return `${count} ${count === 1 ? "entry" : "entries"} need action today`;
}

/** Milliseconds from `now` to 00:00:05 local time of the next day, never less than a second. */
export function msUntilDailyRefresh(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 5, 0);
  return Math.max(1000, next.getTime() - now.getTime());
}

/** HH:mm of a time stamp in local time; empty when it does not read as a time. */
export function timeOfDay(stamp: string | null | undefined): string {
  if (!stamp) return "";
  const date = new Date(stamp);
  if (Number.isNaN(date.getTime())) return "";
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
