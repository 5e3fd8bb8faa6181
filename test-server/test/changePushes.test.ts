// The settings groups a change pushes as `DATA_CHANGED {key}` to every other
// window, with the client_id of the command that caused it: users and their
// permissions, remembered values, reminder rules and the backup's settings.
// A refused command pushes nothing.
import { describe, expect, it } from "vitest";
import type { TestClient } from "../src/client.ts";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const RULE = {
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
const MEMORY = { tableId: "bank-payments", columnId: "description", value: "Office rent" };

type Ids = { clerk: string; memory: string; rule: string };
interface Case {
  command: string;
  key: string;
  params: (ids: Ids) => Record<string, unknown>;
  /** The same command refused. */
  refused: (ids: Ids) => Record<string, unknown>;
}

const CASES: Case[] = [
  {
    command: "create_user",
    key: "users",
    params: () => ({ request: { name: "Carl", pin: "2468", role: "USER" } }),
    refused: () => ({ request: { name: "Carl", pin: "5555", role: "USER" } }),
  },
  {
    command: "update_user",
    key: "users",
    params: ({ clerk }) => ({ id: clerk, request: { role: "ADMIN" } }),
    refused: () => ({ id: "no-such-user", request: { role: "ADMIN" } }),
  },
  {
    command: "update_user",
    key: "users",
    params: ({ clerk }) => ({ id: clerk, request: { pin: "2468" } }),
    refused: ({ clerk }) => ({ id: clerk, request: { pin: ADMIN.pin } }),
  },
  {
    command: "delete_user",
    key: "users",
    params: ({ clerk }) => ({ id: clerk }),
    refused: () => ({ id: "no-such-user" }),
  },
  {
    command: "save_user_permissions",
    key: "users",
    params: ({ clerk }) => ({
      request: {
        userId: clerk,
        permissions: [{ tableId: "bank-receipts", allowedColumns: ["date", "amount"], canDelete: true }],
      },
    }),
    refused: ({ clerk }) => ({ request: { userId: clerk, permissions: "all" } }),
  },
  {
    command: "record_field_memory",
    key: "fieldMemory",
    params: () => ({ request: { ...MEMORY, value: "Freight" } }),
    refused: () => ({ request: { ...MEMORY, value: " " } }),
  },
  {
    command: "update_field_memory",
    key: "fieldMemory",
    params: ({ memory }) => ({ id: memory, request: { value: "Office rent, Q2" } }),
    refused: ({ memory }) => ({ id: memory, request: { value: "" } }),
  },
  {
    command: "delete_field_memory",
    key: "fieldMemory",
    params: ({ memory }) => ({ id: memory }),
    refused: () => ({ id: "no-such-memory" }),
  },
  {
    command: "create_reminder_config",
    key: "reminders",
    params: () => ({ request: { ...RULE, name: "Second check" } }),
    refused: () => ({ request: { ...RULE, triggerTime: "25:00" } }),
  },
  {
    command: "update_reminder_config",
    key: "reminders",
    params: ({ rule }) => ({ id: rule, request: { ...RULE, triggerTime: "11:30", message: "Changed by two" } }),
    refused: ({ rule }) => ({ id: rule, request: { ...RULE, triggerTime: "11:75" } }),
  },
  {
    command: "update_reminder_config",
    key: "reminders",
    params: ({ rule }) => ({ id: rule, request: { isActive: false } }),
    refused: () => ({ id: "no-such-rule", request: { isActive: false } }),
  },
  {
    command: "delete_reminder_config",
    key: "reminders",
    params: ({ rule }) => ({ id: rule }),
    refused: () => ({ id: "no-such-rule" }),
  },
  {
    command: "save_backup_settings",
    key: "backup",
    params: () => ({ request: { schedule: "15 5 * * *", retentionLocalDays: 9, retentionSftpDays: 45 } }),
    refused: () => ({ request: { schedule: "at five" } }),
  },
  {
    command: "run_backup_now",
    key: "backup",
    params: () => ({ request: { retentionLocalDays: 9 } }),
    refused: () => ({ request: { retentionLocalDays: 0 } }),
  },
  {
    command: "test_backup_connection",
    key: "backup",
    params: () => ({ request: { sftpHost: "backup.example.com", sftpUser: "velk" } }),
    refused: () => ({ request: { sftpPort: 0 } }),
  },
];

describe("pushed changes of settings groups", () => {
  const ctx = useServer();

  /** An administrator causing the changes, another window watching, and the items to change. */
  async function watched() {
    const admin = await ctx.signIn(ADMIN);
    const watcher = await ctx.connect();
    ctx.server().hooks.backup.hold(true);
    const clerk = (await ctx.server().hooks.createUser(CLERK)).id;
    const memory = (await admin.call("record_field_memory", { request: MEMORY })).id;
    const rule = (await admin.call("create_reminder_config", { request: RULE })).id;
    // What the set-up pushed is heard, so only what follows is counted.
    await watcher.waitForEvent("DATA_CHANGED", (d) => d.key === "reminders");
    return { admin, watcher, ids: { clerk, memory, rule } };
  }

  /** The `DATA_CHANGED` events the watcher hears from now on, once it has heard the one of `clientId`. */
  const hearing = (watcher: TestClient) => {
    const from = watcher.events.length;
    return async (clientId: string) => {
      await watcher.waitForEvent("DATA_CHANGED", (d) => d.client_id === clientId);
      return watcher.events
        .slice(from)
        .filter((e) => e.event === "DATA_CHANGED")
        .map((e) => e.data);
    };
  };

  it.each(CASES)(
    "$command pushes {key: $key} with the cause's client_id, and nothing when refused",
    async ({ command, key, params, refused }) => {
      const { admin, watcher, ids } = await watched();
      const heard = hearing(watcher);
      await errorOf(admin.call(command, { ...refused(ids), client_id: "refused-1" }));
      await admin.call(command, { ...params(ids), client_id: "cause-1" });
      // Events keep their order: the change after the refusal is the first the watcher hears.
      expect(await heard("cause-1")).toEqual([{ key, client_id: "cause-1" }]);
    },
  );

  it("setup_admin pushes {key: users} to the windows waiting for the first administrator, and nothing when refused", async () => {
    const [watcher, setter] = [await ctx.connect(), await ctx.connect()];
    const heard = hearing(watcher);
    await setter.call("setup_admin", { name: "Ada", pin: "1357", client_id: "cause-1" });
    await errorOf(setter.call("setup_admin", { name: "Bea", pin: "2468", client_id: "refused-1" }));
    await setter.call("login", { pin: "1357" });
    await setter.call("save_app_setting", { key: "dateFormat", request: { value: "dd/MM/yyyy" }, client_id: "after-1" });
    expect(await heard("after-1")).toEqual([
      { key: "users", client_id: "cause-1" },
      { key: "appSettings", client_id: "after-1" },
    ]);
  });

  it("a backup run that carries no settings stores none and pushes no change of them", async () => {
    const { admin, watcher } = await watched();
    const heard = hearing(watcher);
    await admin.call("run_backup_now", { client_id: "run-1" });
    await admin.call("save_app_setting", { key: "dateFormat", request: { value: "dd/MM/yyyy" }, client_id: "after-1" });
    expect(await heard("after-1")).toEqual([{ key: "appSettings", client_id: "after-1" }]);
  });
});
