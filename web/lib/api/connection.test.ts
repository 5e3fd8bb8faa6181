import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The bridge stand-in records native calls and answers `get_app_config` with
// `config` (or fails when it is an Error).
const native = vi.hoisted(() => ({
  calls: [] as [string, Record<string, unknown>][],
  config: null as unknown,
}));
vi.mock("../bridge", () => ({
  BRIDGE_UNAVAILABLE: "bridge unavailable",
  invoke: async (command: string, args: Record<string, unknown>) => {
    if (command === "log_message") return null;
    native.calls.push([command, args]);
    if (command !== "get_app_config") return null;
    if (native.config instanceof Error) throw native.config;
    return native.config;
  },
}));

const { getMobileServerUrl, getServerHttpBaseUrl, saveServerAddress } = await import("./connection");
const { wsClient } = await import("../wsClient");

describe("the server's HTTP addresses", () => {
  afterEach(() => {
    wsClient.setStatus({ url: null });
  });

  it("has no base before any connection attempt and falls back to the page origin for phones", () => {
    expect(getServerHttpBaseUrl()).toBeNull();
    expect(getMobileServerUrl()).toBe(window.location.origin);
  });

  it("derives the base from the client's last socket URL, also after it disconnected", () => {
    wsClient.setStatus({ url: "wss://box.test/gate/ws", state: "disconnected", connected: false });
    expect(getServerHttpBaseUrl()).toBe("https://box.test/gate");
    expect(getMobileServerUrl()).toBe("https://box.test/gate");
  });
});

describe("saveServerAddress", () => {
  beforeEach(() => {
    native.calls = [];
  });

  const saved = () => native.calls.filter(([command]) => command === "save_app_config").map(([, args]) => args);

  it("writes the address with the configuration's other values as they were read", async () => {
    native.config = {
      server_url: "ws://old/ws",
      db_path: "/db",
      attachments_path: "/files",
      logs_dir: "/logs",
      silent_update: true,
    };
    await saveServerAddress("ws://new:2577/ws");
    expect(saved()).toEqual([
      expect.objectContaining({
        serverUrl: "ws://new:2577/ws",
        dbPath: "/db",
        attachmentsPath: "/files",
        logsDir: "/logs",
        silentUpdate: true,
      }),
    ]);
  });

  it("leaves the silent-update flag unsent when the configuration holds none", async () => {
    native.config = { server_url: null, db_path: "/db" };
    await saveServerAddress(null);
    const [args] = saved();
    expect(args).toMatchObject({ serverUrl: null, dbPath: "/db", attachmentsPath: null, logsDir: null });
    expect(args).not.toHaveProperty("silentUpdate");
  });

  it("saves the address alone when the configuration cannot be read", async () => {
    native.config = new Error("config.json is damaged");
    await saveServerAddress("ws://h/ws");
    const [args] = saved();
    expect(args).toMatchObject({ serverUrl: "ws://h/ws", dbPath: null, attachmentsPath: null, logsDir: null });
    expect(args).not.toHaveProperty("silentUpdate");
  });
});
