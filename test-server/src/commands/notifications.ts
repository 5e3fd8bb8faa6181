// Notifications and action items: what the server tells users needs their
// attention. Kept in memory for the life of the server.
//
// A notification or action item that concerns a table (a record type such as
// BankPayment, or a table id such as bank-payments) reaches only
// administrators and users with a permission for that table; one without a
// table reaches every signed-in user. An action item raised for chosen users
// (a reminder aimed at users or roles) reaches only those of them.
import { randomUUID } from "node:crypto";
import type { Backend } from "../backend.ts";
import { signedIn, type CommandTable } from "../context.ts";
import type { Params } from "../params.ts";
import { invalidParams, isPlainObject } from "../protocol.ts";
import type { UserRecord } from "../store.ts";

const TABLE_OF_RECORD_TYPE: Record<string, string> = {
  BankPayment: "bank-payments",
  BankReceipt: "bank-receipts",
  BankDailyDeposit: "bank-daily-deposits",
};

/** The table id of a record type or table id; other texts unchanged. */
export const tableIdOf = (table: string): string => TABLE_OF_RECORD_TYPE[table] ?? table;

/** Whether a user may see what concerns `table`; null: it concerns no table. */
export function userMaySee(user: UserRecord | null, table: string | null): boolean {
  if (!user) return false;
  if (table === null || user.role === "ADMIN") return true;
  const tableId = tableIdOf(table);
  return user.permissions.some((p) => p.tableId === tableId);
}

export interface ActionItemInput {
  /** "PAYMENT_ACTION_NEEDED", "REMINDER_TRIGGERED" or another kind. */
  kind: string;
  title: string;
  body?: string;
  /** {table or tableId, recordId, ...}; kept as JSON text. */
  payload?: Record<string, unknown>;
  /**
   * An item raised again with the same key on the same day (UTC) is not added
   * twice; a user who marked it done does not see it again that day.
   */
  key?: string;
  /** Ids of the only users the item is for (those of them who may see its table); none: everyone who may. */
  audience?: Iterable<string>;
}

export interface WireActionItem {
  id: string;
  kind: string;
  title: string;
  body: string;
  createdAt: string;
  /** JSON text. */
  payload: string;
}

interface StoredActionItem extends WireActionItem {
  key: string | null;
  day: string;
  table: string | null;
  /** null: everyone who may see the table. */
  audience: Set<string> | null;
  clearedBy: Set<string>;
}

export interface NotificationInput {
  title: string;
  body?: string;
  /** Clients show a notification once per key. */
  dedupKey?: string;
  /** The table it concerns, when any. */
  table?: string;
}

interface StoredNotification {
  id: string;
  title: string;
  body: string;
  dedupKey: string;
  createdAt: string;
  table: string | null;
  readBy: Set<string>;
}

/** One alert of `PAYMENT_ACTION_NEEDED`. */
export interface PaymentAlert {
  table: string;
  alertType: string;
  recordId: string;
  message: string;
}

class NotificationCentre {
  readonly items: StoredActionItem[] = [];
  readonly notifications: StoredNotification[] = [];
}

const centres = new WeakMap<Backend, NotificationCentre>();

function centreOf(backend: Backend): NotificationCentre {
  let found = centres.get(backend);
  if (!found) {
    found = new NotificationCentre();
    centres.set(backend, found);
  }
  return found;
}

type Target = Backend | { readonly backend: Backend };
const backendOf = (target: Target): Backend => ("backend" in target ? target.backend : target);

function tableOfPayload(payload: Record<string, unknown>): string | null {
  const table = typeof payload.table === "string" && payload.table !== "" ? payload.table : payload.tableId;
  return typeof table === "string" && table !== "" ? table : null;
}

/** Whether an action item is for `user`: the user may see its table and is one of its audience, when it has one. */
const itemReaches = (user: UserRecord | null, item: StoredActionItem): boolean =>
  userMaySee(user, item.table) && (item.audience === null || (user !== null && item.audience.has(user.id)));

const wireItem = ({ id, kind, title, body, createdAt, payload }: StoredActionItem): WireActionItem => ({
  id,
  kind,
  title,
  body,
  createdAt,
  payload,
});

/**
 * Adds an action item and tells the users it is for (`ACTION_ITEMS_CHANGED`).
 * With a `key` already raised today, returns that item and tells only the
 * users this raise adds to its audience.
 */
export function raiseActionItem(target: Target, input: ActionItemInput): WireActionItem {
  const backend = backendOf(target);
  const centre = centreOf(backend);
  const now = new Date(backend.clock());
  const day = now.toISOString().slice(0, 10);
  const key = input.key ?? null;
  const audience = input.audience === undefined ? null : new Set(input.audience);
  if (key !== null) {
    const same = centre.items.find((item) => item.key === key && item.day === day);
    if (same) {
      if (same.audience !== null) {
        const before = same.audience;
        same.audience = audience === null ? null : new Set([...before, ...audience]);
        backend.pushWhere("ACTION_ITEMS_CHANGED", null, (user) => !before.has(user.id) && itemReaches(user, same));
      }
      return wireItem(same);
    }
  }
  const payload = input.payload ?? {};
  const item: StoredActionItem = {
    id: randomUUID(),
    kind: input.kind,
    title: input.title,
    body: input.body ?? "",
    createdAt: now.toISOString(),
    payload: JSON.stringify(payload),
    key,
    day,
    table: tableOfPayload(payload),
    audience,
    clearedBy: new Set(),
  };
  centre.items.push(item);
  backend.pushWhere("ACTION_ITEMS_CHANGED", null, (user) => itemReaches(user, item));
  return wireItem(item);
}

/** Keeps a notification for catch-up and pushes `NOTIFICATION` to the users who may see it. */
export function sendNotification(target: Target, input: NotificationInput): void {
  const backend = backendOf(target);
  const notification: StoredNotification = {
    id: randomUUID(),
    title: input.title,
    body: input.body ?? "",
    dedupKey: input.dedupKey ?? "",
    createdAt: new Date(backend.clock()).toISOString(),
    table: input.table || null,
    readBy: new Set(),
  };
  centreOf(backend).notifications.push(notification);
  const { title, body, dedupKey } = notification;
  backend.pushWhere("NOTIFICATION", { title, body, dedupKey }, (user) => userMaySee(user, notification.table));
}

/** Pushes `PAYMENT_ACTION_NEEDED` to each user with the alerts of the tables that user may see. */
export function alertPaymentActions(target: Target, alerts: PaymentAlert[]): void {
  backendOf(target).pushEach("PAYMENT_ACTION_NEEDED", (user) => {
    const visible = alerts.filter((alert) => userMaySee(user, alert.table));
    return visible.length > 0 ? { alerts: visible } : undefined;
  });
}

/** The `limit` of a listing: 50 when absent, at least 1, at most 500. */
function readLimit(params: Params): number {
  const limit = params.optInt("limit", 50);
  if (limit < 1) throw invalidParams("limit must be at least 1");
  return Math.min(limit, 500);
}

export const notificationCommands: CommandTable = {
  get_pending_notifications: signedIn((p, ctx) => {
    const limit = readLimit(p);
    return centreOf(ctx.backend)
      .notifications.filter((n) => !n.readBy.has(ctx.user.id) && userMaySee(ctx.user, n.table))
      .slice(-limit)
      .map(({ id, title, body, dedupKey }) => ({ id, title, body, dedupKey }));
  }),

  mark_notifications_read: signedIn((p, ctx) => {
    const ids = new Set(p.ids("ids"));
    for (const n of centreOf(ctx.backend).notifications) if (ids.has(n.id)) n.readBy.add(ctx.user.id);
    return null;
  }),

  // Newest first; an item the user marked done stays out of the list.
  get_action_items: signedIn((p, ctx) => {
    const limit = readLimit(p);
    return centreOf(ctx.backend)
      .items.filter((item) => !item.clearedBy.has(ctx.user.id) && itemReaches(ctx.user, item))
      .reverse()
      .slice(0, limit)
      .map(wireItem);
  }),

  // Marks the items done for this user only; the user's other windows are told.
  clear_action_items: signedIn((p, ctx) => {
    const ids = new Set(p.ids("ids"));
    const userId = ctx.user.id;
    let cleared = 0;
    for (const item of centreOf(ctx.backend).items) {
      if (ids.has(item.id) && !item.clearedBy.has(userId) && itemReaches(ctx.user, item)) {
        item.clearedBy.add(userId);
        cleared += 1;
      }
    }
    if (cleared > 0) ctx.backend.pushWhere("ACTION_ITEMS_CHANGED", null, (user) => user.id === userId);
    return null;
  }),
};

/** Reads a test control's request to add an action item. */
export function readActionItemInput(body: Record<string, unknown>): ActionItemInput {
  const text = (key: string, required: boolean): string | undefined => {
    const value = body[key];
    if (value === undefined && !required) return undefined;
    if (typeof value !== "string" || (required && value === "")) throw new Error(`${key} must be a text`);
    return value;
  };
  const payload = body.payload;
  if (payload !== undefined && !isPlainObject(payload)) throw new Error("payload must be an object");
  const audience = body.audience;
  if (audience !== undefined && !(Array.isArray(audience) && audience.every((id) => typeof id === "string"))) {
    throw new Error("audience must be a list of user ids");
  }
  return {
    kind: text("kind", false) ?? "PAYMENT_ACTION_NEEDED",
    title: text("title", true)!,
    body: text("body", false),
    payload,
    key: text("key", false),
    audience,
  };
}

/** Reads a test control's request to send a notification. */
export function readNotificationInput(body: Record<string, unknown>): NotificationInput {
  for (const key of ["title", "body", "dedupKey", "table"]) {
    if (body[key] !== undefined && typeof body[key] !== "string") throw new Error(`${key} must be a text`);
  }
  if (typeof body.title !== "string" || body.title === "") throw new Error("title must be a text");
  const { title, body: text, dedupKey, table } = body as Partial<Record<string, string>>;
  return { title: title!, body: text, dedupKey, table };
}

/** Reads a test control's `alerts` list of `PAYMENT_ACTION_NEEDED`. */
export function readPaymentAlerts(body: Record<string, unknown>): PaymentAlert[] {
  if (!Array.isArray(body.alerts)) throw new Error("alerts must be a list");
  return body.alerts.map((alert: unknown) => {
    if (!isPlainObject(alert)) throw new Error("each alert must be an object");
    const field = (key: string) => {
      if (typeof alert[key] !== "string") throw new Error(`alert ${key} must be a text`);
      return alert[key] as string;
    };
    return { table: field("table"), alertType: field("alertType"), recordId: field("recordId"), message: field("message") };
  });
}
