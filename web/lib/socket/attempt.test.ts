import { describe, expect, it, vi } from "vitest";
import { recordingLogger, settle } from "@/tests/fakeSocket";
import { setup, handshake, established, outcome, onFakeClockWithEmptyStorage } from "@/tests/socketClient";
import { WSClient } from "./client";

onFakeClockWithEmptyStorage();

describe("WSClient connection attempt", () => {
  it("connects an address with a scheme directly, reporting each phase", async () => {
    const { client, factory, raised, statuses, fetched } = setup();
    const connecting = outcome(client.connect("  https://host "));
    expect(fetched).toEqual([]);
    expect(factory.last.url).toBe("wss://host/ws");
    expect(client.status).toEqual({ connected: false, url: "wss://host/ws", error: null, state: "connecting" });

    factory.last.open();
    expect(client.status).toMatchObject({ state: "connected", connected: false });
    await settle();
    const auth = factory.last.request("auth");
    expect(auth.params).toEqual({ app_version: "3.2.8", platform: "darwin" });
    expect(factory.last.rawSent[0]).toBe(JSON.stringify({ id: auth.id, command: "auth", params: auth.params }));
    expect(auth.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);

    factory.last.replySuccess("auth", { authenticated: true, user_resumed: true });
    await settle();
    expect(connecting).toMatchObject({ done: true, value: undefined });
    expect(client.status).toEqual({ connected: true, url: "wss://host/ws", error: null, state: "connected" });
    expect(raised).toEqual([{ name: "WS_RECONNECTED", detail: { userResumed: true }, connected: true }]);
    expect(statuses.map((s) => s.state)).toEqual(["disconnected", "connecting", "connected", "connected"]);
  });

  it("treats a scheme in capitals as a scheme", async () => {
    const { client, factory, fetched } = setup();
    outcome(client.connect("HTTP://h:1"));
    expect(fetched).toEqual([]);
    expect(factory.last.url).toBe("ws://h:1/ws");
  });

  it("times out a socket that does not open within 8 s", async () => {
    const { client, factory, log } = setup();
    const connecting = outcome(client.connect("ws://h/ws"));
    await vi.advanceTimersByTimeAsync(7999);
    expect(connecting.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const text = "Connection timed out after 8s — check the server URL and port";
    expect(connecting.error).toEqual(new Error(text));
    expect(client.status).toEqual({ connected: false, url: "ws://h/ws", error: text, state: "disconnected" });
    expect(factory.last.closedByClient).toBe(true);
    expect(factory.last.onclose).toBeNull();
    expect(log.lines).toContainEqual({ level: "warn", text: `[WSClient] ${text}` });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(factory.sockets.length).toBe(1);
  });

  it("fails a first connect whose socket closes before opening, naming the host it could not reach, without reconnecting", async () => {
    const { client, factory } = setup();
    const connecting = outcome(client.connect("http://nohost.invalid:2577"));
    factory.last.drop(1006);
    await settle();
    expect(connecting.error).toEqual(new Error("Could not reach nohost.invalid:2577"));
    expect(client.status).toMatchObject({
      state: "disconnected",
      url: "ws://nohost.invalid:2577/ws",
      error: "Could not reach nohost.invalid:2577",
    });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(factory.sockets.length).toBe(1);
  });

  it("reports a socket that closes during the first handshake", async () => {
    const { client, factory } = setup();
    const connecting = outcome(client.connect("ws://h/ws"));
    factory.last.open();
    await settle();
    factory.last.drop(1011);
    await settle();
    expect(connecting.error).toEqual(new Error("Connection closed"));
    expect(client.status).toMatchObject({ error: "Authentication failed: Error: Connection closed", state: "disconnected" });
  });

  it("reports a socket the web view refuses to create", async () => {
    const log = recordingLogger();
    const client = new WSClient({
      logger: log,
      createSocket: () => {
        throw new SyntaxError("The URL 'ws://bad host/ws' is invalid");
      },
    });
    const connecting = outcome(client.connect("ws://bad host/ws"));
    await settle();
    expect(connecting.error).toBeInstanceOf(SyntaxError);
    expect(client.status).toMatchObject({
      state: "disconnected",
      error: "Connection failed: SyntaxError: The URL 'ws://bad host/ws' is invalid",
    });
    expect(log.texts("error")[0]).toMatch(/^\[WSClient\] Failed to create connection: SyntaxError/);
  });

  it("ignores notifications from a socket that is no longer current", async () => {
    const { client, factory, raised } = await established();
    const old = factory.last;
    const oldClose = old.onclose!;
    const oldMessage = old.onmessage!;
    client.disconnect();
    const connecting = client.connect("ws://h:2577/ws");
    await handshake(factory.last);
    await connecting;
    oldClose({ code: 1006 });
    oldMessage({ data: JSON.stringify({ event: "DATA_CHANGED", data: { id: "1" } }) });
    expect(client.status).toMatchObject({ connected: true, state: "connected" });
    expect(raised.map((r) => r.name)).toEqual(["WS_RECONNECTED", "WS_RECONNECTED"]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(factory.sockets.length).toBe(2);
  });
});
