import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({ getAppConfig: vi.fn(), saveServerAddress: vi.fn() }));
vi.mock("@/lib/api", () => ({
  getAppConfig: () => api.getAppConfig(),
  saveServerAddress: (url: string | null) => api.saveServerAddress(url),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("@/lib/wsClient", () => ({
  wsClient: { subscribe: () => () => undefined, disconnect: vi.fn(), cancelConnect: vi.fn() },
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

import { logger } from "@/lib/logger";
import { queryWrapper } from "@/tests/queryWrapper";
import { ServerConnectionPage } from "./ServerConnectionPage";

const CONFIG = { server_url: "ws://books.local:8080/ws", db_path: null, attachments_path: null, logs_dir: null };

const field = () => screen.getByLabelText<HTMLInputElement>("Server URL");
const configured = () => screen.getByTestId("configured-address").textContent;

beforeEach(() => {
  vi.clearAllMocks();
  api.getAppConfig.mockResolvedValue(CONFIG);
  api.saveServerAddress.mockResolvedValue(null);
});

afterEach(() => vi.restoreAllMocks());

describe("the server connection page", () => {
  it("shows the stored address once read, and keeps a typed one while the saved configuration is read again", async () => {
    render(<ServerConnectionPage />, queryWrapper());
    await waitFor(() => expect(field().value).toBe("ws://books.local:8080/ws"));
    expect(configured()).toBe("ws://books.local:8080/ws");

    api.getAppConfig.mockResolvedValue({ ...CONFIG, server_url: "ws://10.0.0.9:2577/ws" });
    fireEvent.change(field(), { target: { value: "10.0.0.9:2577" } });
    fireEvent.click(screen.getByRole("button", { name: "Save Configuration" }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Configuration saved successfully"));
    expect(api.saveServerAddress).toHaveBeenCalledWith("ws://10.0.0.9:2577/ws");
    await waitFor(() => expect(api.getAppConfig).toHaveBeenCalledTimes(2));
    expect(field().value).toBe("10.0.0.9:2577");
  });

  it("shows the page with no address and says why when the configuration cannot be read", async () => {
    vi.spyOn(logger, "error").mockImplementation(() => undefined);
    api.getAppConfig.mockRejectedValue(new Error("config.json is unreadable"));
    render(<ServerConnectionPage />, queryWrapper());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("config.json is unreadable"));
    expect(field().value).toBe("");
    expect(configured()).toBe("No server configured");
    expect(toast.error).toHaveBeenCalledTimes(1);
  });
});
