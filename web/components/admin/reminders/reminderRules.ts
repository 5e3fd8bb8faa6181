// The pure rules of the reminders page: the choices the form offers, the form
// made from a stored rule and back, its validation, and the texts the cards,
// the test and the log show.

import { format } from "date-fns";
import type { ReminderConfig, ReminderTestResult } from "@/lib/types";

export interface Choice<T extends string = string> {
  value: T;
  label: string;
}

export const TABLE_CHOICES: Choice[] = [
  { value: "BankPayment", label: "Bank Payments" },
  { value: "BankReceipt", label: "Bank Receipts" },
  { value: "BankDailyDeposit", label: "Bank Daily Deposits" },
];

export type RepeatPattern = "daily" | "weekly" | "monthly" | "custom";
export const PATTERN_CHOICES: Choice<RepeatPattern>[] = [
  { value: "daily", label: "Daily" },
  { value: "weekly", label: "Weekly" },
  { value: "monthly", label: "Monthly" },
  { value: "custom", label: "Custom Interval" },
];

export type ConditionType = "NO_ENTRY_TODAY" | "INCOMPLETE_FIELD";
export const CONDITION_CHOICES: Choice<ConditionType>[] = [
  { value: "NO_ENTRY_TODAY", label: "No entries today" },
  { value: "INCOMPLETE_FIELD", label: "Incomplete field" },
];

export type TargetType = "PERMISSION" | "ROLES" | "USERS";
export const TARGET_CHOICES: (Choice<TargetType> & { description: string })[] = [
  {
    value: "PERMISSION",
    label: "Anyone with table access",
    description: "Notifies every user who has a permission row for this reminder's table, plus all admins.",
  },
  { value: "ROLES", label: "Specific roles", description: "Notifies every active user holding one of the selected roles." },
  { value: "USERS", label: "Specific users", description: "Notifies only the selected users." },
];

export const ROLE_CHOICES: Choice[] = [
  { value: "ADMIN", label: "Admin" },
  { value: "USER", label: "User" },
];

export const WEEK_DAYS = ["mon", "tue", "wed", "thu", "fri", "sat", "sun"] as const;

/** Date fields per table; the first is the default when the table is chosen. */
export const DATE_FIELDS: Record<string, Choice[]> = {
  BankPayment: [
    { value: "pvDate", label: "PV Date" },
    { value: "chequeDate", label: "Cheque Date" },
    { value: "realizedDate", label: "Realized Date" },
  ],
  BankReceipt: [
    { value: "chequeDate", label: "Cheque Date" },
    { value: "depDate", label: "Deposit Date" },
    { value: "realizationDate", label: "Realization Date" },
  ],
  BankDailyDeposit: [{ value: "date", label: "Date" }],
};

/** Fields an incomplete-field rule can check, per table. */
export const CHECK_FIELDS: Record<string, Choice[]> = {
  BankPayment: [
    { value: "pdcEntry", label: "PDC Entry" },
    { value: "bankEntry", label: "Bank Entry" },
    { value: "bankReconciled", label: "Bank Reconciled" },
    { value: "status", label: "Status" },
    { value: "narration", label: "Narration" },
    { value: "pvNo", label: "PV No." },
    { value: "chequeNo", label: "Cheque No." },
    { value: "description", label: "Description" },
    { value: "favoredTo", label: "Favored To" },
    { value: "realizedDate", label: "Realized Date" },
  ],
  BankReceipt: [
    { value: "status", label: "Status" },
    { value: "remarks", label: "Remarks" },
    { value: "narration", label: "Narration" },
    { value: "billNo", label: "Bill No." },
    { value: "party", label: "Party" },
    { value: "realizationDate", label: "Realization Date" },
    { value: "depDate", label: "Deposit Date" },
    { value: "chequeNo", label: "Cheque No." },
    { value: "favouredTo", label: "Favoured To" },
  ],
  BankDailyDeposit: [
    { value: "description", label: "Description" },
    { value: "type", label: "Type" },
    { value: "narration", label: "Narration" },
    { value: "salesCashDate", label: "Sales Cash Date" },
  ],
};

/** The editor's values; numbers are held as the texts typed. */
export interface ReminderForm {
  name: string;
  tableId: string;
  repeatPattern: string;
  repeatDays: string[];
  customIntervalDays: string;
  triggerTime: string;
  checkWindowMinutes: string;
  conditionType: string;
  dateField: string;
  fields: string[];
  lookbackDays: string;
  message: string;
  isActive: boolean;
  targetType: string;
  targetIds: string[];
}

export const NEW_REMINDER_FORM: ReminderForm = {
  name: "",
  tableId: "BankDailyDeposit",
  repeatPattern: "daily",
  repeatDays: [],
  customIntervalDays: "1",
  triggerTime: "10:00",
  checkWindowMinutes: "60",
  conditionType: "NO_ENTRY_TODAY",
  dateField: "date",
  fields: [],
  lookbackDays: "7",
  message: "",
  isActive: true,
  targetType: "PERMISSION",
  targetIds: [],
};

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const numberText = (value: unknown, fallback: number) =>
  String(typeof value === "number" && Number.isFinite(value) ? value : fallback);

/** The form filled from a stored rule; what the rule lacks takes the new rule's value. */
export function formOfRule(rule: ReminderConfig): ReminderForm {
  const config = isObject(rule.conditionConfig) ? rule.conditionConfig : {};
  const strings = (value: unknown) => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);
  return {
    name: rule.name ?? "",
    tableId: rule.tableId ?? NEW_REMINDER_FORM.tableId,
    repeatPattern: rule.repeatPattern ?? NEW_REMINDER_FORM.repeatPattern,
    repeatDays: strings(rule.repeatDays),
    customIntervalDays: numberText(rule.customIntervalDays, 1),
    triggerTime: rule.triggerTime ?? NEW_REMINDER_FORM.triggerTime,
    checkWindowMinutes: numberText(rule.checkWindowMinutes, 60),
    conditionType: rule.conditionType ?? NEW_REMINDER_FORM.conditionType,
    dateField: typeof config.dateField === "string" && config.dateField !== "" ? config.dateField : "date",
    fields: strings(config.fields),
    lookbackDays: numberText(config.lookbackDays, 7),
    message: rule.message ?? "",
    isActive: rule.isActive !== false,
    targetType: rule.targetType ?? "PERMISSION",
    targetIds: strings(rule.targetIds),
  };
}

/** The form of the stored rule `id` among `rules`; null when there is none (removed meanwhile, or no id). */
export function formOfStoredRule(rules: readonly ReminderConfig[], id: string | null): ReminderForm | null {
  const rule = id === null ? undefined : rules.find((entry) => entry.id === id);
  return rule ? formOfRule(rule) : null;
}

/** Another table: its first date field, and no chosen fields. */
export function withTable(form: ReminderForm, tableId: string): ReminderForm {
  return { ...form, tableId, dateField: DATE_FIELDS[tableId]?.[0]?.value ?? "", fields: [] };
}

/** Another target type empties the chosen ids; the same one keeps them. */
export function withTargetType(form: ReminderForm, targetType: string): ReminderForm {
  return targetType === form.targetType ? form : { ...form, targetType, targetIds: [] };
}

/** Takes the value out of the list, or appends it at the end. */
export function toggled(list: readonly string[], value: string): string[] {
  return list.includes(value) ? list.filter((item) => item !== value) : [...list, value];
}

/** A time of day written HH:MM, hours 00 to 23 and minutes 00 to 59. */
export function isTriggerTime(text: string): boolean {
  return /^(?:[01]\d|2[0-3]):[0-5]\d$/.test(text);
}

/**
 * The trigger time field's text for what was typed: its first four digits,
 * the hours' two before a colon and the minutes after, so that "1930" reads
 * "19:30" however the digits came (a colon typed among them is redrawn).
 */
export function typedTriggerTime(typed: string): string {
  const digits = typed.replace(/\D/g, "").slice(0, 4);
  return digits.length > 2 ? `${digits.slice(0, 2)}:${digits.slice(2)}` : digits;
}

/** The whole number the text starts with (blanks before it allowed), or null. */
export function leadingWholeNumber(text: string): number | null {
  const match = /^\s*(\d+)/.exec(text);
  return match ? Number(match[1]) : null;
}

/** The check window as sent: its leading whole number, 60 when there is none or it is 0. */
export const checkWindowOf = (form: ReminderForm) => leadingWholeNumber(form.checkWindowMinutes) || 60;

/** The lookback as sent: its leading whole number, 7 when there is none or it is 0. */
export const lookbackOf = (form: ReminderForm) => leadingWholeNumber(form.lookbackDays) || 7;

/** The longest check window: a whole day. */
export const MAX_CHECK_WINDOW_MINUTES = 1440;

/** The first thing that keeps the form from being saved, or null when it may be. */
export function validateReminderForm(form: ReminderForm): string | null {
  if (form.name.trim() === "") return "Name is required";
  if (form.tableId === "") return "Table is required";
  if (!isTriggerTime(form.triggerTime)) return "Trigger time must be HH:MM format";
  if (checkWindowOf(form) > MAX_CHECK_WINDOW_MINUTES) return "Check window must be at most 1440 minutes";
  if (form.message.trim() === "") return "Message is required";
  if (form.repeatPattern === "weekly" && form.repeatDays.length === 0) return "Select at least one day for weekly pattern";
  if (
    form.repeatPattern === "custom" &&
    !(/^\d+$/.test(form.customIntervalDays.trim()) && Number(form.customIntervalDays) >= 1)
  ) {
    return "Custom interval must be at least 1 day";
  }
  if (form.conditionType === "INCOMPLETE_FIELD" && form.fields.length === 0) {
    return "Select at least one field to check for incomplete field condition";
  }
  if (form.targetType !== "PERMISSION" && form.targetIds.length === 0) {
    return "Select at least one recipient, or switch to table permission";
  }
  return null;
}

/** The rule sent to the server for a valid form. */
export function reminderRequest(form: ReminderForm): Record<string, unknown> {
  const incomplete = form.conditionType === "INCOMPLETE_FIELD";
  return {
    name: form.name.trim(),
    tableId: form.tableId,
    repeatPattern: form.repeatPattern,
    triggerTime: form.triggerTime,
    checkWindowMinutes: checkWindowOf(form),
    conditionType: form.conditionType,
    conditionConfig: incomplete
      ? { dateField: form.dateField, fields: form.fields, lookbackDays: lookbackOf(form) }
      : { dateField: form.dateField },
    message: form.message.trim(),
    isActive: form.isActive,
    targetType: form.targetType,
    targetIds: form.targetType === "PERMISSION" ? [] : form.targetIds,
    ...(form.repeatPattern === "weekly" ? { repeatDays: form.repeatDays } : {}),
    ...(form.repeatPattern === "custom" ? { customIntervalDays: Number(form.customIntervalDays.trim()) } : {}),
  };
}

const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The day's badge text: "mon" as "Mon". */
export const dayLabel = capitalized;

export const tableLabel = (tableId: string | null | undefined) =>
  TABLE_CHOICES.find((choice) => choice.value === tableId)?.label ?? tableId ?? "";

export const conditionLabel = (conditionType: string | null | undefined) =>
  conditionType === "NO_ENTRY_TODAY" ? "No entries today" : "Incomplete field";

/** The card's schedule: the pattern capitalised, a weekly rule's days in brackets. */
export function scheduleText(rule: ReminderConfig): string {
  const pattern = capitalized(rule.repeatPattern ?? "");
  return rule.repeatPattern === "weekly" ? `${pattern} (${(rule.repeatDays ?? []).join(", ")})` : pattern;
}

/** A log entry's details on one line: JSON written compactly, other text unchanged. */
export function logDetailsText(details: unknown): string | null {
  if (details === undefined || details === null) return null;
  if (typeof details === "string") {
    try {
      return JSON.stringify(JSON.parse(details));
    } catch {
      return details;
    }
  }
  return JSON.stringify(details) ?? String(details);
}

/** When a check ran, in local time: "Jun 17, 2025 09:30:00"; the text unchanged when it is no date. */
export function checkedAtText(checkedAt: string | null | undefined): string {
  if (!checkedAt) return "";
  const date = new Date(checkedAt);
  return Number.isNaN(date.getTime()) ? checkedAt : format(date, "MMM d, yyyy HH:mm:ss");
}

export interface TestOutcome {
  /** A warning when the rule would fire now, else a success. */
  kind: "warning" | "success";
  title: string;
  description: string;
  /** The operating-system notification to show for a rule that would fire. */
  notification: { title: string; body: string } | null;
}

/** What a test's reply is shown as. */
export function testOutcome(result: ReminderTestResult): TestOutcome {
  const status = result.details?.status || null;
  const name = result.configName ?? "";
  if (result.conditionMet) {
    return {
      kind: "warning",
      title: `Condition violated: ${status ?? "issue found"}`,
      description: `Reminder "${name}" would fire now.`,
      notification: { title: `Test Reminder: ${name}`, body: result.message || status || "Condition violated" },
    };
  }
  return {
    kind: "success",
    title: `Condition met: ${status ?? "all good"}`,
    description: `Reminder "${name}" would NOT fire.`,
    notification: null,
  };
}
