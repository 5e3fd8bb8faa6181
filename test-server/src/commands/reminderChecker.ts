// The reminder checker: when a rule runs (its days, its check window), what
// its condition finds in the stored records, and the timer that evaluates the
// active rules, writes their logs and notifies the users a rule targets.
//
// Days and times of day are the server's local ones; a record's date is the
// calendar day it stores (midnight UTC of that day).
import { randomUUID } from "node:crypto";
import { calendarDate } from "../records/kinds.ts";
import type { BankRecord, ReminderRule, Store } from "../store.ts";

export interface ReminderTable {
  entityType: string;
  /** Table id of permissions ("bank-payments"). */
  tableId: string;
  /** Date fields a rule may use; the first is the default. */
  dateFields: string[];
  /** Fields an incomplete-field rule may check. */
  fields: string[];
}

/** The tables a rule may look at, by record type. */
export const REMINDER_TABLES: Record<string, ReminderTable> = {
  BankPayment: {
    entityType: "BANK_PAYMENT",
    tableId: "bank-payments",
    dateFields: ["pvDate", "chequeDate", "realizedDate"],
    fields: [
      "pdcEntry",
      "bankEntry",
      "bankReconciled",
      "status",
      "narration",
      "pvNo",
      "chequeNo",
      "description",
      "favoredTo",
      "realizedDate",
    ],
  },
  BankReceipt: {
    entityType: "BANK_RECEIPT",
    tableId: "bank-receipts",
    dateFields: ["chequeDate", "depDate", "realizationDate"],
    fields: [
      "status",
      "remarks",
      "narration",
      "billNo",
      "party",
      "realizationDate",
      "depDate",
      "chequeNo",
      "favouredTo",
    ],
  },
  BankDailyDeposit: {
    entityType: "BANK_DEPOSIT",
    tableId: "bank-daily-deposits",
    dateFields: ["date"],
    fields: ["description", "type", "narration", "salesCashDate"],
  },
};

export const WEEK_DAYS = ["sun", "mon", "tue", "wed", "thu", "fri", "sat"] as const;

const DAY_MS = 86_400_000;
const pad = (n: number) => String(n).padStart(2, "0");

/** The local calendar day of an instant, "yyyy-MM-dd". */
export function localDay(instant: Date): string {
  return `${instant.getFullYear()}-${pad(instant.getMonth() + 1)}-${pad(instant.getDate())}`;
}

/** Whole days from 1970-01-01 to a "yyyy-MM-dd" day. */
function dayNumber(day: string): number {
  const [year, month, date] = day.split("-").map(Number);
  return Math.round(Date.UTC(year, month - 1, date) / DAY_MS);
}

function dayText(number: number): string {
  return new Date(number * DAY_MS).toISOString().slice(0, 10);
}

/** Minutes after midnight of an "HH:MM" time. */
export function minutesOf(time: string): number {
  const [hours, minutes] = time.split(":").map(Number);
  return hours * 60 + minutes;
}

/** Whether the rule's schedule has it run on the local day of `now`. */
export function runsOn(rule: ReminderRule, now: Date): boolean {
  switch (rule.repeatPattern) {
    case "daily":
      return true;
    case "weekly":
      return rule.repeatDays.includes(WEEK_DAYS[now.getDay()]);
    case "monthly": {
      // The day of the month the schedule started on; short months run on their last day.
      const wanted = Number(rule.scheduleFrom.slice(8, 10));
      const lastOfMonth = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
      return now.getDate() === Math.min(wanted, lastOfMonth);
    }
    case "custom": {
      const since = dayNumber(localDay(now)) - dayNumber(rule.scheduleFrom);
      return since >= 0 && since % Math.max(1, rule.customIntervalDays) === 0;
    }
  }
}

/** Whether `now` lies in the rule's check window: from `checkWindowMinutes` before its trigger time up to that time. */
export function inCheckWindow(rule: ReminderRule, now: Date): boolean {
  const minute = now.getHours() * 60 + now.getMinutes();
  const trigger = minutesOf(rule.triggerTime);
  return minute <= trigger && minute >= trigger - rule.checkWindowMinutes;
}

/** Whether the checker evaluates the rule at `now`: active, a run day, in the window, not yet checked that day. */
export function isDue(rule: ReminderRule, now: Date): boolean {
  return rule.isActive && rule.lastCheckedOn !== localDay(now) && runsOn(rule, now) && inCheckWindow(rule, now);
}

export interface Evaluation {
  /** The condition is violated: the rule fires. */
  violated: boolean;
  status: string;
  details: Record<string, unknown>;
}

const recordDay = (value: unknown) => (typeof value === "string" ? (calendarDate(value)?.slice(0, 10) ?? null) : null);

const isEmpty = (value: unknown) =>
  value === undefined ||
  value === null ||
  (typeof value === "string" && value.trim() === "") ||
  (Array.isArray(value) && value.length === 0);

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

/** What the rule's condition finds in the records at `now`. */
export function evaluateCondition(rule: ReminderRule, records: BankRecord[], now: Date): Evaluation {
  const today = localDay(now);
  const { dateField } = rule.conditionConfig;
  if (rule.conditionType === "NO_ENTRY_TODAY") {
    const entries = records.filter((record) => recordDay(record[dateField]) === today).length;
    return {
      violated: entries === 0,
      status:
        entries === 0
          ? `No entries with ${dateField} on ${today}`
          : `${plural(entries, "entry", "entries")} with ${dateField} on ${today}`,
      details: { date: today, dateField, entries },
    };
  }
  const from = dayText(dayNumber(today) - (rule.conditionConfig.lookbackDays ?? 7));
  const fields = rule.conditionConfig.fields ?? [];
  const inWindow = records.filter((record) => {
    const day = recordDay(record[dateField]);
    return day !== null && day >= from && day <= today;
  });
  const emptyFields: Record<string, number> = {};
  let incomplete = 0;
  for (const record of inWindow) {
    const empty = fields.filter((field) => isEmpty(record[field]));
    if (empty.length > 0) incomplete += 1;
    for (const field of empty) emptyFields[field] = (emptyFields[field] ?? 0) + 1;
  }
  const counted = Object.entries(emptyFields).map(([field, count]) => `${field} (${count})`);
  return {
    violated: incomplete > 0,
    status:
      incomplete > 0
        ? `${incomplete} of ${plural(inWindow.length, "record", "records")} since ${from} have empty fields: ${counted.join(", ")}`
        : inWindow.length === 0
          ? `No records since ${from} to check`
          : `${plural(inWindow.length, "record", "records")} since ${from} complete`,
    details: { from, to: today, dateField, checked: inWindow.length, incomplete, emptyFields },
  };
}

/** Evaluates the rule over the stored records of its table. */
export function evaluateRule(store: Store, rule: ReminderRule, now: Date): Evaluation {
  const table = REMINDER_TABLES[rule.tableId];
  return evaluateCondition(rule, table ? store.recordsOf(table.entityType) : [], now);
}

/** Ids of the active users a rule notifies. */
export function recipientsOf(store: Store, rule: ReminderRule): Set<string> {
  const tableId = REMINDER_TABLES[rule.tableId]?.tableId;
  const users = store.data.users.filter((user) => {
    if (!user.isActive) return false;
    switch (rule.targetType) {
      case "PERMISSION":
        return user.role === "ADMIN" || user.permissions.some((permission) => permission.tableId === tableId);
      case "ROLES":
        return rule.targetIds.includes(user.role);
      case "USERS":
        return rule.targetIds.includes(user.id);
    }
  });
  return new Set(users.map((user) => user.id));
}

/** The most logs kept per rule; older ones are dropped. */
export const LOGS_PER_RULE = 200;

export interface FiredReminder {
  rule: ReminderRule;
  recipients: Set<string>;
}

export interface CheckResult {
  rule: ReminderRule;
  evaluation: Evaluation;
}

/** What the checker does besides the store: telling the users of a fired rule. */
export type ReminderNotifier = (fired: FiredReminder) => void;

/** Evaluates every due rule at `now`, logs each evaluation and notifies for those that fire. */
export function runReminderCheck(store: Store, now: Date, notify: ReminderNotifier): CheckResult[] {
  const results: CheckResult[] = [];
  for (const rule of store.data.reminderConfigs) {
    if (!isDue(rule, now)) continue;
    const evaluation = evaluateRule(store, rule, now);
    rule.lastCheckedOn = localDay(now);
    addLog(store, rule.id, evaluation, now);
    if (evaluation.violated) notify({ rule, recipients: recipientsOf(store, rule) });
    results.push({ rule, evaluation });
  }
  if (results.length > 0) store.changed();
  return results;
}

function addLog(store: Store, configId: string, evaluation: Evaluation, now: Date): void {
  const logs = store.data.reminderLogs;
  logs.push({
    id: randomUUID(),
    configId,
    triggered: evaluation.violated,
    checkedAt: now.toISOString(),
    details: JSON.stringify({ status: evaluation.status, ...evaluation.details }),
  });
  const own = logs.filter((log) => log.configId === configId);
  if (own.length > LOGS_PER_RULE) {
    const dropped = new Set(own.slice(0, own.length - LOGS_PER_RULE));
    store.data.reminderLogs = logs.filter((log) => !dropped.has(log));
  }
}

/** The checker's timer: runs the check every `intervalMs` (none while 0). */
export class ReminderChecker {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly run: () => void,
    private intervalMs: number,
  ) {}

  get interval(): number {
    return this.intervalMs;
  }

  start(): void {
    this.stop();
    if (this.intervalMs > 0) {
      this.timer = setInterval(this.run, this.intervalMs);
      this.timer.unref();
    }
  }

  /** Runs on a new interval, starting its count now. */
  setInterval(ms: number): void {
    if (!Number.isFinite(ms) || ms < 0) throw new Error("The reminder check interval must be 0 or more milliseconds");
    this.intervalMs = ms;
    this.start();
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}
