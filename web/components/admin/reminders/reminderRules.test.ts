import { describe, expect, it } from "vitest";
import {
  NEW_REMINDER_FORM,
  checkedAtText,
  formOfRule,
  formOfStoredRule,
  isTriggerTime,
  logDetailsText,
  reminderRequest,
  scheduleText,
  tableLabel,
  testOutcome,
  toggled,
  typedTriggerTime,
  validateReminderForm,
  withTable,
  withTargetType,
  type ReminderForm,
} from "./reminderRules";

const form = (changes: Partial<ReminderForm> = {}): ReminderForm => ({
  ...NEW_REMINDER_FORM,
  name: "Daily Deposit Entry",
  message: "Please complete today's deposits.",
  ...changes,
});

describe("validation, first failure wins", () => {
  it.each<[string, Partial<ReminderForm>, string | null]>([
    ["a complete new rule", {}, null],
    ["a blank name", { name: "   " }, "Name is required"],
    ["a blank name and a bad time", { name: "", triggerTime: "9:00" }, "Name is required"],
    ["no table", { tableId: "" }, "Table is required"],
    ["a one-digit hour", { triggerTime: "9:00" }, "Trigger time must be HH:MM format"],
    ["hour 24", { triggerTime: "24:00" }, "Trigger time must be HH:MM format"],
    ["minute 60", { triggerTime: "12:60" }, "Trigger time must be HH:MM format"],
    ["seconds", { triggerTime: "12:00:00" }, "Trigger time must be HH:MM format"],
    ["an empty time", { triggerTime: "" }, "Trigger time must be HH:MM format"],
    ["a check window over a day", { checkWindowMinutes: "1441" }, "Check window must be at most 1440 minutes"],
    ["a blank message", { message: " \n " }, "Message is required"],
    ["weekly without days", { repeatPattern: "weekly" }, "Select at least one day for weekly pattern"],
    ["weekly with a day", { repeatPattern: "weekly", repeatDays: ["fri"] }, null],
    [
      "custom with an empty interval",
      { repeatPattern: "custom", customIntervalDays: "" },
      "Custom interval must be at least 1 day",
    ],
    ["custom with 0", { repeatPattern: "custom", customIntervalDays: "0" }, "Custom interval must be at least 1 day"],
    [
      "custom with a fraction",
      { repeatPattern: "custom", customIntervalDays: "2.5" },
      "Custom interval must be at least 1 day",
    ],
    ["custom with 3", { repeatPattern: "custom", customIntervalDays: "3" }, null],
    ["daily with an empty interval", { customIntervalDays: "" }, null],
    [
      "incomplete field without fields",
      { conditionType: "INCOMPLETE_FIELD" },
      "Select at least one field to check for incomplete field condition",
    ],
    ["roles without any", { targetType: "ROLES" }, "Select at least one recipient, or switch to table permission"],
    ["users without any", { targetType: "USERS" }, "Select at least one recipient, or switch to table permission"],
  ])("%s", (_name, changes, expected) => {
    expect(validateReminderForm(form(changes))).toBe(expected);
  });

  it.each([
    ["00:00", true],
    ["23:59", true],
    ["07:05", true],
    ["24:00", false],
    ["23:60", false],
    ["7:05", false],
    ["07:5", false],
    ["0705", false],
    [" 07:05", false],
  ])("the trigger time %j is valid: %s", (time, valid) => {
    expect(isTriggerTime(time)).toBe(valid);
  });
});

describe("the trigger time as typed", () => {
  it.each([
    ["1930", "19:30"],
    ["19", "19"],
    ["193", "19:3"],
    ["19:30", "19:30"],
    ["19:3", "19:3"],
    ["0705", "07:05"],
    ["19305", "19:30"],
    ["7a:0b5", "70:5"],
    ["", ""],
  ])("%j reads %j", (typed, shown) => {
    expect(typedTriggerTime(typed)).toBe(shown);
  });
});

describe("the rule sent", () => {
  it("trims texts and sends only the daily rule's fields", () => {
    expect(reminderRequest(form({ name: "  Deposit  ", message: " Enter it " }))).toEqual({
      name: "Deposit",
      tableId: "BankDailyDeposit",
      repeatPattern: "daily",
      triggerTime: "10:00",
      checkWindowMinutes: 60,
      conditionType: "NO_ENTRY_TODAY",
      conditionConfig: { dateField: "date" },
      message: "Enter it",
      isActive: true,
      targetType: "PERMISSION",
      targetIds: [],
    });
  });

  it.each<[string, Partial<ReminderForm>, Record<string, unknown>]>([
    ["a check window of 0 as 60", { checkWindowMinutes: "0" }, { checkWindowMinutes: 60 }],
    ["an empty check window as 60", { checkWindowMinutes: "" }, { checkWindowMinutes: 60 }],
    ["a check window's leading number", { checkWindowMinutes: "45min" }, { checkWindowMinutes: 45 }],
    [
      "an empty lookback as 7, with the fields",
      { conditionType: "INCOMPLETE_FIELD", fields: ["narration"], lookbackDays: "" },
      { conditionConfig: { dateField: "date", fields: ["narration"], lookbackDays: 7 } },
    ],
    [
      "weekly days in click order",
      { repeatPattern: "weekly", repeatDays: toggled(toggled([], "fri"), "mon") },
      { repeatDays: ["fri", "mon"] },
    ],
    ["a custom interval as a number", { repeatPattern: "custom", customIntervalDays: " 3 " }, { customIntervalDays: 3 }],
    ["roles with their ids", { targetType: "ROLES", targetIds: ["USER"] }, { targetType: "ROLES", targetIds: ["USER"] }],
  ])("sends %s", (_name, changes, expected) => {
    expect(reminderRequest(form(changes))).toMatchObject(expected);
  });

  it("sends repeat days only for weekly rules and the interval only for custom ones", () => {
    const daily = reminderRequest(form({ repeatDays: ["mon"], customIntervalDays: "4" }));
    expect(daily).not.toHaveProperty("repeatDays");
    expect(daily).not.toHaveProperty("customIntervalDays");
  });
});

describe("editing the form", () => {
  it("a new table takes its first date field and drops the chosen fields", () => {
    const payments = withTable(form(), "BankPayment");
    expect(payments).toMatchObject({ tableId: "BankPayment", dateField: "pvDate", fields: [] });
    const deposits = withTable({ ...payments, dateField: "chequeDate", fields: ["narration", "status"] }, "BankDailyDeposit");
    expect(deposits).toMatchObject({ dateField: "date", fields: [] });
  });

  it("another target type empties the ids, the same one keeps them, and permission sends none", () => {
    const roles = form({ targetType: "ROLES", targetIds: ["ADMIN"] });
    expect(withTargetType(roles, "ROLES").targetIds).toEqual(["ADMIN"]);
    expect(withTargetType(roles, "USERS").targetIds).toEqual([]);
    expect(reminderRequest({ ...roles, targetType: "PERMISSION" }).targetIds).toEqual([]);
  });

  it("toggles values in and out, appending new ones", () => {
    expect(toggled(["mon", "fri"], "tue")).toEqual(["mon", "fri", "tue"]);
    expect(toggled(["mon", "fri"], "mon")).toEqual(["fri"]);
  });

  it.each<[string, Record<string, unknown>, Partial<ReminderForm>]>([
    [
      "a full rule",
      {
        id: "r",
        name: "N",
        tableId: "BankPayment",
        repeatPattern: "custom",
        customIntervalDays: 3,
        triggerTime: "08:15",
        checkWindowMinutes: 30,
        conditionType: "INCOMPLETE_FIELD",
        conditionConfig: { dateField: "pvDate", fields: ["narration"], lookbackDays: 14 },
        message: "M",
        isActive: false,
        targetType: "USERS",
        targetIds: ["u1"],
      },
      {
        customIntervalDays: "3",
        checkWindowMinutes: "30",
        dateField: "pvDate",
        fields: ["narration"],
        lookbackDays: "14",
        isActive: false,
        targetIds: ["u1"],
      },
    ],
    [
      "a rule missing its numbers, configuration and target",
      { id: "r", name: "N", conditionConfig: "not an object" },
      {
        customIntervalDays: "1",
        checkWindowMinutes: "60",
        dateField: "date",
        fields: [],
        lookbackDays: "7",
        targetType: "PERMISSION",
        targetIds: [],
      },
    ],
  ])("fills from %s", (_name, rule, expected) => {
    expect(formOfRule(rule as never)).toMatchObject(expected);
  });
});

describe("the editor of a stored rule", () => {
  const rules = [
    { id: "a", name: "First", triggerTime: "09:00" },
    { id: "b", name: "Second", triggerTime: "11:30" },
  ];
  it.each<[string, string | null, Partial<ReminderForm> | null]>([
    ["shows the rule of its id", "b", { name: "Second", triggerTime: "11:30" }],
    ["has nothing to show for a rule removed meanwhile", "c", null],
    ["has nothing to show without a rule", null, null],
  ])("%s", (_name, id, expected) => {
    const form = formOfStoredRule(rules as never, id);
    if (expected === null) expect(form).toBeNull();
    else expect(form).toMatchObject(expected);
  });
});

describe("what the page shows", () => {
  it.each([
    [{ id: "a", repeatPattern: "daily" }, "Daily"],
    [{ id: "a", repeatPattern: "weekly", repeatDays: ["mon", "fri"] }, "Weekly (mon, fri)"],
    [{ id: "a", repeatPattern: "custom" }, "Custom"],
  ])("the schedule of %j is %j", (rule, text) => {
    expect(scheduleText(rule)).toBe(text);
  });

  it("names a known table by its label and an unknown one by its id", () => {
    expect(tableLabel("BankReceipt")).toBe("Bank Receipts");
    expect(tableLabel("BankStatement")).toBe("BankStatement");
  });

  it.each<[unknown, string | null]>([
    ['{ "status" : "ok",  "n": 1 }', '{"status":"ok","n":1}'],
    ["not json {", "not json {"],
    ["plain words", "plain words"],
    [{ status: "ok" }, '{"status":"ok"}'],
    [null, null],
    [undefined, null],
  ])("log details %j read %j", (details, text) => {
    expect(logDetailsText(details)).toBe(text);
  });

  it("writes a check's time in local time, 24-hour clock", () => {
    expect(checkedAtText(new Date(2025, 5, 7, 14, 5, 9).toISOString())).toBe("Jun 7, 2025 14:05:09");
    expect(checkedAtText("soon")).toBe("soon");
  });

  it.each([
    [
      "a rule that would fire, with message and status",
      { conditionMet: true, configName: "D", message: "Enter it", details: { status: "No entries" } },
      {
        kind: "warning",
        title: "Condition violated: No entries",
        description: 'Reminder "D" would fire now.',
        notification: { title: "Test Reminder: D", body: "Enter it" },
      },
    ],
    [
      "a rule that would fire, without message or status",
      { conditionMet: true, configName: "D", details: {} },
      {
        kind: "warning",
        title: "Condition violated: issue found",
        notification: { title: "Test Reminder: D", body: "Condition violated" },
      },
    ],
    [
      "a rule that would fire, status only",
      { conditionMet: true, configName: "D", details: { status: "2 empty" } },
      { notification: { title: "Test Reminder: D", body: "2 empty" } },
    ],
    [
      "a rule that would not fire",
      { conditionMet: false, configName: "D" },
      { kind: "success", title: "Condition met: all good", description: 'Reminder "D" would NOT fire.', notification: null },
    ],
  ])("a test of %s", (_name, result, expected) => {
    expect(testOutcome(result)).toMatchObject(expected);
  });
});
