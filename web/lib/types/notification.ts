// The notification inbox and the action items.

import { z } from "zod";
import { maybeDate, maybeText } from "./wire";

/** A notification not yet read (`get_pending_notifications`). */
export const pendingNotificationSchema = z.looseObject({
  id: z.string(),
  title: maybeText,
  body: maybeText,
  /** Shown once per key; empty: never suppressed. */
  dedupKey: maybeText,
});
export type PendingNotification = z.infer<typeof pendingNotificationSchema>;

/** An item asking for an action (`get_action_items`); `payload` is a JSON text naming the table and the record. */
export const actionItemSchema = z.looseObject({
  id: z.string(),
  kind: maybeText,
  title: maybeText,
  body: maybeText,
  createdAt: maybeDate,
  payload: maybeText,
});
export type ActionItem = z.infer<typeof actionItemSchema>;
