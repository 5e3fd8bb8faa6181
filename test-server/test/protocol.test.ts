import { describe, expect, it, vi } from "vitest";
import { TestClient } from "../src/client.ts";
import { ErrorCode } from "../src/protocol.ts";
import { ADMIN, repliesFor, useServer } from "./helpers.ts";

const ANNOUNCEMENT = { platform: "darwin", version: "3.3.0", file: { name: "VELK-3.3.0.dmg", size: 10, sha256: "ab" } };

describe("handshake", () => {
  const ctx = useServer();

  it.each([
    ["the web client", { app_version: "3.2.8", platform: "darwin" }],
    ["the native client", {}],
  ])("admits %s", async (_who, params) => {
    const client = await ctx.connectRaw();
    const reply = await client.request("auth", params);
    expect(reply).toEqual({
      id: reply.id,
      status: "success",
      result: { authenticated: true, update: null, user_resumed: false },
    });
  });

  it("refuses every other command until auth has succeeded", async () => {
    const client = await ctx.connectRaw();
    const before = await client.request("check_admin");
    expect(before.error?.code).toBe(ErrorCode.NOT_AUTHENTICATED);
    await client.call("auth", {});
    expect(await client.call("check_admin")).toBe(false);
  });

  it("rejects auth parameters of the wrong type", async () => {
    const client = await ctx.connectRaw();
    const reply = await client.request("auth", { app_version: 3 });
    expect(reply.status).toBe("error");
    expect(reply.error?.message).toBe("app_version must be a text");
  });

  it("carries the update announcement set by a test", async () => {
    ctx.server().hooks.setUpdateAnnouncement(ANNOUNCEMENT);
    const client = await ctx.connectRaw();
    expect((await client.call("auth", {})).update).toEqual(ANNOUNCEMENT);
  });

  it("refuses auth on request, with an error or with authenticated false", async () => {
    const { hooks } = ctx.server();
    hooks.refuseAuth("error", "Server is shutting down");
    const refused = await (await ctx.connectRaw()).request("auth", {});
    expect(refused.error?.message).toBe("Server is shutting down");

    hooks.refuseAuth("unauthenticated");
    const client = await ctx.connectRaw();
    expect((await client.call("auth", {})).authenticated).toBe(false);
    expect((await client.request("check_admin")).error?.code).toBe(ErrorCode.NOT_AUTHENTICATED);

    hooks.refuseAuth(null);
    expect((await client.call("auth", {})).authenticated).toBe(true);
  });

  it("signs a new connection in again with a session token, until logout ends the session", async () => {
    const first = await ctx.signIn(ADMIN);
    const resumed = await ctx.connectRaw();
    const auth = await resumed.call("auth", { app_version: "3.2.8", platform: "darwin", session_token: first.token });
    expect(auth.user_resumed).toBe(true);
    expect((await resumed.call("get_current_user")).name).toBe(ADMIN.name);

    await first.call("logout", { session_token: first.token });
    expect(await first.call("get_current_user")).toBeNull();
    // Every connection the session had signed in is signed out with it.
    expect(await resumed.call("get_current_user")).toBeNull();

    const late = await ctx.connectRaw();
    const again = await late.call("auth", { app_version: "3.2.8", platform: "darwin", session_token: first.token });
    expect(again).toEqual({ authenticated: true, update: null, user_resumed: false });
  });

  it("gives each connection its own session token", async () => {
    const a = await ctx.signIn(ADMIN);
    const b = await ctx.signIn(ADMIN);
    expect(a.token).not.toBe(b.token);
    await a.call("logout", { session_token: a.token });
    expect((await b.call("get_current_user"))?.name).toBe(ADMIN.name);
  });
});

describe("frames", () => {
  const ctx = useServer();

  it("answers every request exactly once, failures included", async () => {
    const client = await ctx.connect();
    const frames = [
      { id: "ok", command: "check_admin", params: {} },
      { id: "no-params", command: "check_admin" },
      { id: "unknown", command: "launch_rockets", params: {} },
      { id: "bad-params", command: "check_admin", params: [1, 2] },
      { id: "no-command", params: {} },
    ];
    for (const frame of frames) client.sendRaw(JSON.stringify(frame));
    const expected: Record<string, [string, number | undefined]> = {
      ok: ["success", undefined],
      "no-params": ["success", undefined],
      unknown: ["error", ErrorCode.UNKNOWN_COMMAND],
      "bad-params": ["error", ErrorCode.INVALID_PARAMS],
      "no-command": ["error", ErrorCode.INVALID_REQUEST],
    };
    for (const [id, [status, code]] of Object.entries(expected)) {
      const replies = await repliesFor(client, id);
      expect(replies, id).toHaveLength(1);
      expect(replies[0].status, id).toBe(status);
      expect(replies[0].error?.code, id).toBe(code);
    }
    expect(client.replies.find((r) => r.id === "unknown")?.error?.message).toBe("Unknown command: launch_rockets");
  });

  it("answers a frame that is not JSON with an error without an id", async () => {
    const client = await ctx.connect();
    client.sendRaw("{not json");
    const replies = await repliesFor(client, null);
    expect(replies).toEqual([
      { id: null, status: "error", error: { code: ErrorCode.PARSE_ERROR, message: "Malformed JSON frame" } },
    ]);
  });
});

describe("test hooks", () => {
  const ctx = useServer();

  it("pushes events to authenticated connections only", async () => {
    const authed = await ctx.connect();
    const fresh = await ctx.connectRaw();
    ctx.server().hooks.push("NOTIFICATION", { title: "Hi", body: "There", dedupKey: "k" });
    expect((await authed.waitForEvent("NOTIFICATION")).data).toEqual({ title: "Hi", body: "There", dedupKey: "k" });
    await fresh.drained();
    expect(fresh.events).toEqual([]);
  });

  it.each(["WS_RECONNECTED", "SERVER_CONNECTION_STATUS", "BAD NAME"])("refuses to push %s", (name) => {
    expect(() => ctx.server().hooks.push(name, null)).toThrow();
  });

  it("delays and drops replies of chosen commands while still running them", async () => {
    const { hooks } = ctx.server();
    const client = await ctx.connect();
    hooks.delayReplies(300, { commands: ["check_admin"], times: 1 });
    const started = Date.now();
    const slow = client.request("check_admin", {}, "slow");
    await client.request("check_admin", {}, "fast");
    // Only the first reply was held back: the second overtook it.
    expect(client.replies.map((r) => r.id).filter((id) => id === "slow" || id === "fast")).toEqual(["fast"]);
    expect((await slow).status).toBe("success");
    expect(Date.now() - started).toBeGreaterThanOrEqual(290);

    hooks.dropReplies({ commands: ["setup_admin"] });
    const id = "dropped";
    void client.request("setup_admin", { name: "Root", pin: "9090" }, id);
    // The command runs all the same; once it has, its reply would have been sent.
    await vi.waitFor(async () => expect(await client.call("check_admin")).toBe(true), { timeout: 10_000, interval: 50 });
    await client.drained();
    expect(client.replies.filter((r) => r.id === id)).toEqual([]);
  });

  it("holds the replies of chosen commands until let go, the command having run", async () => {
    const { hooks } = ctx.server();
    const client = await ctx.connect();
    const release = hooks.holdReplies({ commands: ["setup_admin"], times: 1 });
    const held = client.request("setup_admin", { name: "Root", pin: "9090" }, "held");
    // The command runs meanwhile; other replies go out.
    await vi.waitFor(async () => expect(await client.call("check_admin")).toBe(true), { timeout: 10_000, interval: 50 });
    await client.drained();
    expect(client.replies.filter((r) => r.id === "held")).toEqual([]);
    release();
    expect((await held).status).toBe("success");

    // Clearing the rules lets held replies go too.
    hooks.holdReplies({ commands: ["check_admin"] });
    const second = client.request("check_admin", {}, "cleared");
    await client.drained();
    expect(client.replies.filter((r) => r.id === "cleared")).toEqual([]);
    hooks.clearReplyRules();
    expect((await second).status).toBe("success");
  });

  it("refuses chosen commands without running them, then answers again", async () => {
    const { hooks, store } = ctx.server();
    const client = await ctx.signIn(ADMIN);
    const request = { year: 2025, pvNo: "7", amount: 10 };
    const created = (await client.call("create_bank_payment", { request })) as { id: string };
    hooks.failCommands("Database is locked", { commands: ["update_bank_payment"], times: 1 });
    const refused = await client.request("update_bank_payment", { id: created.id, request: { ref: "x" } });
    expect(refused.error).toEqual({ code: ErrorCode.INTERNAL, message: "Database is locked" });
    expect(store.data.records.BANK_PAYMENT?.[0]?.ref).toBeUndefined();
    // Other commands, and the same command once the rule is used up, run as usual.
    expect(await client.call("get_next_slno", { entityType: "BANK_PAYMENT", year: 2025 })).toBe(2);
    expect(await client.call("update_bank_payment", { id: created.id, request: { ref: "x" } })).toMatchObject({ ref: "x" });
    const events = client.events.filter((e) => e.event === "DATA_CHANGED").map((e) => (e.data as { action: string }).action);
    expect(events).toEqual(["create", "update"]);
  });

  it("closes connections on request", async () => {
    const client = await ctx.connect();
    const closed = client.closed();
    ctx.server().hooks.closeConnections({ code: 4000 });
    expect(await closed).toBe(4000);
  });

  it("refuses socket upgrades outside /ws", async () => {
    await expect(TestClient.connect(ctx.server().wsUrl.replace("/ws", "/other"))).rejects.toThrow();
  });
});
