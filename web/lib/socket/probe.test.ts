import { describe, expect, it } from "vitest";
import { settle } from "@/tests/fakeSocket";
import { setup, handshake, outcome, type Probe, onFakeClockWithEmptyStorage } from "@/tests/socketClient";
import { SESSION_STORAGE_KEY } from "./storedSession";

onFakeClockWithEmptyStorage();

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
