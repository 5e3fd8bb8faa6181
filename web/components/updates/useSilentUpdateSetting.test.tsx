import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({ getAppConfig: vi.fn(), saveAppConfig: vi.fn() }));
vi.mock("@/lib/api", () => ({
  getAppConfig: () => api.getAppConfig(),
  saveAppConfig: (...args: unknown[]) => api.saveAppConfig(...args),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

import { queryWrapper } from "@/tests/queryWrapper";
import { useSilentUpdateSetting } from "./useSilentUpdateSetting";

const CONFIG = {
  server_url: "ws://books.local:8080/ws",
  db_path: "/data/velk.db",
  attachments_path: "/data/files",
  logs_dir: "/data/logs",
  silent_update: false,
};

beforeEach(() => {
  vi.clearAllMocks();
  api.getAppConfig.mockResolvedValue(CONFIG);
  api.saveAppConfig.mockResolvedValue(null);
});

describe("the silent-update switch", () => {
  it.each([
    ["on", { silent_update: true }, true],
    ["off", { silent_update: false }, false],
    ["never set", { silent_update: undefined }, false],
  ])("shows the stored flag when %s", async (_name, stored, shown) => {
    api.getAppConfig.mockResolvedValue({ ...CONFIG, ...stored });
    const { result } = renderHook(() => useSilentUpdateSetting(), queryWrapper());
    await waitFor(() => expect(api.getAppConfig).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(result.current.enabled).toBe(shown));
  });

  it("saves the flag over the settings as stored now, and every reader of the configuration shows it", async () => {
    const cache = queryWrapper();
    const first = renderHook(() => useSilentUpdateSetting(), cache);
    await waitFor(() => expect(api.getAppConfig).toHaveBeenCalledTimes(1));
    // Another window stored a new server address meanwhile.
    api.getAppConfig.mockResolvedValue({ ...CONFIG, server_url: "ws://new.local:8080/ws" });

    await act(() => first.result.current.setEnabled(true));
    expect(api.saveAppConfig).toHaveBeenCalledWith(
      "ws://new.local:8080/ws",
      "/data/velk.db",
      "/data/files",
      "/data/logs",
      true,
    );
    await waitFor(() => expect(first.result.current).toMatchObject({ enabled: true, saving: false }));
    expect(toast.success).toHaveBeenCalledWith("Silent auto-updates enabled", expect.anything());
    // Shown at once, while it is read again.
    const second = renderHook(() => useSilentUpdateSetting(), cache);
    expect(second.result.current.enabled).toBe(true);
  });

  it("keeps the switch as it was when the save fails, and says why", async () => {
    api.saveAppConfig.mockRejectedValue(new Error("config.json is read-only"));
    const { result } = renderHook(() => useSilentUpdateSetting(), queryWrapper());
    await waitFor(() => expect(api.getAppConfig).toHaveBeenCalledTimes(1));
    await act(() => result.current.setEnabled(true));
    expect(toast.error).toHaveBeenCalledWith("config.json is read-only");
    expect(result.current).toMatchObject({ enabled: false, saving: false });
  });
});
