import { render, screen, waitFor } from "@testing-library/react";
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

// The window's socket as the page finds it: its status, and whether its user ended the connection.
const socket = vi.hoisted(() => ({
  status: { connected: false, url: null as string | null, error: null, state: "disconnected" },
  endedByUser: false,
  connect: vi.fn(),
  cancelConnect: vi.fn(),
}));
vi.mock("@/lib/wsClient", () => ({ wsClient: socket }));
vi.mock("@/components/connection", () => ({ useWs: () => ({ status: socket.status, ready: true }) }));

const router = vi.hoisted(() => ({ push: vi.fn(), replace: vi.fn() }));
vi.mock("next/navigation", () => ({ useRouter: () => router }));
vi.mock("sonner", () => ({ toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }) }));

import { queryWrapper } from "@/tests/queryWrapper";
import { LoginPage } from "./LoginPage";

const SERVER_URL = "ws://books.local:2577/ws";
const USER = { id: "u1", name: "Rana", role: "ADMIN" };

beforeEach(() => {
  vi.clearAllMocks();
  socket.status = { connected: false, url: null, error: null, state: "disconnected" };
  socket.endedByUser = false;
  api.getAppConfig.mockResolvedValue({ server_url: SERVER_URL, db_path: null, attachments_path: null, logs_dir: null });
  api.getServerConnectionStatus.mockResolvedValue({ connected: true, url: SERVER_URL });
  api.checkAdmin.mockResolvedValue(true);
  api.getCurrentUser.mockResolvedValue(null);
  socket.connect.mockResolvedValue(undefined);
});

describe("the login page's start-up", () => {
  it.each<[string, boolean, string, number]>([
    ["connects to the configured server", false, "Enter your 4-digit PIN to continue", 1],
    [
      "offers the configured address and connects nothing after its user ended the connection",
      true,
      "Could not automatically connect to the server. Enter your server address below.",
      0,
    ],
  ])("%s", async (_name, endedByUser, shown, connects) => {
    socket.endedByUser = endedByUser;
    render(<LoginPage />, queryWrapper());
    await screen.findByText(shown);
    expect(socket.connect).toHaveBeenCalledTimes(connects);
    if (connects > 0) expect(socket.connect).toHaveBeenCalledWith(SERVER_URL);
    else {
      expect(screen.getByLabelText<HTMLInputElement>("Server URL").value).toBe(SERVER_URL);
      expect(api.getServerConnectionStatus).not.toHaveBeenCalled();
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
