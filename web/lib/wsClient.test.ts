import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { recordingLogger, settle, socketFactory, type FakeSocket } from "@/tests/fakeSocket";
import packageJson from "../package.json";
import { SESSION_STORAGE_KEY, WSClient, type ConnectionStatus } from "./wsClient";

type Probe = { ok: boolean; status: number; body?: unknown; fail?: Error };

function setup(options: { probes?: Record<string, Probe>; identityFails?: unknown } = {}) {
  const factory = socketFactory();
  const log = recordingLogger();
  const events = new EventTarget();
  const raised: { name: string; detail: unknown; connected: boolean }[] = [];
  const fetched: string[] = [];
  const probeWaiters = new Map<string, (p: Probe) => void>();
  const client = new WSClient({
    createSocket: factory.create,
    logger: log,
    events: () => events,
    storage: () => localStorage,
    updaterIdentity: async () => {
      if (options.identityFails !== undefined) throw options.identityFails;
      return { app_version: "3.2.8", platform: "darwin" };
    },
    fetch: (url, init) => {
      fetched.push(url);
      const answer = (p: Probe) => {
        if (p.fail) throw p.fail;
        return { ok: p.ok, status: p.status, json: async () => p.body };
      };
      const scripted = options.probes?.[url];
      if (scripted) return Promise.resolve().then(() => answer(scripted));
      // Unscripted probes wait until the test answers them or the fetch is aborted.
      return new Promise((resolve, reject) => {
        probeWaiters.set(url, (p) => {
          try {
            resolve(answer(p));
          } catch (e) {
            reject(e);
          }
        });
        init.signal.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
      });
    },
  });
  for (const name of ["WS_RECONNECTED", "APP_UPDATE_AVAILABLE", "DATA_CHANGED"]) {
    events.addEventListener(name, (e) =>
      raised.push({ name, detail: (e as CustomEvent).detail, connected: client.status.connected }),
    );
  }
  const statuses: ConnectionStatus[] = [];
  client.subscribe((s) => statuses.push(s));
  return { client, factory, log, raised, fetched, probeWaiters, statuses };
}

/** Opens the latest socket and answers its handshake. */
async function handshake(socket: FakeSocket, result: unknown = { authenticated: true }) {
  socket.open();
  await settle();
  socket.replySuccess("auth", result);
  await settle();
}

async function established(url = "ws://h:2577/ws") {
  const env = setup();
  const connecting = env.client.connect(url);
  await handshake(env.factory.last);
  await connecting;
  return env;
}

/** Records how a promise ends without leaving it unhandled. */
function outcome<T>(promise: Promise<T>) {
  const seen: { value?: T; error?: unknown; done: boolean } = { done: false };
  promise.then(
    (value) => Object.assign(seen, { value, done: true }),
    (error) => Object.assign(seen, { error, done: true }),
  );
  return seen;
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("WSClient connect and handshake", () => {
  it("starts disconnected and tells a new listener the current status at once", () => {
    const { statuses } = setup();
    expect(statuses).toEqual([{ connected: false, url: null, error: null, state: "disconnected" }]);
  });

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

  it("takes the handshake's version and platform from the native side, or this page's own outside the app", async () => {
    const replies: Record<string, [boolean, unknown]> = {
      get_updater_info: [true, { version: "4.0.1", platform: "darwin", silentUpdate: false }],
    };
    window.webkit = {
      messageHandlers: {
        velk: {
          postMessage: (m: { id: number; cmd: string }) => {
            const [ok, value] = replies[m.cmd] ?? [true, null];
            queueMicrotask(() => window.__velk_ipc!.reply(m.id, ok, value));
          },
        },
      },
    };
    const authParams = async () => {
      const factory = socketFactory();
      const client = new WSClient({ createSocket: factory.create, logger: recordingLogger() });
      const connecting = outcome(client.connect("ws://h/ws"));
      factory.last.open();
      await settle();
      return { params: factory.last.sent[0]?.params, connecting };
    };
    try {
      expect((await authParams()).params).toEqual({ app_version: "4.0.1", platform: "darwin" });
      replies.get_updater_info = [false, "updater info unavailable"];
      const failed = await authParams();
      expect(failed.params).toBeUndefined();
      expect(failed.connecting.error).toBe("updater info unavailable");
    } finally {
      delete window.webkit;
    }
    expect((await authParams()).params).toEqual({ app_version: packageJson.version, platform: "darwin" });
  });

  it("fails the handshake when the native identity cannot be read", async () => {
    const { client, factory } = setup({ identityFails: "updater broke" });
    const connecting = outcome(client.connect("ws://h/ws"));
    factory.last.open();
    await settle();
    expect(connecting.error).toBe("updater broke");
    expect(client.status.error).toBe("Authentication failed: updater broke");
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
});

describe("WSClient probing", () => {
  const ok = (ws_url: string): Probe => ({ ok: true, status: 200, body: { ws_url } });

  it("probes https then http and uses the returned socket URL unchanged", async () => {
    const { client, factory, fetched, log, statuses } = setup({
      probes: {
        "https://192.168.1.100:2577/probe": { ok: false, status: 0, fail: new TypeError("fetch failed") },
        "http://192.168.1.100:2577/probe": ok("ws://192.168.1.100:2577/socket"),
      },
    });
    const connecting = client.connect("192.168.1.100:2577");
    expect(client.status).toMatchObject({ state: "connecting", error: "Probing server...", url: null });
    await settle();
    expect(fetched).toEqual(["https://192.168.1.100:2577/probe", "http://192.168.1.100:2577/probe"]);
    expect(factory.last.url).toBe("ws://192.168.1.100:2577/socket");
    expect(client.status).toMatchObject({ state: "connecting", error: null, url: "ws://192.168.1.100:2577/socket" });
    await handshake(factory.last);
    await connecting;
    expect(log.texts("info")).toEqual(
      expect.arrayContaining([
        "[WSClient] Probing via https://192.168.1.100:2577/probe",
        "[WSClient] https:// failed, trying next...",
        "[WSClient] Probing via http://192.168.1.100:2577/probe",
        "[WSClient] Backend returned ws://192.168.1.100:2577/socket",
      ]),
    );
    expect(statuses.some((s) => s.error === "Probing server...")).toBe(true);
  });

  it("moves on after a bad status, a reply without ws_url, or a failed socket", async () => {
    const cases: { https: Probe; expectLog: string }[] = [
      { https: { ok: false, status: 503 }, expectLog: "[WSClient] https://h/probe returned 503, trying next..." },
      {
        https: { ok: true, status: 200, body: { ws_url: "" } },
        expectLog: "[WSClient] https://h/probe missing ws_url, trying next...",
      },
      {
        https: { ok: true, status: 200, body: "not an object" },
        expectLog: "[WSClient] https://h/probe missing ws_url, trying next...",
      },
    ];
    for (const c of cases) {
      const { client, factory, log } = setup({ probes: { "https://h/probe": c.https, "http://h/probe": ok("ws://h/ws") } });
      const connecting = client.connect("h");
      await settle();
      await handshake(factory.last);
      await connecting;
      expect(log.texts("info")).toContain(c.expectLog);
      expect(factory.sockets.map((s) => s.url)).toEqual(["ws://h/ws"]);
    }

    // A good https probe whose socket then fails leads to the http probe.
    const { client, factory } = setup({ probes: { "https://h/probe": ok("wss://h/ws"), "http://h/probe": ok("ws://h/ws") } });
    const connecting = client.connect("h");
    await settle();
    factory.last.drop();
    await settle();
    expect(factory.sockets.map((s) => s.url)).toEqual(["wss://h/ws", "ws://h/ws"]);
    await handshake(factory.last);
    await connecting;
    expect(client.status.connected).toBe(true);
  });

  it("reports a server unreachable on both schemes", async () => {
    const down: Probe = { ok: false, status: 0, fail: new TypeError("fetch failed") };
    const { client, log } = setup({ probes: { "https://h/probe": down, "http://h/probe": down } });
    const connecting = outcome(client.connect("h"));
    await settle();
    const text = "Could not connect: server unreachable on HTTPS or HTTP.";
    expect(connecting.error).toEqual(new Error(text));
    expect(client.status).toMatchObject({ error: text, state: "disconnected", connected: false });
    expect(log.texts("error")).toEqual([`[WSClient] ${text}`]);
  });

  it("shows no earlier socket URL beside the errors of a probe", async () => {
    const down: Probe = { ok: false, status: 0, fail: new TypeError("fetch failed") };
    const { client, factory } = setup({ probes: { "https://other/probe": down, "http://other/probe": down } });
    const first = client.connect("ws://h:2577/ws");
    await handshake(factory.last);
    await first;
    client.disconnect();
    expect(client.status.url).toBe("ws://h:2577/ws");

    const probing = outcome(client.connect("other"));
    expect(client.status).toMatchObject({ state: "connecting", error: "Probing server...", url: null });
    await settle();
    expect(probing.error).toEqual(new Error("Could not connect: server unreachable on HTTPS or HTTP."));
    expect(client.status).toMatchObject({ state: "disconnected", url: null });
  });

  it("offers the stored token only to the socket URL it was issued for", async () => {
    for (const [storedUrl, offered] of [
      ["ws://h:2577/ws", true],
      ["ws://h:2577/ws/", false],
      ["ws://other:2577/ws", false],
    ] as const) {
      localStorage.setItem(SESSION_STORAGE_KEY, JSON.stringify({ token: "tok", url: storedUrl }));
      const { client, factory } = setup({ probes: { "https://h:2577/probe": ok("ws://h:2577/ws") } });
      outcome(client.connect("h:2577"));
      await settle();
      factory.last.open();
      await settle();
      expect(factory.last.request("auth").params.session_token).toBe(offered ? "tok" : undefined);
      expect(client.currentSessionToken).toBe(offered ? "tok" : null);
    }
  });

  it("ends a probe in flight on cancelConnect and changes nothing afterwards", async () => {
    const { client, factory, probeWaiters, statuses } = setup();
    const connecting = outcome(client.connect("h"));
    await settle();
    expect([...probeWaiters.keys()]).toEqual(["https://h/probe"]);
    client.cancelConnect();
    await settle();
    expect(connecting.error).toEqual(new Error("Connection cancelled"));
    expect(client.status.state).toBe("disconnected");
    const seen = statuses.length;
    probeWaiters.get("https://h/probe")!(ok("ws://h/ws"));
    await settle();
    expect(factory.sockets).toEqual([]);
    expect(statuses.length).toBe(seen);
  });
});

describe("WSClient reconnection", () => {
  it("retries a lost connection after 1, 2, 4, 8, 16, 30, 30 s", async () => {
    const { client, factory, log } = await established();
    factory.last.drop(1006);
    expect(client.status).toMatchObject({ connected: false, state: "reconnecting", error: "Reconnecting in 1s..." });

    const delays = [1000, 2000, 4000, 8000, 16000, 30000, 30000];
    const shown: string[] = [];
    for (const delay of delays) {
      shown.push(client.status.error!);
      const before = factory.sockets.length;
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(factory.sockets.length).toBe(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(factory.sockets.length).toBe(before + 1);
      expect(factory.last.url).toBe("ws://h:2577/ws");
      expect(client.status).toMatchObject({ state: "connecting", error: null });
      factory.last.drop(1006); // refused: closes before opening
      await settle();
    }
    expect(shown).toEqual(["1s", "2s", "4s", "8s", "16s", "30s", "30s"].map((s) => `Reconnecting in ${s}...`));
    expect(log.texts("info")).toContain("[WSClient] Reconnecting in 16000ms (attempt 5)");
    expect(log.texts("info")).toContain("[WSClient] Reconnecting in 30000ms (attempt 6)");

    // The next attempt succeeds: error cleared, count reset.
    await vi.advanceTimersByTimeAsync(30000);
    await handshake(factory.last);
    expect(client.status).toEqual({ connected: true, url: "ws://h:2577/ws", error: null, state: "connected" });
    factory.last.drop();
    expect(client.status.error).toBe("Reconnecting in 1s...");
  });

  it("fails the pending commands of a lost connection and raises WS_RECONNECTED again after reconnecting", async () => {
    const { client, factory, raised } = await established();
    const command = outcome(client.sendCommand("get_users"));
    factory.last.drop();
    await settle();
    expect(command.error).toEqual(new Error("Connection closed"));
    await vi.advanceTimersByTimeAsync(1000);
    await handshake(factory.last);
    expect(raised.map((r) => r.name)).toEqual(["WS_RECONNECTED", "WS_RECONNECTED"]);
  });

  it("retries every second a server that accepts and then closes connections", async () => {
    const { client, factory } = await established();
    for (let i = 0; i < 3; i++) {
      factory.last.drop();
      expect(client.status.error).toBe("Reconnecting in 1s...");
      await vi.advanceTimersByTimeAsync(1000);
      factory.last.open();
      await settle();
    }
  });

  it("goes on after an open time-out during a reconnection", async () => {
    const { client, factory, log } = await established();
    factory.last.drop();
    await vi.advanceTimersByTimeAsync(1000);
    expect(factory.sockets.length).toBe(2);
    await vi.advanceTimersByTimeAsync(8000);
    expect(factory.sockets[1].closedByClient).toBe(true);
    expect(client.status).toMatchObject({ state: "reconnecting", error: "Reconnecting in 2s..." });
    expect(log.texts("warn")).toContainEqual(
      expect.stringMatching(/^\[WSClient\] Reconnection attempt failed: Error: Connection timed out after 8s/),
    );
    await vi.advanceTimersByTimeAsync(2000);
    expect(factory.sockets.length).toBe(3);
    await handshake(factory.last);
    expect(client.status.connected).toBe(true);
  });

  it("ends reconnection when a reconnected handshake fails or answers false", async () => {
    for (const answer of [
      (s: FakeSocket) => s.replyError("auth", "denied"),
      (s: FakeSocket) => s.replySuccess("auth", { authenticated: false }),
    ]) {
      const { client, factory } = await established();
      factory.last.drop();
      await vi.advanceTimersByTimeAsync(1000);
      factory.last.open();
      await settle();
      answer(factory.last);
      await settle();
      expect(client.status.state).toBe("disconnected");
      await vi.advanceTimersByTimeAsync(120_000);
      expect(factory.sockets.length).toBe(2);
    }
  });

  it("keeps the scheduled attempt when a reconnected socket closes during its handshake", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    await vi.advanceTimersByTimeAsync(1000);
    factory.last.open();
    await settle();
    factory.last.drop();
    await settle();
    expect(client.status).toMatchObject({ state: "disconnected", error: "Authentication failed: Error: Connection closed" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(factory.sockets.length).toBe(3);
  });

  it("stops for good on disconnect during a reconnection delay", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    client.disconnect();
    expect(client.status).toMatchObject({ state: "disconnected", connected: false, url: "ws://h:2577/ws" });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(factory.sockets.length).toBe(1);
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

describe("WSClient disconnect and cancelConnect", () => {
  it("leaves pending requests to their time-out on disconnect, and fails them on cancelConnect", async () => {
    {
      const { client } = await established();
      const command = outcome(client.sendCommand("get_users"));
      client.disconnect();
      await settle();
      expect(command.done).toBe(false);
      await vi.advanceTimersByTimeAsync(30_000);
      expect(command.error).toEqual(new Error("Command 'get_users' timed out after 30000ms"));
    }
    {
      const { client, factory } = await established();
      const command = outcome(client.sendCommand("get_users"));
      client.cancelConnect();
      await settle();
      expect(command.error).toEqual(new Error("Connection cancelled"));
      expect(factory.last.closedByClient).toBe(true);
      expect(client.status).toEqual({ connected: false, url: "ws://h:2577/ws", error: null, state: "disconnected" });
    }
  });

  it("cancels a connect during the handshake; its late reply changes nothing", async () => {
    const { client, factory, raised } = setup();
    const connecting = outcome(client.connect("ws://h/ws"));
    const socket = factory.last;
    socket.open();
    await settle();
    const authId = socket.request("auth").id;
    client.disconnect();
    await settle();
    expect(connecting.error).toEqual(new Error("Connection cancelled"));
    socket.onmessage?.({ data: JSON.stringify({ id: authId, status: "success", result: { authenticated: true } }) });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(client.status).toMatchObject({ connected: false, state: "disconnected", error: null });
    expect(raised).toEqual([]);
  });

  it("cancels a connect whose socket is still opening", async () => {
    const { client, factory } = setup();
    const connecting = outcome(client.connect("ws://h/ws"));
    client.cancelConnect();
    await settle();
    expect(connecting.error).toEqual(new Error("Connection cancelled"));
    expect(factory.last.closedByClient).toBe(true);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(client.status).toMatchObject({ state: "disconnected", error: null });
  });
});

describe("WSClient commands and pushes", () => {
  it("sends a command and resolves with its result", async () => {
    const { client, factory, log } = await established();
    const reply = client.sendCommand("get_bank_payments", { year: 2025 });
    const frame = factory.last.request("get_bank_payments");
    expect(factory.last.rawSent.at(-1)).toBe(`{"id":"${frame.id}","command":"get_bank_payments","params":{"year":2025}}`);
    expect(log.texts("debug")).toContain(`[WSClient] Sent command: get_bank_payments (id=${frame.id})`);
    factory.last.replySuccess("get_bank_payments", [{ id: "p1" }]);
    await expect(reply).resolves.toEqual([{ id: "p1" }]);

    const empty = client.sendCommand("delete_user", { id: "u" });
    factory.last.replySuccess("delete_user");
    await expect(empty).resolves.toBeNull();
  });

  it("matches replies that arrive in another order", async () => {
    const { client, factory } = await established();
    const a = client.sendCommand("a");
    const b = client.sendCommand("b");
    factory.last.replySuccess("b", "B");
    factory.last.replySuccess("a", "A");
    await expect(Promise.all([a, b])).resolves.toEqual(["A", "B"]);
  });

  it("fails with the reply's message, 'Unknown error', a time-out or 'Not connected to server'", async () => {
    const { client, factory } = await established();
    const refused = client.sendCommand("login", { pin: "0000" });
    factory.last.replyError("login", "Invalid PIN");
    await expect(refused).rejects.toThrow(new Error("Invalid PIN"));

    const bare = client.sendCommand("x");
    factory.last.replyError("x");
    await expect(bare).rejects.toThrow(new Error("Unknown error"));

    const slow = outcome(client.sendCommand("slow"));
    const slowId = factory.last.request("slow").id;
    await vi.advanceTimersByTimeAsync(29_999);
    expect(slow.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(slow.error).toEqual(new Error("Command 'slow' timed out after 30000ms"));
    // The late reply is dropped and raises nothing.
    factory.last.receive({ id: slowId, status: "success", result: 1 });

    const fresh = new WSClient({ logger: recordingLogger() });
    await expect(fresh.sendCommand("get_users")).rejects.toThrow(new Error("Not connected to server"));
  });

  it("sends commands during the handshake, once the socket is open", async () => {
    const { client, factory } = setup();
    outcome(client.connect("ws://h/ws"));
    await expect(client.sendCommand("early")).rejects.toThrow("Not connected to server");
    factory.last.open();
    const early = client.sendCommand("early");
    factory.last.replySuccess("early", 5);
    await expect(early).resolves.toBe(5);
  });

  it("raises pushed events as window events and drops what is not for it", async () => {
    const { factory, raised, log } = await established();
    factory.last.receive({ event: "DATA_CHANGED", data: { type: "BankPayment", action: "delete", id: "p1" } });
    factory.last.receive({ event: "DATA_CHANGED" });
    factory.last.receive({ id: "not-pending", status: "success", result: 1 });
    factory.last.receive([1, 2]);
    factory.last.receive("{not json");
    factory.last.onmessage?.({ data: new ArrayBuffer(4) });
    expect(raised.slice(1).map((r) => [r.name, r.detail])).toEqual([
      ["DATA_CHANGED", { type: "BankPayment", action: "delete", id: "p1" }],
      ["DATA_CHANGED", null],
    ]);
    expect(log.texts("debug")).toContain("[WSClient] Received server event: DATA_CHANGED");
    expect(log.texts("warn").some((t) => t.startsWith("[WSClient] Failed to parse message: SyntaxError"))).toBe(true);
  });

  it("fails every pending request with 'Connection reset' when a new connection opens", async () => {
    const { client } = await established();
    const pending = outcome(client.sendCommand("get_users"));
    client.disconnect();
    outcome(client.connect("ws://h:2577/ws"));
    await settle();
    expect(pending.error).toEqual(new Error("Connection reset"));
  });
});

describe("WSClient waitForConnection", () => {
  it("resolves at once when connected", async () => {
    const { client } = await established();
    await expect(client.waitForConnection()).resolves.toBeUndefined();
  });

  it("fails at once when not connecting or after a user disconnect", async () => {
    const { client } = setup();
    await expect(client.waitForConnection()).rejects.toThrow(
      new Error("Not connected to server — check the server URL and that it is running"),
    );
    outcome(client.connect("h"));
    await expect(client.waitForConnection()).rejects.toThrow(new Error("Probing server..."));
    client.disconnect();
    await expect(client.waitForConnection()).rejects.toThrow(new Error("Not connected to server"));
  });

  it("waits for a reconnection under way, up to its time-out", async () => {
    const { client, factory } = await established();
    factory.last.drop();
    const waited = outcome(client.waitForConnection());
    await vi.advanceTimersByTimeAsync(1000);
    await handshake(factory.last);
    expect(waited).toMatchObject({ done: true, value: undefined });

    factory.last.drop();
    const gate = outcome(client.waitForConnection(5000));
    await vi.advanceTimersByTimeAsync(4999);
    expect(gate.done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(gate.error).toEqual(new Error("Server unreachable — still not connected after 5s"));

    const long = outcome(client.waitForConnection());
    await vi.advanceTimersByTimeAsync(10_000);
    expect(long.error).toEqual(new Error("Server unreachable — still not connected after 10s"));
  });
});

describe("WSClient session storage", () => {
  it("stores the token with the URL it belongs to and removes it on sign-out", async () => {
    const { client } = await established("ws://a/ws");
    client.setSessionToken("t1");
    expect(JSON.parse(localStorage.getItem(SESSION_STORAGE_KEY)!)).toEqual({ token: "t1", url: "ws://a/ws" });
    expect(client.currentSessionToken).toBe("t1");
    client.setSessionToken(null);
    expect(localStorage.getItem(SESSION_STORAGE_KEY)).toBeNull();
    expect(client.currentSessionToken).toBeNull();
  });

  it("remembers a token given before any URL without storing it", () => {
    const { client } = setup();
    client.setSessionToken("t");
    expect(client.currentSessionToken).toBe("t");
    expect(localStorage.getItem(SESSION_STORAGE_KEY)).toBeNull();
  });

  it("offers the token again on reconnection", async () => {
    const { client, factory } = await established("ws://a/ws");
    client.setSessionToken("t1");
    factory.last.drop();
    await vi.advanceTimersByTimeAsync(1000);
    factory.last.open();
    await settle();
    expect(factory.last.request("auth").params.session_token).toBe("t1");
  });

  it("treats unreadable stored values as absent", () => {
    for (const stored of ["not json", '{"token":5,"url":"ws://a/ws"}', '{"token":"t"}', "null", '["t","ws://a/ws"]']) {
      localStorage.setItem(SESSION_STORAGE_KEY, stored);
      const { client } = setup();
      client.adoptStoredSession("ws://a/ws");
      expect(client.currentSessionToken, stored).toBeNull();
    }
  });

  it("goes on when local storage fails", async () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {
        throw new Error("denied");
      },
    } as unknown as Storage;
    const factory = socketFactory();
    const client = new WSClient({
      createSocket: factory.create,
      logger: recordingLogger(),
      storage: () => broken,
      updaterIdentity: async () => ({ app_version: "1", platform: "darwin" }),
    });
    const connecting = client.connect("ws://a/ws");
    await handshake(factory.last);
    await connecting;
    expect(() => client.setSessionToken("t")).not.toThrow();
    expect(() => client.setSessionToken(null)).not.toThrow();
  });
});
