import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getAppConfig: vi.fn(),
  getServerConnectionStatus: vi.fn(),
  checkAdmin: vi.fn(),
  getCurrentUser: vi.fn(),
  login: vi.fn(),
  setupAdmin: vi.fn(),
  saveServerAddress: vi.fn(),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("@/lib/api", () => api);

// The window's socket as the page finds it: its status, and whether and how its user ended the connection.
const socket = vi.hoisted(() => ({
  status: { connected: false, url: null as string | null, error: null, state: "disconnected" },
  endedByUser: false,
  disconnectedAtRequest: false,
  connect: vi.fn(),
  cancelConnect: vi.fn(),
}));
vi.mock("@/lib/wsClient", () => ({ wsClient: socket, CONNECTION_CANCELLED: "Connection cancelled" }));
vi.mock("@/components/connection", () => ({ useWs: () => ({ status: socket.status, ready: true }) }));

vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() } }));

const router = vi.hoisted(() => ({ push: vi.fn(), replace: vi.fn() }));
vi.mock("next/navigation", () => ({ useRouter: () => router }));
const toast = vi.hoisted(() => Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

import { queryWrapper } from "@/tests/queryWrapper";
import { LoginPage } from "./LoginPage";

const SERVER_URL = "ws://books.local:2577/ws";
const USER = { id: "u1", name: "Rana", role: "ADMIN" };

beforeEach(() => {
  vi.clearAllMocks();
  socket.status = { connected: false, url: null, error: null, state: "disconnected" };
  socket.endedByUser = false;
  socket.disconnectedAtRequest = false;
  api.getAppConfig.mockResolvedValue({ server_url: SERVER_URL, db_path: null, attachments_path: null, logs_dir: null });
  api.getServerConnectionStatus.mockResolvedValue({ connected: true, url: SERVER_URL });
  api.checkAdmin.mockResolvedValue(true);
  api.getCurrentUser.mockResolvedValue(null);
  socket.connect.mockResolvedValue(undefined);
});

const NOT_CONNECTED_TEXT = "Could not automatically connect to the server. Enter your server address below.";
const DISCONNECTED_TEXT =
  "Disconnected at your request. Check the server address below and choose Connect to Server to connect again.";

describe("the login page's start-up", () => {
  it.each<[string, "no" | "disconnect" | "failed connect", string, number]>([
    ["connects to the configured server", "no", "Enter your 4-digit PIN to continue", 1],
    [
      "offers the configured address, connects nothing, and says so after its user's Disconnect",
      "disconnect",
      DISCONNECTED_TEXT,
      0,
    ],
    [
      "offers the configured address and connects nothing after a connect of its user's failed, not saying it was asked for",
      "failed connect",
      NOT_CONNECTED_TEXT,
      0,
    ],
  ])("%s", async (_name, endedByUser, shown, connects) => {
    socket.endedByUser = endedByUser !== "no";
    socket.disconnectedAtRequest = endedByUser === "disconnect";
    render(<LoginPage />, queryWrapper());
    await screen.findByText(shown);
    expect(socket.connect).toHaveBeenCalledTimes(connects);
    if (connects > 0) expect(socket.connect).toHaveBeenCalledWith(SERVER_URL);
    else {
      expect(screen.getByLabelText<HTMLInputElement>("Server URL").value).toBe(SERVER_URL);
      expect(api.getServerConnectionStatus).not.toHaveBeenCalled();
    }
  });

  it.each<[string, () => void]>([
    ["no server address is configured", () => api.getAppConfig.mockResolvedValue({ server_url: null })],
    [
      "the native side is not connected",
      () => api.getServerConnectionStatus.mockResolvedValue({ connected: false, url: SERVER_URL }),
    ],
    ["the socket's connect fails", () => socket.connect.mockRejectedValue(new Error("Auth timed out"))],
  ])("says it could not connect by itself when %s", async (_name, arrange) => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      arrange();
      render(<LoginPage />, queryWrapper());
      await vi.runAllTimersAsync();
      await screen.findByText(NOT_CONNECTED_TEXT);
      expect(screen.queryByText(DISCONNECTED_TEXT)).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("forwards a resumed session to the return path, leaving the user it read in the query cache", async () => {
    socket.status = { connected: true, url: SERVER_URL, error: null, state: "connected" };
    api.getCurrentUser.mockResolvedValue(USER);
    const { client, wrapper } = queryWrapper();
    render(<LoginPage />, { wrapper });
    await waitFor(() => expect(router.replace).toHaveBeenCalledWith("/dashboard"));
    expect(client.getQueryData(["get_current_user"])).toEqual(USER);
  });
});

describe("the server address form", () => {
  async function formAfterDisconnect() {
    socket.endedByUser = true;
    socket.disconnectedAtRequest = true;
    render(<LoginPage />, queryWrapper());
    await screen.findByText(DISCONNECTED_TEXT);
  }

  it("ends the connection as a failure, not at the user's request, when the user's connect fails", async () => {
    await formAfterDisconnect();
    socket.connect.mockRejectedValue(new Error("Could not reach books.local:2577"));
    fireEvent.click(screen.getByRole("button", { name: "Connect to Server" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not reach books.local:2577"));
    expect(socket.cancelConnect).toHaveBeenCalledWith({ failed: true });
  });

  it("ends the connection at the user's request when the user cancels a connect under way", async () => {
    await formAfterDisconnect();
    socket.connect.mockReturnValue(new Promise(() => undefined));
    fireEvent.click(screen.getByRole("button", { name: "Connect to Server" }));
    fireEvent.click(await screen.findByRole("button", { name: "Cancel" }));
    expect(socket.cancelConnect).toHaveBeenCalledWith();
  });
});
