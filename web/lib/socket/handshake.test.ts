import { describe, expect, it, vi } from "vitest";
import { settle, type FakeSocket } from "@/tests/fakeSocket";
import { setup, handshake, outcome, onFakeClockWithEmptyStorage } from "@/tests/socketClient";

onFakeClockWithEmptyStorage();

describe("WSClient handshake", () => {
  it("raises the announced update after WS_RECONNECTED", async () => {
    const { client, factory, raised, log } = setup();
    const update = { platform: "darwin", version: "9.0.0", file: { name: "a.dmg", size: 1, sha256: "ab" } };
    const connecting = client.connect("ws://h/ws");
    await handshake(factory.last, { authenticated: true, update });
    await connecting;
    expect(raised.map((r) => [r.name, r.detail])).toEqual([
      ["WS_RECONNECTED", { userResumed: false }],
      ["APP_UPDATE_AVAILABLE", update],
    ]);
    expect(log.texts("info")).toContain("[WSClient] Server reports a pending app update");
  });

  it("fails the handshake and ends without reconnection", async () => {
    const cases: { name: string; act: (s: FakeSocket) => Promise<void>; status: string; error: string }[] = [
      {
        name: "error reply",
        act: async (s) => s.replyError("auth", "Version too old"),
        status: "Authentication failed: Error: Version too old",
        error: "Version too old",
      },
      {
        name: "error reply without message",
        act: async (s) => s.replyError("auth"),
        status: "Authentication failed: Error: Auth failed",
        error: "Auth failed",
      },
      {
        name: "status in other letter case",
        act: async (s) => s.receive({ id: s.request("auth").id, status: "Success", result: { authenticated: true } }),
        status: "Authentication failed: Error: Auth failed",
        error: "Auth failed",
      },
      {
        name: "time-out",
        act: async () => {
          await vi.advanceTimersByTimeAsync(9999);
          await vi.advanceTimersByTimeAsync(1);
        },
        status: "Authentication failed: Error: Auth timed out",
        error: "Auth timed out",
      },
      {
        name: "authenticated false",
        act: async (s) => s.replySuccess("auth", { authenticated: false }),
        status: "Authentication returned false",
        error: "Authentication returned false",
      },
      {
        name: "null result",
        act: async (s) => s.replySuccess("auth", null),
        status: "Authentication returned false",
        error: "Authentication returned false",
      },
    ];
    for (const c of cases) {
      const { client, factory, raised } = setup();
      const connecting = outcome(client.connect("ws://h/ws"));
      const socket = factory.last;
      socket.open();
      await settle();
      await c.act(socket);
      await settle();
      expect(connecting.error, c.name).toEqual(new Error(c.error));
      expect(client.status, c.name).toEqual({ connected: false, url: "ws://h/ws", error: c.status, state: "disconnected" });
      expect(socket.closedByClient, c.name).toBe(true);
      expect(raised, c.name).toEqual([]);
      await vi.advanceTimersByTimeAsync(120_000);
      expect(factory.sockets.length, c.name).toBe(1);
    }
  });

  it("fails the handshake when the native identity cannot be read", async () => {
    const { client, factory } = setup({ identityFails: "updater broke" });
    const connecting = outcome(client.connect("ws://h/ws"));
    factory.last.open();
    await settle();
    expect(connecting.error).toBe("updater broke");
    expect(client.status.error).toBe("Authentication failed: updater broke");
  });
});
