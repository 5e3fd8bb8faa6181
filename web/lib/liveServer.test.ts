// The socket client and the command layer against the stand-in back-end
// server over a real socket, the way a plain browser runs them (no native
// bridge: the handshake uses this page's own version).

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import * as standIn from "@/tests/standIn";
import * as api from "./api";
import { CLIENT_ID } from "./clientId";
import { DATA_CHANGED, WS_RECONNECTED, onWindowEvent, type DataChange } from "./events";
import { wsClient } from "./wsClient";

function nextWindowEvent<T>(name: typeof DATA_CHANGED | typeof WS_RECONNECTED, match: (detail: T) => boolean = () => true) {
  return new Promise<T>((resolve) => {
    const stop = onWindowEvent(name, (detail) => {
      if (!match(detail as T)) return;
      stop();
      resolve(detail as T);
    });
  });
}

const year = new Date().getFullYear();
let server: standIn.RunningServer;

beforeAll(async () => {
  // Without the native log the web log's lines go to the console; the expected failures would clutter it.
  for (const level of ["debug", "info", "warn", "error"] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
  server = await standIn.startServer({ port: 0, demo: true });
});

afterAll(async () => {
  vi.restoreAllMocks();
  wsClient.disconnect();
  await server?.close();
});

describe("against the stand-in server", () => {
  it("probes an address without a scheme, runs the handshake and sends commands", async () => {
    const address = `127.0.0.1:${server.port}`;
    const reconnected = nextWindowEvent<{ userResumed: boolean }>(WS_RECONNECTED);
    await wsClient.connect(address);
    expect(wsClient.status).toEqual({ connected: true, url: `ws://${address}/ws`, error: null, state: "connected" });
    expect(await reconnected).toEqual({ userResumed: false });
    expect(api.getServerHttpBaseUrl()).toBe(`http://${address}`);

    await expect(api.checkAdmin()).resolves.toBe(true);
    await expect(api.login("0000")).rejects.toThrow(/PIN/i);
    const user = await api.login(standIn.DEMO_ADMIN.pin);
    expect(typeof user.sessionToken).toBe("string");
    expect(JSON.parse(localStorage.getItem("velk:session")!)).toEqual({ token: user.sessionToken, url: `ws://${address}/ws` });
    const payments = await api.getBankPayments(year);
    expect(payments.length).toBeGreaterThan(0);
  });

  it("raises the server's DATA_CHANGED pushes as window events, own and others'", async () => {
    const other = await standIn.TestClient.connectAuthed(server.wsUrl);
    await other.call("login", { pin: standIn.DEMO_ADMIN.pin });

    const pushed = nextWindowEvent<DataChange>(DATA_CHANGED, (d) => d.action === "create");
    const created = await other.call<{ id: string }>("create_bank_payment", {
      request: { year, paymentType: "CASH", pvNo: "LIVE-1", amount: 12.5 },
      client_id: "other-page",
    });
    const change = await pushed;
    expect(change).toMatchObject({ type: "BankPayment", action: "create", client_id: "other-page" });
    expect((change.data as { id: string }).id).toBe(created.id);

    const own = nextWindowEvent<DataChange>(DATA_CHANGED, (d) => d.action === "delete");
    await api.deleteBankPayment(created.id);
    expect(await own).toMatchObject({ id: created.id, client_id: CLIENT_ID });
    other.socket.close();
  });

  it("reconnects after lost connections, offering the session token again", async () => {
    // Dropped connections, server still up: the token signs the user in again.
    const resumed = nextWindowEvent<{ userResumed: boolean }>(WS_RECONNECTED);
    server.hooks.closeConnections({ terminate: true });
    expect(await resumed).toEqual({ userResumed: true });
    await expect(api.getCurrentUser()).resolves.toMatchObject({ name: expect.any(String) });

    // A restart forgets every session: reconnected, but signed out.
    const port = server.port;
    const back = nextWindowEvent<{ userResumed: boolean }>(WS_RECONNECTED);
    await server.close();
    await expect.poll(() => wsClient.status.connected).toBe(false);
    server = await standIn.startServer({ port, demo: true });
    expect(await back).toEqual({ userResumed: false });
    expect(wsClient.status).toMatchObject({ connected: true, state: "connected", error: null });
    await expect(api.getCurrentUser()).resolves.toBeNull();
    await api.login(standIn.DEMO_ADMIN.pin);
    await expect(api.getCurrentUser()).resolves.toMatchObject({ name: expect.any(String) });
  });

  it("uploads over the socket when the HTTP upload fails, and serves the stored file", async () => {
    const realFetch = globalThis.fetch;
    const attempts: string[] = [];
    vi.stubGlobal("fetch", async (url: string) => {
      attempts.push(url);
      return new Response("unavailable", { status: 503 });
    });
    const bytes = new TextEncoder().encode("%PDF-1.4 live");
    let stored: string;
    try {
      stored = await api.uploadFile("live test.pdf", bytes);
    } finally {
      vi.unstubAllGlobals();
    }
    expect(attempts).toEqual([`${server.url}/api/upload`]);
    expect(stored).toMatch(/live/);
    const address = await api.getFileUrl(stored);
    // The stored path is percent-encoded segment by segment; the server decodes it back to the file.
    expect(address).toBe(`${server.url}/attachments/${stored.replaceAll(" ", "%20")}`);
    const response = await realFetch(address);
    expect(response.status).toBe(200);
    expect([...new Uint8Array(await response.arrayBuffer())]).toEqual([...bytes]);
  });
});
