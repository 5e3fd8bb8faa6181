// Reminder rules and their run log.

import type { IdRecord, IsoDateTime, WireRecord } from "./wire";

/** A reminder rule; the reminders page owns its fields (`tableId` is a record type such as "BankPayment"). */
export interface ReminderConfig extends IdRecord {
  name?: string;
  tableId?: string;
  isActive?: boolean;
}

/** One check of a rule; `details` is a JSON text or an object. */
export interface ReminderLog extends WireRecord {
  id: string;
  triggered?: boolean;
  checkedAt?: IsoDateTime;
  details?: unknown;
}
