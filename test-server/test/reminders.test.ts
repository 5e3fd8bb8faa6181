import { afterEach, describe, expect, it, vi } from "vitest";
import {
  ReminderChecker,
  evaluateCondition,
  inCheckWindow,
  recipientsOf,
  runsOn,
} from "../src/commands/reminderChecker.ts";
import { ErrorCode } from "../src/protocol.ts";
import { Store, emptyData, type ReminderRule, type UserRecord } from "../src/store.ts";
import { ADMIN, CLERK, FakeClock, errorOf, http, useServer } from "./helpers.ts";

/** A local time: the checker counts days and times of day in the server's own zone. */
const at = (day: string, time = "09:30") => {
  const [y, m, d] = day.split("-").map(Number);
  const [hh, mm] = time.split(":").map(Number);
  return new Date(y, m - 1, d, hh, mm);
};

const rule = (overrides: Partial<ReminderRule> = {}): ReminderRule => ({
  id: "r1",
  name: "Daily deposit",
  tableId: "BankDailyDeposit",
  repeatPattern: "daily",
  repeatDays: [],
  customIntervalDays: 1,
  triggerTime: "10:00",
  checkWindowMinutes: 60,
  conditionType: "NO_ENTRY_TODAY",
  conditionConfig: { dateField: "date" },
  message: "Enter today's deposits",
  isActive: true,
  targetType: "PERMISSION",
  targetIds: [],
  createdAt: "2025-06-01T00:00:00.000Z",
  updatedAt: "2025-06-01T00:00:00.000Z",
  scheduleFrom: "2025-06-01",
  lastCheckedOn: null,
  ...overrides,
});

const record = (fields: Record<string, unknown>) => ({ id: String(Math.random()), year: 2025, ...fields });
const midnight = (day: string) => `${day}T00:00:00.000Z`;

describe("the schedule of a rule", () => {
  it.each([
    ["daily runs every day", rule(), "2025-06-17", true],
    ["weekly runs on a chosen day (Tuesday)", rule({ repeatPattern: "weekly", repeatDays: ["fri", "tue"] }), "2025-06-17", true],
    ["weekly skips other days (Wednesday)", rule({ repeatPattern: "weekly", repeatDays: ["fri", "tue"] }), "2025-06-18", false],
    ["monthly runs on the day it started from", rule({ repeatPattern: "monthly", scheduleFrom: "2025-01-17" }), "2025-06-17", true],
    ["monthly skips the other days", rule({ repeatPattern: "monthly", scheduleFrom: "2025-01-17" }), "2025-06-18", false],
    ["monthly from the 31st runs on the last day of a short month", rule({ repeatPattern: "monthly", scheduleFrom: "2025-01-31" }), "2025-02-28", true],
    ["custom runs on its first day", rule({ repeatPattern: "custom", customIntervalDays: 3, scheduleFrom: "2025-06-10" }), "2025-06-10", true],
    ["custom runs every third day", rule({ repeatPattern: "custom", customIntervalDays: 3, scheduleFrom: "2025-06-10" }), "2025-06-16", true],
    ["custom skips the days between", rule({ repeatPattern: "custom", customIntervalDays: 3, scheduleFrom: "2025-06-10" }), "2025-06-15", false],
    ["custom never runs before it started", rule({ repeatPattern: "custom", customIntervalDays: 1, scheduleFrom: "2025-06-10" }), "2025-06-09", false],
  ])("%s", (_name, r, day, expected) => {
    expect(runsOn(r, at(day))).toBe(expected);
  });

  it.each([
    ["09:00", true],
    ["10:00", true],
    ["08:59", false],
    ["10:01", false],
  ])("with trigger 10:00 and a 60-minute window, %s is in the window: %s", (time, expected) => {
    expect(inCheckWindow(rule(), at("2025-06-17", time))).toBe(expected);
  });
});

describe("the conditions", () => {
  const now = at("2025-06-17");
  it.each([
    ["no record at all", [], true],
    ["a record dated yesterday only", [record({ date: midnight("2025-06-16") })], true],
    ["a record dated today", [record({ date: midnight("2025-06-16") }), record({ date: midnight("2025-06-17") })], false],
    ["a record without a date", [record({ date: null })], true],
  ])("no entry today, with %s: violated %s", (_name, records, violated) => {
    expect(evaluateCondition(rule(), records, now).violated).toBe(violated);
  });

  const incomplete = rule({
    tableId: "BankPayment",
    conditionType: "INCOMPLETE_FIELD",
    conditionConfig: { dateField: "pvDate", fields: ["narration", "bankEntry"], lookbackDays: 7 },
  });
  it.each([
    ["complete records in the window", [record({ pvDate: midnight("2025-06-12"), narration: "Rent", bankEntry: "Yes" })], false, {}],
    ["an empty narration in the window", [record({ pvDate: midnight("2025-06-12"), narration: "", bankEntry: "Yes" })], true, { narration: 1 }],
    ["a blank narration on the window's first day", [record({ pvDate: midnight("2025-06-10"), narration: "  ", bankEntry: "Yes" })], true, { narration: 1 }],
    ["an empty field before the window", [record({ pvDate: midnight("2025-06-09"), narration: null, bankEntry: "" })], false, {}],
    ["a missing flag and a missing narration", [record({ pvDate: midnight("2025-06-17") })], true, { narration: 1, bankEntry: 1 }],
    ["an empty field dated after today", [record({ pvDate: midnight("2025-06-18"), narration: "" })], false, {}],
  ])("incomplete field, with %s", (_name, records, violated, emptyFields) => {
    const evaluation = evaluateCondition(incomplete, records, now);
    expect(evaluation.violated).toBe(violated);
    expect(evaluation.details.emptyFields).toEqual(emptyFields);
  });

  it("says what it found", () => {
    const records = [record({ pvDate: midnight("2025-06-12"), narration: "" }), record({ pvDate: midnight("2025-06-13"), narration: "x", bankEntry: "Yes" })];
    expect(evaluateCondition(incomplete, records, now).status).toBe(
      "1 of 2 records since 2025-06-10 have empty fields: narration (1), bankEntry (1)",
    );
    expect(evaluateCondition(rule(), [], now).status).toBe("No entries with date on 2025-06-17");
    expect(evaluateCondition(incomplete, [], now).status).toBe("No records since 2025-06-10 to check");
  });
});

describe("who a rule notifies", () => {
  const user = (id: string, fields: Partial<UserRecord>): UserRecord => ({
    id,
    name: id,
    pinHash: "",
    role: "USER",
    isActive: true,
    permissions: [],
    createdAt: "",
    ...fields,
  });
  const store = new Store({
    ...emptyData(),
    users: [
      user("admin", { role: "ADMIN" }),
      user("deposits", { permissions: [{ tableId: "bank-daily-deposits", allowedColumns: [], canDelete: false }] }),
      user("payments", { permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete: false }] }),
      user("gone", { role: "ADMIN", isActive: false }),
    ],
  });
  it.each([
    ["anyone with the table's permission, and the administrators", rule(), ["admin", "deposits"]],
    ["the users of a role", rule({ targetType: "ROLES", targetIds: ["USER"] }), ["deposits", "payments"]],
    ["the chosen users", rule({ targetType: "USERS", targetIds: ["payments", "gone"] }), ["payments"]],
  ])("%s", (_name, r, expected) => {
    expect([...recipientsOf(store, r)].sort()).toEqual(expected);
  });
});

describe("the checker's timer", () => {
  afterEach(() => vi.useRealTimers());

  it("runs on its interval, on a new one once set, and never at 0", () => {
    vi.useFakeTimers();
    const run = vi.fn();
    const checker = new ReminderChecker(run, 60_000);
    checker.start();
    vi.advanceTimersByTime(59_999);
    expect(run).toHaveBeenCalledTimes(0);
    vi.advanceTimersByTime(1);
    expect(run).toHaveBeenCalledTimes(1);
    checker.setInterval(500);
    vi.advanceTimersByTime(1_000);
    expect(run).toHaveBeenCalledTimes(3);
    checker.setInterval(0);
    vi.advanceTimersByTime(120_000);
    expect(run).toHaveBeenCalledTimes(3);
    checker.stop();
  });
});

const DEPOSIT_RULE = {
  name: "Daily Deposit Entry",
  tableId: "BankDailyDeposit",
  repeatPattern: "daily",
  triggerTime: "10:00",
  checkWindowMinutes: 60,
  conditionType: "NO_ENTRY_TODAY",
  conditionConfig: { dateField: "date" },
  message: "Please enter today's deposits.",
  isActive: true,
  targetType: "PERMISSION",
  targetIds: [],
};

describe("reminder rules on the server", () => {
  const clock = new FakeClock();
  const ctx = useServer(() => {
    clock.ms = at("2025-06-17", "09:30").getTime();
    return { clock: clock.now, reminderCheckIntervalMs: 0, testHooks: true };
  });

  it("are kept, switched off alone, changed whole and deleted with their logs", async () => {
    const admin = await ctx.signIn(ADMIN);
    const created = await admin.call("create_reminder_config", { request: { ...DEPOSIT_RULE, name: "  Daily Deposit Entry " } });
    expect(created).toMatchObject({ ...DEPOSIT_RULE, repeatDays: [] });
    expect(await admin.call("get_reminder_configs")).toEqual([created]);

    await admin.call("update_reminder_config", { id: created.id, request: { isActive: false } });
    expect(await admin.call("get_reminder_config", { id: created.id })).toMatchObject({ ...DEPOSIT_RULE, isActive: false });

    const weekly = { ...DEPOSIT_RULE, repeatPattern: "weekly", repeatDays: ["fri", "mon"], isActive: true };
    await admin.call("update_reminder_config", { id: created.id, request: weekly });
    expect(await admin.call("get_reminder_config", { id: created.id })).toMatchObject({ repeatDays: ["fri", "mon"] });

    await admin.call("update_reminder_config", { id: created.id, request: { ...DEPOSIT_RULE, repeatDays: ["fri"] } });
    ctx.server().hooks.reminders.checkNow();
    expect(await admin.call("get_reminder_logs", { config_id: created.id })).toHaveLength(1);
    await admin.call("delete_reminder_config", { id: created.id });
    expect(await admin.call("get_reminder_configs")).toEqual([]);
    expect(ctx.server().store.data.reminderLogs).toEqual([]);
  });

  it.each([
    ["an empty name", { name: "  " }, "name is required"],
    ["a time past 23:59", { triggerTime: "24:00" }, "triggerTime must be HH:MM"],
    ["minutes past 59", { triggerTime: "12:60" }, "triggerTime must be HH:MM"],
    ["a one-digit hour", { triggerTime: "9:30" }, "triggerTime must be HH:MM"],
    ["an unknown table", { tableId: "BankStatement" }, "tableId must be one of"],
    ["a weekly rule without days", { repeatPattern: "weekly" }, "at least one day"],
    ["a custom interval of 0", { repeatPattern: "custom", customIntervalDays: 0 }, "customIntervalDays"],
    ["a date field of another table", { conditionConfig: { dateField: "pvDate" } }, "dateField"],
    ["an incomplete-field rule without fields", { conditionType: "INCOMPLETE_FIELD", conditionConfig: { dateField: "date", fields: [] } }, "at least one field"],
    ["a field the table does not have", { conditionType: "INCOMPLETE_FIELD", conditionConfig: { dateField: "date", fields: ["pinHash"] } }, "unknown value: pinHash"],
    ["roles without any", { targetType: "ROLES", targetIds: [] }, "at least one recipient"],
    ["an unknown role", { targetType: "ROLES", targetIds: ["ROOT"] }, "unknown value: ROOT"],
    ["an empty message", { message: "" }, "message is required"],
  ])("refuse %s", async (_name, change, message) => {
    const admin = await ctx.signIn(ADMIN);
    const error = await errorOf(admin.call("create_reminder_config", { request: { ...DEPOSIT_RULE, ...change } }));
    expect(error.code).toBe(ErrorCode.INVALID_PARAMS);
    expect(error.message).toContain(message);
    expect(ctx.server().store.data.reminderConfigs).toEqual([]);
  });

  it("are for administrators only", async () => {
    const clerk = await ctx.signIn(CLERK);
    expect((await errorOf(clerk.call("get_reminder_configs"))).code).toBe(ErrorCode.FORBIDDEN);
  });

  it("test what the rule finds now, without a log", async () => {
    const admin = await ctx.signIn(ADMIN);
    const created = await admin.call("create_reminder_config", { request: DEPOSIT_RULE });
    expect(await admin.call("test_reminder_config", { id: created.id })).toMatchObject({
      conditionMet: true,
      configName: "Daily Deposit Entry",
      message: "Please enter today's deposits.",
      details: { status: "No entries with date on 2025-06-17" },
    });
    ctx.server().store.recordsOf("BANK_DEPOSIT").push(record({ date: midnight("2025-06-17") }));
    expect(await admin.call("test_reminder_config", { id: created.id })).toMatchObject({
      conditionMet: false,
      details: { status: "1 entry with date on 2025-06-17" },
    });
    expect(await admin.call("get_reminder_logs", { config_id: created.id })).toEqual([]);
  });

  it("are checked in their window once a day, logged, and fire to the users they target", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const created = await admin.call("create_reminder_config", { request: DEPOSIT_RULE });
    const hooks = ctx.server().hooks;

    clock.ms = at("2025-06-17", "08:59").getTime();
    expect(hooks.reminders.checkNow()).toEqual([]);
    clock.ms = at("2025-06-17", "09:00").getTime();
    expect(hooks.reminders.checkNow()).toEqual([
      { id: created.id, triggered: true, status: "No entries with date on 2025-06-17" },
    ]);
    const event = await admin.waitForEvent("REMINDER_TRIGGERED");
    expect(event.data).toEqual({ name: DEPOSIT_RULE.name, message: DEPOSIT_RULE.message, tableId: "BankDailyDeposit" });
    clock.ms = at("2025-06-17", "09:30").getTime();
    expect(hooks.reminders.checkNow()).toEqual([]);
    // Saved again unchanged it is not checked again that day; changed, it is.
    await admin.call("update_reminder_config", { id: created.id, request: DEPOSIT_RULE });
    expect(hooks.reminders.checkNow()).toEqual([]);
    await admin.call("update_reminder_config", { id: created.id, request: { ...DEPOSIT_RULE, checkWindowMinutes: 45 } });
    expect(hooks.reminders.checkNow()).toMatchObject([{ id: created.id, triggered: true }]);
    await admin.call("update_reminder_config", { id: created.id, request: DEPOSIT_RULE });

    // The next day an entry exists: checked, logged, not fired.
    ctx.server().store.recordsOf("BANK_DEPOSIT").push(record({ date: midnight("2025-06-18") }));
    clock.ms = at("2025-06-18", "10:00").getTime();
    expect(hooks.reminders.checkNow()).toMatchObject([{ triggered: false }]);

    const logs = await admin.call("get_reminder_logs", { config_id: created.id, limit: 50 });
    expect(logs.map((log: { triggered: boolean; checkedAt: string }) => [log.triggered, log.checkedAt])).toEqual([
      [false, at("2025-06-18", "10:00").toISOString()],
      [true, at("2025-06-17", "09:30").toISOString()],
      [true, at("2025-06-17", "09:00").toISOString()],
    ]);
    expect(JSON.parse(logs[2].details)).toMatchObject({ status: "No entries with date on 2025-06-17" });
    expect(await admin.call("get_reminder_logs", { config_id: created.id, limit: 1 })).toHaveLength(1);
    // One action item for the day it fired.
    const items = await admin.call("get_action_items", { limit: 50 });
    expect(items).toMatchObject([{ kind: "REMINDER_TRIGGERED", title: DEPOSIT_RULE.name, body: DEPOSIT_RULE.message }]);
    expect(JSON.parse(items[0].payload)).toMatchObject({ table: "BankDailyDeposit", reminderId: created.id });
    // The clerk has no permission for deposits: never told.
    expect(clerk.events.filter((e) => e.event === "REMINDER_TRIGGERED")).toEqual([]);
    expect(await clerk.call("get_action_items", { limit: 50 })).toEqual([]);
  });

  const DEPOSITS = [{ tableId: "bank-daily-deposits", allowedColumns: [], canDelete: false }];
  const DINA = { name: "Dina", pin: "7001", role: "USER" as const, permissions: DEPOSITS };
  const OMAR = { name: "Omar", pin: "7002", role: "USER" as const, permissions: DEPOSITS };

  it.each([
    // [targets of the rule, who is told and sees the item]
    [{ targetType: "PERMISSION", targetIds: [] }, ["Ada", "Dina", "Omar"]],
    [{ targetType: "ROLES", targetIds: ["USER"] }, ["Dina", "Omar"]],
    [{ targetType: "ROLES", targetIds: ["ADMIN"] }, ["Ada"]],
    [{ targetType: "USERS", targetIds: ["Dina"] }, ["Dina"]],
    [{ targetType: "USERS", targetIds: ["Ada", "Omar"] }, ["Ada", "Omar"]],
  ])("aimed at %j reach only %j, in the events and the action items", async (targets, reached) => {
    const clients = { Ada: await ctx.signIn(ADMIN), Dina: await ctx.signIn(DINA), Omar: await ctx.signIn(OMAR) };
    const idOf = (name: string) => ctx.server().store.data.users.find((user) => user.name === name)!.id;
    const targetIds = targets.targetType === "USERS" ? targets.targetIds.map(idOf) : targets.targetIds;
    await clients.Ada.call("create_reminder_config", { request: { ...DEPOSIT_RULE, ...targets, targetIds } });
    clock.ms = at("2025-06-17", "09:45").getTime();
    expect(ctx.server().hooks.reminders.checkNow()).toMatchObject([{ triggered: true }]);
    // Events pushed to a socket arrive before the reply to a later call on it.
    for (const [name, client] of Object.entries(clients)) {
      const told = reached.includes(name);
      const items = await client.call("get_action_items", { limit: 50 });
      expect(items.map((item: { title: string }) => item.title), name).toEqual(told ? [DEPOSIT_RULE.name] : []);
      expect(client.events.some((e) => e.event === "REMINDER_TRIGGERED"), name).toBe(told);
      expect(client.events.some((e) => e.event === "ACTION_ITEMS_CHANGED"), name).toBe(told);
    }
  });

  it("are skipped while switched off", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("create_reminder_config", { request: { ...DEPOSIT_RULE, isActive: false } });
    expect(ctx.server().hooks.reminders.checkNow()).toEqual([]);
  });

  it("are checked through the HTTP test control", async () => {
    const admin = await ctx.signIn(ADMIN);
    const created = await admin.call("create_reminder_config", { request: DEPOSIT_RULE });
    const reply = await http(ctx.server().url, "POST", "/__test/reminders", { body: JSON.stringify({ checkNow: true, intervalMs: 0 }) });
    expect(reply.status).toBe(200);
    expect(reply.json()).toEqual({ checked: [{ id: created.id, triggered: true, status: "No entries with date on 2025-06-17" }] });
    const bad = await http(ctx.server().url, "POST", "/__test/reminders", { body: JSON.stringify({ intervalMs: "soon" }) });
    expect(bad.status).toBe(400);
  });
});
