// Reminder rules, their check logs, a test run of a rule, and the checker
// that evaluates the active rules on an interval and notifies their users.
import { randomUUID } from "node:crypto";
import type { Backend } from "../backend.ts";
import { CHANGE_KEYS, adminOnly, type CommandTable } from "../context.ts";
import { Params } from "../params.ts";
import { invalidParams, isPlainObject, notFound } from "../protocol.ts";
import type { ReminderRule, Store } from "../store.ts";
import { raiseActionItem } from "./notifications.ts";
import {
  REMINDER_TABLES,
  ReminderChecker,
  WEEK_DAYS,
  evaluateRule,
  localDay,
  runReminderCheck,
  type CheckResult,
  type FiredReminder,
} from "./reminderChecker.ts";

const PATTERNS = ["daily", "weekly", "monthly", "custom"] as const;
const CONDITIONS = ["NO_ENTRY_TODAY", "INCOMPLETE_FIELD"] as const;
const TARGETS = ["PERMISSION", "ROLES", "USERS"] as const;
const ROLES = ["ADMIN", "USER"];
/** "HH:MM" with hours 00-23 and minutes 00-59. */
const TIME = /^(?:[01]\d|2[0-3]):[0-5]\d$/;

function oneOf<T extends string>(value: unknown, choices: readonly T[], key: string): T {
  if (typeof value !== "string" || !(choices as readonly string[]).includes(value)) {
    throw invalidParams(`${key} must be one of ${choices.join(", ")}`);
  }
  return value as T;
}

function wholeNumber(value: unknown, key: string, min: number, max: number): number {
  if (typeof value !== "number" || !Number.isInteger(value) || value < min || value > max) {
    throw invalidParams(`${key} must be a whole number from ${min} to ${max}`);
  }
  return value;
}

function textList(value: unknown, key: string, allowed?: readonly string[]): string[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.some((item) => typeof item !== "string" || item === "")) {
    throw invalidParams(`${key} must be a list of texts`);
  }
  const list = [...new Set(value as string[])];
  const unknown = allowed ? list.find((item) => !allowed.includes(item)) : undefined;
  if (unknown !== undefined) throw invalidParams(`${key} holds an unknown value: ${unknown}`);
  return list;
}

function requiredText(value: unknown, key: string): string {
  if (typeof value !== "string" || value.trim() === "") throw invalidParams(`${key} is required`);
  return value.trim();
}

/** The rule a request describes, checked whole; `stored` fills what the request leaves out. */
export function readRule(raw: Record<string, unknown>, stored: ReminderRule | null, now: Date): ReminderRule {
  const r = { ...stored, ...raw } as Record<string, unknown>;
  const tableId = oneOf(r.tableId, Object.keys(REMINDER_TABLES), "tableId");
  const table = REMINDER_TABLES[tableId];
  const repeatPattern = oneOf(r.repeatPattern ?? "daily", PATTERNS, "repeatPattern");
  const repeatDays = textList(r.repeatDays, "repeatDays", WEEK_DAYS);
  if (repeatPattern === "weekly" && repeatDays.length === 0) throw invalidParams("A weekly rule needs at least one day");
  const customIntervalDays = wholeNumber(r.customIntervalDays ?? 1, "customIntervalDays", 1, 3650);
  if (typeof r.triggerTime !== "string" || !TIME.test(r.triggerTime)) {
    throw invalidParams("triggerTime must be HH:MM (00:00 to 23:59)");
  }
  const conditionType = oneOf(r.conditionType, CONDITIONS, "conditionType");
  const config = r.conditionConfig ?? {};
  if (!isPlainObject(config)) throw invalidParams("conditionConfig must be an object");
  const dateField = oneOf(config.dateField ?? table.dateFields[0], table.dateFields, "conditionConfig.dateField");
  const conditionConfig: ReminderRule["conditionConfig"] = { dateField };
  if (conditionType === "INCOMPLETE_FIELD") {
    conditionConfig.fields = textList(config.fields, "conditionConfig.fields", table.fields);
    if (conditionConfig.fields.length === 0) throw invalidParams("An incomplete-field rule needs at least one field");
    conditionConfig.lookbackDays = wholeNumber(config.lookbackDays ?? 7, "conditionConfig.lookbackDays", 1, 3650);
  }
  const targetType = oneOf(r.targetType ?? "PERMISSION", TARGETS, "targetType");
  const targetIds = targetType === "PERMISSION" ? [] : textList(r.targetIds, "targetIds", targetType === "ROLES" ? ROLES : undefined);
  if (targetType !== "PERMISSION" && targetIds.length === 0) throw invalidParams("Choose at least one recipient");
  const isActive = r.isActive ?? true;
  if (typeof isActive !== "boolean") throw invalidParams("isActive must be true or false");
  const scheduleChanged =
    !stored || stored.repeatPattern !== repeatPattern || stored.customIntervalDays !== customIntervalDays;
  const stamp = now.toISOString();
  const rule: ReminderRule = {
    id: stored?.id ?? randomUUID(),
    name: requiredText(r.name, "name"),
    tableId,
    repeatPattern,
    repeatDays: repeatPattern === "weekly" ? repeatDays : [],
    customIntervalDays,
    triggerTime: r.triggerTime,
    checkWindowMinutes: wholeNumber(r.checkWindowMinutes ?? 60, "checkWindowMinutes", 1, 1440),
    conditionType,
    conditionConfig,
    message: requiredText(r.message, "message"),
    isActive,
    targetType,
    targetIds,
    createdAt: stored?.createdAt ?? stamp,
    updatedAt: stamp,
    scheduleFrom: scheduleChanged ? localDay(now) : stored.scheduleFrom,
    // A changed rule is checked again on its next window, also later the same day.
    lastCheckedOn: null,
  };
  // Saved again unchanged: it stays as it was, and is not checked twice in one day.
  if (stored && sameRule(stored, rule)) return stored;
  return rule;
}

const sameRule = (a: ReminderRule, b: ReminderRule) => {
  const content = ({ updatedAt: _updatedAt, lastCheckedOn: _lastCheckedOn, ...rest }: ReminderRule) => JSON.stringify(rest);
  return content(a) === content(b);
};

/** A rule as the clients see it: without the checker's own bookkeeping. */
export function wireRule(rule: ReminderRule) {
  const { scheduleFrom: _scheduleFrom, lastCheckedOn: _lastCheckedOn, ...wire } = rule;
  return wire;
}

function findRule(store: Store, id: string): ReminderRule {
  const rule = store.data.reminderConfigs.find((r) => r.id === id);
  if (!rule) throw notFound("Reminder rule not found");
  return rule;
}

/** A request holding nothing but `isActive` switches the rule on or off and changes nothing else. */
const isToggle = (request: Record<string, unknown>) => Object.keys(request).length === 1 && "isActive" in request;

export const reminderCommands: CommandTable = {
  get_reminder_configs: adminOnly((_p, ctx) => ctx.store.data.reminderConfigs.map(wireRule)),

  get_reminder_config: adminOnly((p, ctx) => wireRule(findRule(ctx.store, p.id("id")))),

  create_reminder_config: adminOnly((p, ctx) => {
    const rule = readRule(p.obj("request"), null, ctx.now());
    ctx.store.data.reminderConfigs.push(rule);
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.reminders });
    return wireRule(rule);
  }),

  update_reminder_config: adminOnly((p, ctx) => {
    const rules = ctx.store.data.reminderConfigs;
    const stored = findRule(ctx.store, p.id("id"));
    const request = p.obj("request");
    let rule: ReminderRule;
    if (isToggle(request)) {
      rule = { ...stored, isActive: new Params(request).bool("isActive", stored.isActive), updatedAt: ctx.now().toISOString() };
    } else {
      rule = readRule(request, stored, ctx.now());
    }
    rules[rules.indexOf(stored)] = rule;
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.reminders });
    return wireRule(rule);
  }),

  delete_reminder_config: adminOnly((p, ctx) => {
    const rule = findRule(ctx.store, p.id("id"));
    ctx.store.data.reminderConfigs = ctx.store.data.reminderConfigs.filter((r) => r !== rule);
    ctx.store.data.reminderLogs = ctx.store.data.reminderLogs.filter((log) => log.configId !== rule.id);
    ctx.store.changed();
    ctx.dataChanged({ key: CHANGE_KEYS.reminders });
    return null;
  }),

  // What the rule finds now, whatever its schedule; nothing is logged or sent.
  test_reminder_config: adminOnly((p, ctx) => {
    const rule = findRule(ctx.store, p.id("id"));
    const evaluation = evaluateRule(ctx.store, rule, ctx.now());
    return {
      conditionMet: evaluation.violated,
      configName: rule.name,
      message: rule.message,
      details: { status: evaluation.status, ...evaluation.details },
    };
  }),

  // Newest first.
  get_reminder_logs: adminOnly((p, ctx) => {
    const rule = findRule(ctx.store, p.id("config_id"));
    const limit = Math.min(Math.max(p.optInt("limit", 50), 1), 500);
    return ctx.store.data.reminderLogs
      .filter((log) => log.configId === rule.id)
      .slice(-limit)
      .reverse()
      .map(({ configId: _configId, ...log }) => log);
  }),
};

// ---- the checker -------------------------------------------------------------

/** Tells the users a fired rule targets (the event on their connections), and raises its action item for them. */
function notifyFired(backend: Backend, { rule, recipients }: FiredReminder): void {
  const event = { name: rule.name, message: rule.message, tableId: rule.tableId };
  backend.pushWhere("REMINDER_TRIGGERED", event, (user) => recipients.has(user.id));
  raiseActionItem(backend, {
    kind: "REMINDER_TRIGGERED",
    title: rule.name,
    body: rule.message,
    payload: { table: rule.tableId, reminderId: rule.id },
    key: `reminder:${rule.id}`,
    audience: recipients,
  });
}

/** Runs one check of every due rule at the server's clock. */
export function checkRemindersNow(backend: Backend): CheckResult[] {
  return runReminderCheck(backend.store, new Date(backend.clock()), (fired) => notifyFired(backend, fired));
}

const checkers = new WeakMap<Backend, ReminderChecker>();

/** Starts the server's checker on its interval (none while 0). */
export function startReminderChecker(backend: Backend, intervalMs: number): ReminderChecker {
  reminderCheckerOf(backend)?.stop();
  const checker = new ReminderChecker(() => {
    try {
      checkRemindersNow(backend);
    } catch (error) {
      backend.log(`reminder check failed: ${(error as Error).stack ?? String(error)}`);
    }
  }, intervalMs);
  checkers.set(backend, checker);
  checker.start();
  return checker;
}

export function reminderCheckerOf(backend: Backend): ReminderChecker | undefined {
  return checkers.get(backend);
}

/**
 * The checker's test control over HTTP (POST /__test/reminders): `intervalMs`
 * sets a new interval (0: never on its own), `checkNow` runs one check.
 * Answers the rules the check evaluated.
 */
export function reminderControl(backend: Backend, body: Record<string, unknown>) {
  if (body.intervalMs !== undefined) {
    if (typeof body.intervalMs !== "number") throw new Error("intervalMs must be a number");
    const checker = reminderCheckerOf(backend);
    if (!checker) throw new Error("The reminder checker is not running");
    checker.setInterval(body.intervalMs);
  }
  const checked = body.checkNow === true ? checkRemindersNow(backend) : [];
  return {
    checked: checked.map(({ rule, evaluation }) => ({ id: rule.id, triggered: evaluation.violated, status: evaluation.status })),
  };
}
