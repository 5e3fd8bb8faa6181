import { describe, expect, it } from "vitest";
import type { User } from "@/lib/types";
import { describeInTimeZones } from "@/tests/timeZones";
import {
  actionItemKindLabel,
  actionItemPayload,
  actionItemTarget,
  canUserSeeTable,
  getActionItemRecordId,
  getActionItemRoute,
  inboxBadgeText,
  inboxButtonTitle,
  inboxSummaryText,
  msUntilDailyRefresh,
  summarizeNotifications,
  tableIdOfRecordType,
  timeOfDay,
} from "./rules";

const user = (role: "ADMIN" | "USER", ...tables: string[]): User => ({
  id: "u1",
  name: "Ann",
  role,
  permissions: tables.map((tableId) => ({ tableId, allowedColumns: [], canDelete: false })),
});

describe("tables and permissions", () => {
  it.each([
    ["BankPayment", "bank-payments"],
    ["BankReceipt", "bank-receipts"],
    ["BankDailyDeposit", "bank-daily-deposits"],
    ["bank-receipts", "bank-receipts"],
    ["BankStatement", "BankStatement"],
    ["toString", "toString"],
  ])("maps %s to %s", (table, tableId) => {
    expect(tableIdOfRecordType(table)).toBe(tableId);
  });

  it.each<[string, User | null, string, boolean]>([
    ["no user", null, "BankPayment", false],
    ["an administrator without permissions", user("ADMIN"), "BankReceipt", true],
    ["a receipts clerk, record type", user("USER", "bank-receipts"), "BankReceipt", true],
    ["a receipts clerk, table id", user("USER", "bank-receipts"), "bank-receipts", true],
    ["a payments clerk", user("USER", "bank-payments"), "BankReceipt", false],
    ["a user without permissions", user("USER"), "BankPayment", false],
    ["a user with permissions left out", { id: "u", name: "x", role: "USER" }, "BankPayment", false],
  ])("%s sees %s: %s", (_name, who, table, expected) => {
    expect(canUserSeeTable(who, table)).toBe(expected);
  });
});

describe("summarizeNotifications", () => {
  const n = (i: number) => ({ title: `T${i}`, body: `B${i}` });
  it.each([
    [[], null],
    [[n(1)], n(1)],
    [[n(1), n(2)], { title: "2 items need action", body: "B1 · B2 — open the notifications panel" }],
    [[n(1), n(2), n(3)], { title: "3 items need action", body: "B1 · B2 · and 1 more — open the notifications panel" }],
    [
      [n(1), n(2), n(3), n(4), n(5)],
      { title: "5 items need action", body: "B1 · B2 · and 3 more — open the notifications panel" },
    ],
  ])("%j → %j", (given, expected) => {
    expect(summarizeNotifications(given)).toEqual(expected);
  });
});

describe("action items", () => {
  const item = (payload: string | null | undefined, kind?: string) => ({ id: "a", payload, kind });

  it.each<[string | null | undefined, Record<string, unknown>]>([
    [undefined, {}],
    [null, {}],
    ["", {}],
    ["not json", {}],
    ["[1,2]", {}],
    ["null", {}],
    ['"text"', {}],
    ['{"table":"BankPayment","recordId":"p1"}', { table: "BankPayment", recordId: "p1" }],
  ])("reads the payload %j as %j", (payload, expected) => {
    expect(actionItemPayload(item(payload))).toEqual(expected);
  });

  it.each<[string, string | null, string | null, { route: string; recordId: string } | null]>([
    ['{"table":"BankPayment","recordId":"p1"}', "/bank-payments", "p1", { route: "/bank-payments", recordId: "p1" }],
    ['{"tableId":"bank-receipts","recordId":"r1"}', "/bank-receipts", "r1", { route: "/bank-receipts", recordId: "r1" }],
    [
      '{"table":"","tableId":"BankDailyDeposit","recordId":"d1"}',
      "/bank-daily-deposits",
      "d1",
      {
        route: "/bank-daily-deposits",
        recordId: "d1",
      },
    ],
    ['{"tableId":"bank-receipts"}', "/bank-receipts", null, null],
    ['{"tableId":"bank-receipts","recordId":""}', "/bank-receipts", null, null],
    ['{"tableId":"bank-receipts","recordId":7}', "/bank-receipts", null, null],
    ['{"recordId":"p1"}', null, "p1", null],
    ["not json", null, null, null],
    ['{"table":"/evil.example","recordId":"p1"}', "//evil.example", "p1", null],
    ['{"tableId":"https://evil.example/x","recordId":"p1"}', "/https://evil.example/x", "p1", null],
    ['{"table":"BankStatement","recordId":"s1"}', "/BankStatement", "s1", null],
    ['{"table":"admin/users","recordId":"u1"}', "/admin/users", "u1", null],
    ['{"table":{"x":1},"recordId":"p1"}', null, "p1", null],
  ])("%s: route %j, record %j, opens %j", (payload, route, recordId, target) => {
    expect(getActionItemRoute(item(payload))).toBe(route);
    expect(getActionItemRecordId(item(payload))).toBe(recordId);
    expect(actionItemTarget(item(payload))).toEqual(target);
  });

  it.each([
    ["PAYMENT_ACTION_NEEDED", "Action needed"],
    ["REMINDER_TRIGGERED", "Reminder"],
    ["SOMETHING_ELSE", "Notification"],
    [undefined, "Notification"],
  ])("labels the kind %s as %s", (kind, label) => {
    expect(actionItemKindLabel(item(null, kind))).toBe(label);
  });
});

describe("inbox texts", () => {
  it.each([
    [0, "Notifications", null, "Nothing needs action today"],
    [1, "1 item need action", "1", "1 entry need action today"],
    [2, "2 items need action", "2", "2 entries need action today"],
    [99, "99 items need action", "99", "99 entries need action today"],
    [100, "100 items need action", "99+", "100 entries need action today"],
  ])("%i items: %s, badge %j, %s", (count, title, badge, summary) => {
    expect(inboxButtonTitle(count)).toBe(title);
    expect(inboxBadgeText(count)).toBe(badge);
    expect(inboxSummaryText(count)).toBe(summary);
  });
});

describeInTimeZones("daily refresh time", () => {
  it.each([
    // [now, local time, ms until it fires]
    [[2025, 2, 10, 23, 59, 59, 0], 6000],
    [[2025, 2, 10, 0, 0, 1, 0], 24 * 3600_000 + 4000],
    [[2025, 2, 10, 0, 0, 4, 500], 24 * 3600_000 + 500],
    [[2025, 2, 10, 12, 0, 0, 0], 12 * 3600_000 + 5000],
    [[2025, 11, 31, 23, 59, 59, 500], 5500],
  ] as const)("from %j fires in %i ms", (parts, ms) => {
    const now = new Date(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
    expect(msUntilDailyRefresh(now)).toBe(ms);
    const fires = new Date(now.getTime() + ms);
    expect([fires.getHours(), fires.getMinutes(), fires.getSeconds()]).toEqual([0, 0, 5]);
  });

  it.each([
    ["2025-03-10T08:07:00", "08:07"],
    ["not a time", ""],
    [null, ""],
    ["", ""],
  ])("shows %j as %j", (stamp, shown) => {
    expect(timeOfDay(stamp)).toBe(shown);
  });
});
