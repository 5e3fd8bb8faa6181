import { act, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ServerConnectionStatus } from "@/lib/types";

const api = vi.hoisted(() => ({
  getAppConfig: vi.fn(),
  getServerConnectionStatus: vi.fn(),
}));
vi.mock("@/lib/api", () => api);

// What reaches the native log.
const logs = vi.hoisted(() => [] as { level: string; message: string }[]);
vi.mock("@/lib/bridge", async (original) => ({
  ...(await original<typeof import("@/lib/bridge")>()),
  invoke: async (command: string, args: { level: string; message: string }) => {
    if (command === "log_message") logs.push(args);
    return null;
  },
}));

const notConnected: ServerConnectionStatus = { connected: false, url: "ws://h:2577/ws", error: "refused" };
const nativeConnected: ServerConnectionStatus = { connected: true, url: "ws://h:2577/ws", error: null };

/** A fresh page load: the provider's once-per-load attempt and a new socket client. */
async function pageLoad() {
  vi.resetModules();
  const provider = await import("./WsProvider");
  const { wsClient } = await import("@/lib/wsClient");
  const connect = vi.spyOn(wsClient, "connect").mockImplementation(async () => {
    wsClient.setStatus({ connected: true, state: "connected", url: "ws://h:2577/ws" });
  });
  return { ...provider, wsClient, connect };
}

function Probe({ useWs }: { useWs: () => { status: { state: string; connected: boolean }; ready: boolean } }) {
  const { status, ready } = useWs();
  return <p data-testid="ws">{`${status.state} ${status.connected} ${ready}`}</p>;
}

async function mount(env: Awaited<ReturnType<typeof pageLoad>>, strict = false) {
  const tree = (
    <env.WsProvider>
      <Probe useWs={env.useWs} />
    </env.WsProvider>
  );
  await act(async () => {
    render(strict ? <StrictMode>{tree}</StrictMode> : tree);
  });
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const shown = () => screen.queryByTestId("ws")?.textContent ?? null;

beforeEach(() => {
  vi.useFakeTimers();
  logs.length = 0;
  api.getAppConfig.mockReset();
  api.getServerConnectionStatus.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("WsProvider", () => {
  it("ends at once without a configured server URL", async () => {
    api.getAppConfig.mockResolvedValue({ server_url: null });
    const env = await pageLoad();
    await mount(env);
    expect(shown()).toBe("disconnected false true");
    expect(api.getServerConnectionStatus).not.toHaveBeenCalled();
    expect(env.connect).not.toHaveBeenCalled();
  });

  it("connects 500 ms after the native side reports its connection", async () => {
    api.getAppConfig.mockResolvedValue({ server_url: "h:2577" });
    api.getServerConnectionStatus
      .mockResolvedValueOnce(notConnected)
      .mockResolvedValueOnce(notConnected)
      .mockResolvedValue(nativeConnected);
    const env = await pageLoad();
    await mount(env);
    expect(screen.getByText("Connecting to server...")).toBeInTheDocument();
    expect(screen.getByText("h:2577")).toBeInTheDocument();
    expect(shown()).toBeNull();

    await advance(2499);
    expect(env.connect).not.toHaveBeenCalled();
    await advance(1);
    expect(env.connect).toHaveBeenCalledWith("h:2577");
    expect(api.getServerConnectionStatus).toHaveBeenCalledTimes(3);
    expect(shown()).toBe("connected true true");
    expect(logs).toContainEqual({ level: "info", message: "[WsProvider] Interface socket connected automatically" });
  });

  it("gives up after 15 checks without a native connection", async () => {
    api.getAppConfig.mockResolvedValue({ server_url: "ws://h:2577/ws" });
    api.getServerConnectionStatus.mockResolvedValue(notConnected);
    const env = await pageLoad();
    await mount(env);
    await advance(14_999);
    expect(screen.getByText("Connecting to server...")).toBeInTheDocument();
    await advance(1);
    expect(shown()).toBe("disconnected false true");
    expect(api.getServerConnectionStatus).toHaveBeenCalledTimes(15);
    expect(env.connect).not.toHaveBeenCalled();
    expect(logs.filter((l) => l.level === "warn").map((l) => l.message)).toEqual([
      "[WsProvider] The native side is still not connected after 15 checks; skipping the automatic connection",
    ]);
  });

  it.each<[string, () => void, string]>([
    [
      "the configuration cannot be read (no native side)",
      () => api.getAppConfig.mockRejectedValue("The native bridge is not available"),
      "[WsProvider] Auto-connect failed: The native bridge is not available",
    ],
    [
      "a status check fails",
      () => {
        api.getAppConfig.mockResolvedValue({ server_url: "h" });
        api.getServerConnectionStatus.mockRejectedValue("status unavailable");
      },
      "[WsProvider] Auto-connect failed: status unavailable",
    ],
  ])("shows the pages disconnected when %s", async (_name, arrange, warning) => {
    arrange();
    const env = await pageLoad();
    await mount(env);
    expect(shown()).toBe("disconnected false true");
    expect(logs).toContainEqual({ level: "warn", message: warning });
  });

  it("logs a failed connect and shows the pages", async () => {
    api.getAppConfig.mockResolvedValue({ server_url: "ws://h/ws" });
    api.getServerConnectionStatus.mockResolvedValue(nativeConnected);
    const env = await pageLoad();
    env.connect.mockRejectedValue(new Error("Authentication returned false"));
    await mount(env);
    await advance(500);
    expect(shown()).toBe("disconnected false true");
    expect(
      logs.some(
        (l) =>
          l.level === "warn" && l.message.startsWith("[WsProvider] Auto-connect failed: Error: Authentication returned false"),
      ),
    ).toBe(true);
  });

  it("does not poll when the socket is already connected", async () => {
    api.getAppConfig.mockResolvedValue({ server_url: "ws://h/ws" });
    const env = await pageLoad();
    env.wsClient.setStatus({ connected: true, state: "connected" });
    await mount(env);
    expect(shown()).toBe("connected true true");
    expect(api.getServerConnectionStatus).not.toHaveBeenCalled();
  });

  it("makes one attempt per page load, also when mounted twice", async () => {
    api.getAppConfig.mockResolvedValue({ server_url: "ws://h/ws" });
    api.getServerConnectionStatus.mockResolvedValue(nativeConnected);
    const env = await pageLoad();
    await mount(env, true);
    await advance(500);
    expect(api.getAppConfig).toHaveBeenCalledTimes(1);
    expect(env.connect).toHaveBeenCalledTimes(1);
  });

  it("publishes every later status change and reads the status at load outside the provider", async () => {
    api.getAppConfig.mockResolvedValue({});
    const env = await pageLoad();
    await mount(env);
    act(() => env.wsClient.setStatus({ state: "reconnecting" }));
    expect(shown()).toBe("reconnecting false true");

    const outside = await pageLoad();
    render(<Probe useWs={outside.useWs} />);
    expect(screen.getAllByTestId("ws").map((e) => e.textContent)).toContain("disconnected false false");
  });
});
