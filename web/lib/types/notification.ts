// The notification inbox and the action items.

import type { IdRecord } from "./wire";

/** A notification not yet read (`get_pending_notifications`). */
export interface PendingNotification extends IdRecord {
  title?: string;
  body?: string;
  dedupKey?: string;
}

/** An item asking for an action (`get_action_items`); `payload` is a JSON text naming the table and the record. */
export interface ActionItem extends IdRecord {
  kind?: string;
  title?: string;
  body?: string;
  createdAt?: string;
  payload?: string | null;
}
