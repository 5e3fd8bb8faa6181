// What the server's notification events become: operating-system
// notifications (some also toasts), each shown once per page load by its key,
// and the catch-up summary of the notifications missed while away. What it
// keeps is the signed-in user's and is reset when the session ends.

import { logger } from "@/lib/logger";
import type { PendingNotification, User } from "@/lib/types";
import { canUserSeeTable, summarizeNotifications, type TitledText } from "./rules";

export const PENDING_NOTIFICATIONS_LIMIT = 50;
export const PAYMENT_ACTION_TITLE = "Payment Action Needed";
export const REMINDER_TITLE = "Reminder";
export const REMINDER_BODY = "A reminder condition has been triggered";

export interface NotifierDeps {
  sendOs(title: string, body: string): Promise<void>;
  /** A warning toast: `text` with `description` under it. */
  toast(text: string, description: string): void;
  refreshInbox(): void;
  getPending(limit: number): Promise<PendingNotification[]>;
  markRead(ids: string[]): Promise<unknown>;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const record = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

export class Notifier {
  /** The keys shown in this session. */
  private readonly seen = new Set<string>();
  /** The signed-in user, or null until known. */
  user: User | null = null;

  constructor(private readonly deps: NotifierDeps) {}

  /**
   * Forgets the user and the keys shown to them, at the end of their session:
   * the next user's alerts are filtered for that user, and the notifications
   * the earlier user was shown are still caught up for the next one.
   */
  reset(): void {
    this.user = null;
    this.seen.clear();
  }

  /** The user whose rights the alerts are filtered by from now on (null: none known, every alert shown). */
  follow(user: User | null): void {
    this.user = user;
  }

  /** Shows the notification unless its non-empty key was shown already; true when shown. */
  notifyOnce(title: string, body: string, key: string, withToast: boolean): boolean {
    if (key !== "" && this.seen.has(key)) return false;
    if (key !== "") this.seen.add(key);
    void this.deps.sendOs(title, body);
    if (withToast) this.deps.toast(body, title);
    return true;
  }

  /** `NOTIFICATION` {title, body, dedupKey}: shown with a toast; the inbox is refreshed either way. */
  onNotification(payload: unknown): void {
    const data = record(payload);
    const title = text(data.title);
    if (title === "") return;
    this.notifyOnce(title, text(data.body), text(data.dedupKey), true);
    this.deps.refreshInbox();
  }

  /** `PAYMENT_ACTION_NEEDED` {alerts}: each alert of a table the user may see, without a toast. */
  onPaymentActionNeeded(payload: unknown): void {
    const alerts = record(payload).alerts;
    if (!Array.isArray(alerts)) return;
    for (const entry of alerts) {
      const alert = record(entry);
      const table = text(alert.table);
      if (this.user && !canUserSeeTable(this.user, table)) continue;
      const key = `payment_action:${table}:${text(alert.alertType)}:${text(alert.recordId)}`;
      this.notifyOnce(PAYMENT_ACTION_TITLE, text(alert.message), key, false);
    }
  }

  /** `REMINDER_TRIGGERED` {name, message, tableId}: shown with a toast when the user may see the table. */
  onReminderTriggered(payload: unknown): void {
    const data = record(payload);
    const title = text(data.name) || REMINDER_TITLE;
    const body = text(data.message) || REMINDER_BODY;
    const tableId = text(data.tableId);
    if (this.user && tableId !== "" && !canUserSeeTable(this.user, tableId)) return;
    this.notifyOnce(title, body, `reminder:${title}:${body}`, true);
  }

  /**
   * After a connection: refreshes the inbox and shows the notifications missed
   * meanwhile as one summary, then marks the shown ones read. Nothing is shown
   * or marked once `isCurrent` says the connection changed meanwhile.
   */
  async catchUp(isCurrent: () => boolean): Promise<void> {
    this.deps.refreshInbox();
    try {
      const pending = await this.deps.getPending(PENDING_NOTIFICATIONS_LIMIT);
      if (!isCurrent()) return;
      const kept: PendingNotification[] = [];
      for (const notification of pending) {
        const key = notification.dedupKey ?? "";
        if (key !== "" && this.seen.has(key)) continue;
        if (key !== "") this.seen.add(key);
        kept.push(notification);
      }
      const summary = summarizeNotifications(kept.map((n): TitledText => ({ title: n.title ?? "", body: n.body ?? "" })));
      if (!summary) return;
      void this.deps.sendOs(summary.title, summary.body);
      this.deps.toast(summary.body, summary.title);
      await this.deps.markRead(kept.map((n) => n.id));
    } catch (failure) {
      logger.warn("[Notifications] Catch-up failed:", failure);
    }
  }
}
