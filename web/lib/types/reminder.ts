// Reminder rules, their check logs and the result of testing a rule.

import { z } from "zod";
import { maybeBoolean, maybeDate, maybeNumber, maybeText } from "./wire";

/**
 * A reminder rule as the server stores it; `tableId` is a record type such as
 * "BankPayment". Only `id` is sure to be there: the page reads every other
 * field with a default. A `conditionConfig` that is not an object counts as
 * empty.
 */
export const reminderConfigSchema = z.looseObject({
  id: z.string(),
  name: maybeText,
  tableId: maybeText,
  repeatPattern: maybeText,
  repeatDays: z.array(z.string()).nullish(),
  customIntervalDays: maybeNumber,
  triggerTime: maybeText,
  checkWindowMinutes: maybeNumber,
  conditionType: maybeText,
  conditionConfig: z.unknown().optional(),
  message: maybeText,
  isActive: maybeBoolean,
  targetType: maybeText,
  targetIds: z.array(z.string()).nullish(),
});
export type ReminderConfig = z.infer<typeof reminderConfigSchema>;

/** One check of a rule; `details`, when present, is a JSON text or an object. */
export const reminderLogSchema = z.looseObject({
  id: z.string(),
  triggered: maybeBoolean,
  checkedAt: maybeDate,
  details: z.unknown().optional(),
});
export type ReminderLog = z.infer<typeof reminderLogSchema>;

/** The reply of testing a rule: `conditionMet` true means the rule would fire now. */
export const reminderTestResultSchema = z.looseObject({
  conditionMet: z.boolean(),
  configName: maybeText,
  message: maybeText,
  details: z.looseObject({ status: maybeText }).nullish(),
});
export type ReminderTestResult = z.infer<typeof reminderTestResultSchema>;
