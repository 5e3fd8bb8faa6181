import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

/** The settings as the server holds them. */
const server = vi.hoisted(() => ({ settings: {} as Record<string, string>, getAppSetting: vi.fn(), saveAppSetting: vi.fn() }));
vi.mock("@/lib/api", () => ({
  getAppSetting: (key: string) => server.getAppSetting(key),
  saveAppSetting: (key: string, value: string) => server.saveAppSetting(key, value),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

import { WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { queryWrapper } from "@/tests/queryWrapper";
import { useGeneralSettings } from "./useGeneralSettings";

beforeEach(() => {
  vi.clearAllMocks();
  server.settings = { maxSalesCashDateDays: "9", dateFormat: "dd-MM-yyyy" };
  server.getAppSetting.mockImplementation(async (key: string) =>
    key in server.settings ? { key, value: server.settings[key] } : null,
  );
  server.saveAppSetting.mockImplementation(async (key: string, value: string) => {
    server.settings[key] = value;
    return { key, value };
  });
});

/** The settings card's state once its settings are read. */
async function opened(cache = queryWrapper()) {
  const view = renderHook(() => useGeneralSettings(), cache);
  await waitFor(() => expect(view.result.current.status).toBe("ready"));
  return view.result;
}

describe("the general settings", () => {
  it.each([
    ["as stored", { maxSalesCashDateDays: "9", dateFormat: "dd-MM-yyyy" }, { days: "9", dateFormat: "dd-MM-yyyy" }],
    ["by default when never saved", {}, { days: "5", dateFormat: "dd/MM/yy" }],
  ])("shows the settings %s", async (_name, stored, shown) => {
    server.settings = stored;
    const settings = await opened();
    expect(settings.current).toMatchObject({ ...shown, daysInvalid: false });
    expect(settings.current.hasUnsavedChanges()).toBe(false);
  });

  it("saves only what changed here, over a setting another window saved meanwhile, and every reader shows it", async () => {
    const cache = queryWrapper();
    const settings = await opened(cache);
    act(() => settings.current.setDays("12"));
    expect(settings.current.hasUnsavedChanges()).toBe(true);
    server.settings.dateFormat = "yy-MM-dd";

    await act(async () => expect(await settings.current.save()).toBe(true));
    expect(server.saveAppSetting.mock.calls).toEqual([["maxSalesCashDateDays", "12"]]);
    expect(server.settings).toEqual({ maxSalesCashDateDays: "12", dateFormat: "yy-MM-dd" });
    expect(settings.current.hasUnsavedChanges()).toBe(false);
    expect(toast.success).toHaveBeenCalledWith("Settings saved successfully");
    // Shown at once on the next opening, while read again.
    const next = renderHook(() => useGeneralSettings(), cache);
    expect(next.result.current.days).toBe("12");
  });

  it("refuses days out of range with a message, sending nothing", async () => {
    const settings = await opened();
    act(() => settings.current.setDays("400"));
    expect(settings.current.daysInvalid).toBe(true);
    await act(async () => expect(await settings.current.save()).toBe(false));
    expect(toast.error).toHaveBeenCalledWith("Please enter a value between 1 and 365");
    expect(server.saveAppSetting).not.toHaveBeenCalled();
  });

  it("keeps what was chosen here when the settings are read again, and shows the rest as read; Discard goes back to them", async () => {
    const settings = await opened();
    act(() => settings.current.chooseDateFormat("dd/MM/yy"));
    server.settings = { maxSalesCashDateDays: "20", dateFormat: "yy/MM/dd" };
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(settings.current.days).toBe("20"));
    expect(settings.current.dateFormat).toBe("dd/MM/yy");
    expect(settings.current.hasUnsavedChanges()).toBe(true);

    act(() => settings.current.discard());
    expect(settings.current.hasUnsavedChanges()).toBe(false);
    expect(settings.current).toMatchObject({ days: "20", dateFormat: "yy/MM/dd" });
  });

  it("shows no value and saves nothing while the settings cannot be read, and reads again on Retry", async () => {
    server.getAppSetting.mockRejectedValue(new Error("Server busy"));
    const { result } = renderHook(() => useGeneralSettings(), queryWrapper());
    await waitFor(() => expect(result.current.status).toBe("failed"));
    // Never the defaults as if they were stored.
    expect(result.current).toMatchObject({ failure: "Server busy", days: "", dateFormat: null, canSave: false });
    act(() => result.current.setDays("12"));
    await act(async () => expect(await result.current.save()).toBe(false));
    expect(server.saveAppSetting).not.toHaveBeenCalled();

    server.getAppSetting.mockImplementation(async (key: string) => ({ key, value: server.settings[key] }));
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(result.current).toMatchObject({ days: "9", dateFormat: "dd-MM-yyyy", canSave: true });
  });

  it("keeps a date format chosen while the save runs, unsaved and guarded", async () => {
    const settings = await opened();
    let reply!: () => void;
    server.saveAppSetting.mockImplementationOnce(
      (key: string, value: string) =>
        new Promise((resolve) => {
          reply = () => {
            server.settings[key] = value;
            resolve({ key, value });
          };
        }),
    );
    act(() => settings.current.setDays("12"));
    let saved!: Promise<boolean>;
    act(() => {
      saved = settings.current.save();
    });
    await waitFor(() => expect(server.saveAppSetting).toHaveBeenCalled());
    act(() => settings.current.chooseDateFormat("yy-MM-dd"));
    await act(async () => {
      reply();
      expect(await saved).toBe(true);
    });
    expect(settings.current).toMatchObject({ days: "12", dateFormat: "yy-MM-dd" });
    expect(settings.current.hasUnsavedChanges()).toBe(true);
    expect(server.settings.dateFormat).toBe("dd-MM-yyyy");
  });

  it("shows another window's save that reached the server while its reply was on its way", async () => {
    const settings = await opened();
    let reply = () => {};
    server.saveAppSetting.mockImplementationOnce(
      (key: string, value: string) =>
        new Promise((resolve) => {
          reply = () => {
            server.settings[key] = value;
            resolve({ key, value });
          };
        }),
    );
    act(() => settings.current.setDays("12"));
    let saved: Promise<boolean> = Promise.resolve(false);
    act(() => {
      saved = settings.current.save();
    });
    await waitFor(() => expect(server.saveAppSetting).toHaveBeenCalled());
    await act(async () => {
      reply();
      // Stored after this save, before its reply came.
      server.settings.maxSalesCashDateDays = "30";
      expect(await saved).toBe(true);
    });
    await waitFor(() => expect(settings.current.days).toBe("30"));
    expect(settings.current.hasUnsavedChanges()).toBe(false);
  });
});
