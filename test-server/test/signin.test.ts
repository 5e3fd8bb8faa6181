import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import { ADMIN, CLERK, FakeClock, useServer, errorOf, storedValues } from "./helpers.ts";

describe("first administrator", () => {
  const ctx = useServer();

  it("is set up once, with the name exactly as typed, and then signs in by PIN", async () => {
    const client = await ctx.connect();
    expect(await client.call("check_admin")).toBe(false);
    const admin = await client.call("setup_admin", { name: "  Ada Lovelace ", pin: "2468" });
    expect(admin).toMatchObject({ name: "  Ada Lovelace ", role: "ADMIN", isActive: true, permissions: [] });
    expect(admin).not.toHaveProperty("pinHash");
    expect(await client.call("check_admin")).toBe(true);
    // Setting up does not sign in.
    expect(await client.call("get_current_user")).toBeNull();

    expect(await errorOf(client.call("setup_admin", { name: "Eve", pin: "1357" }))).toEqual({
      code: ErrorCode.CONFLICT,
      message: "An administrator already exists",
    });

    const login = await client.call("login", { pin: "2468" });
    expect(login).toMatchObject({ name: "  Ada Lovelace ", role: "ADMIN" });
    expect(login.sessionToken).toMatch(/^[A-Za-z0-9_-]{40,}$/);
    expect(await client.call("get_current_user")).toMatchObject({ id: admin.id, name: admin.name, role: "ADMIN" });
  });

  it("keeps only a salted hash of each PIN", async () => {
    const client = await ctx.connect();
    await client.call("setup_admin", { name: "Ada", pin: "2468" });
    expect(storedValues(ctx.server().store.data)).not.toContain("2468");
    expect(ctx.server().store.data.users[0].pinHash).toMatch(/^scrypt\$\d+\$[0-9a-f]{32}\$[0-9a-f]{64}$/);
  });

  it.each([
    [{ name: "Ada", pin: "12a4" }, "PIN must be exactly 4 digits"],
    [{ name: "Ada", pin: "123" }, "PIN must be exactly 4 digits"],
    [{ name: "Ada", pin: 1234 }, "PIN must be exactly 4 digits"],
    [{ name: "   ", pin: "1234" }, "Name is required"],
    [{ pin: "1234" }, "Name is required"],
  ])("refuses %j", async (params, message) => {
    const client = await ctx.connect();
    expect((await errorOf(client.call("setup_admin", params))).message).toBe(message);
    expect(await client.call("check_admin")).toBe(false);
  });
});

describe("sign-in rules", () => {
  const ctx = useServer();

  it("refuses a wrong PIN and answers null for the current user of a signed-out connection", async () => {
    await ctx.server().hooks.createUser(ADMIN);
    const client = await ctx.connect();
    expect(await errorOf(client.call("login", { pin: "0000" }))).toEqual({ code: ErrorCode.FORBIDDEN, message: "Invalid PIN" });
    expect(await client.call("get_current_user")).toBeNull();
  });

  it.each([
    ["get_users", {}],
    ["get_bank_payments", { year: 2025 }],
    ["create_bank_payment", { request: { year: 2025 } }],
    ["get_next_slno", { entityType: "BANK_PAYMENT", year: 2025 }],
    ["can_user_delete_record", { tableId: "bank-payments" }],
    ["get_recent_activities", { year: 2025 }],
    ["undo_last_action", { userId: null }],
    ["get_app_setting", { key: "dateFormat" }],
    ["save_table_preferences", { tableId: "bank-payments", request: { settings: {} } }],
    ["get_user_shortcuts", {}],
    ["upload_file", { fileName: "a.txt", fileData: [65] }],
  ])("refuses %s from a connection that is not signed in", async (command, params) => {
    const client = await ctx.connect();
    const reply = await client.request(command, params);
    expect(reply.error).toEqual({ code: ErrorCode.NOT_SIGNED_IN, message: "Not signed in" });
  });

  it("answers the public commands without a sign-in", async () => {
    const client = await ctx.connect();
    expect(await client.call("check_admin")).toBe(false);
    expect(await client.call("get_current_user")).toBeNull();
    expect(await client.call("logout", { session_token: null })).toBeNull();
  });

  it.each([
    ["get_users", {}],
    ["create_user", { request: { name: "Mallory", pin: "6666", role: "ADMIN", isActive: true } }],
    ["save_user_permissions", { request: { userId: "x", permissions: [] } }],
    ["delete_user", { id: "x" }],
  ])("lets only administrators run %s", async (command, params) => {
    await ctx.server().hooks.createUser(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const reply = await clerk.request(command, params);
    expect(reply.error).toEqual({ code: ErrorCode.FORBIDDEN, message: "Only an administrator may do this" });
  });

  it("lets an administrator manage users and their permissions", async () => {
    const admin = await ctx.signIn(ADMIN);
    const user = await admin.call("create_user", { request: { name: "Clerk", pin: "5555", role: "USER", isActive: true } });
    const permissions = [{ tableId: "bank-payments", allowedColumns: ["pvNo", "amount"], canDelete: true }];
    await admin.call("save_user_permissions", { request: { userId: user.id, permissions } });
    const users = await admin.call("get_users");
    expect(users.map((u: { name: string }) => u.name)).toEqual([ADMIN.name, "Clerk"]);
    expect(users[1].permissions).toEqual(permissions);

    const clerk = await ctx.signIn({ ...CLERK, name: "Clerk" });
    expect((await clerk.call("get_current_user")).permissions).toEqual(permissions);

    // A deactivated user is signed out at once and cannot sign in again.
    await admin.call("update_user", { id: user.id, request: { isActive: false } });
    expect(await clerk.call("get_current_user")).toBeNull();
    expect((await errorOf(clerk.call("login", { pin: "5555" }))).message).toBe("Invalid PIN");
  });

  it("keeps PINs apart and one administrator in place", async () => {
    const admin = await ctx.signIn(ADMIN);
    const me = await admin.call("get_current_user");
    expect((await errorOf(admin.call("create_user", { request: { name: "Twin", pin: ADMIN.pin, role: "USER" } }))).message).toBe(
      "This PIN is already taken; choose another",
    );
    expect((await errorOf(admin.call("delete_user", { id: me.id }))).message).toBe("At least one active administrator must remain");
    expect((await errorOf(admin.call("update_user", { id: me.id, request: { role: "USER" } }))).message).toBe(
      "At least one active administrator must remain",
    );
  });

  it("keeps each user's shortcuts", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const shortcuts = [{ actionId: "nav.home", binding: "Alt+KeyG" }];
    await admin.call("save_user_shortcuts", { request: { shortcuts } });
    expect(await admin.call("get_user_shortcuts")).toEqual(shortcuts);
    expect(await clerk.call("get_user_shortcuts")).toEqual([]);
  });
});

describe("wrong PINs", () => {
  const clock = new FakeClock();
  const ctx = useServer(() => ({ clock: clock.now, loginThrottle: { freeAttempts: 2, baseDelayMs: 1000, maxDelayMs: 4000 } }));

  it("are slowed down with a doubling pause that a right PIN clears", async () => {
    await ctx.server().hooks.createUser(ADMIN);
    const client = await ctx.connect();
    const attempt = (pin: string) => errorOf(client.call("login", { pin }));

    expect((await attempt("0001")).message).toBe("Invalid PIN");
    expect((await attempt("0002")).message).toBe("Invalid PIN");
    expect((await attempt("0003")).message).toBe("Invalid PIN"); // third: pause of 1 s
    // During the pause even the right PIN is not looked at.
    expect(await attempt(ADMIN.pin)).toEqual({
      code: ErrorCode.TOO_MANY_ATTEMPTS,
      message: "Too many wrong PINs. Try again in 1 second.",
    });
    clock.advance(1000);
    expect((await attempt("0004")).message).toBe("Invalid PIN"); // fourth: pause of 2 s
    clock.advance(1500);
    expect((await attempt(ADMIN.pin)).message).toBe("Too many wrong PINs. Try again in 1 second.");
    clock.advance(500);
    expect((await client.call("login", { pin: ADMIN.pin })).name).toBe(ADMIN.name);
    // The count starts over after a right PIN.
    expect((await attempt("0005")).message).toBe("Invalid PIN");
    expect((await attempt("0006")).message).toBe("Invalid PIN");
  });
});
