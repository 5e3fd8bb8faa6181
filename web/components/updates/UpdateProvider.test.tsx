import { act, render, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getUpdateInfo: vi.fn(),
  getServerHttpBaseUrl: vi.fn(),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const native = vi.hoisted(() => ({
  getUpdaterIdentity: vi.fn(),
  downloadInstaller: vi.fn(),
  launchInstaller: vi.fn(),
  onDownloadProgress: vi.fn(),
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
const os = vi.hoisted(() => ({ sendOsNotification: vi.fn() }));
vi.mock("@/lib/api", () => ({
  ...api,
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("@/lib/updates/native", () => native);
vi.mock("sonner", () => ({ toast }));
vi.mock("@/lib/notifications/osNotification", () => os);

import { emitWindowEvent } from "@/lib/events";
import { SNOOZE_KEY } from "@/lib/updates/snooze";
import { UpdateProvider } from "./UpdateProvider";
import { useAppUpdate } from "./useAppUpdate";
import type { AppUpdate } from "./updateState";

const FILE = { name: "VELK-3.3.0.dmg", size: 2048, sha256: "ab12" };
const OFFER = { platform: "darwin", version: "3.3.0", file: FILE };
const IDENTITY = { version: "3.2.8", platform: "darwin", silentUpdate: false };
const PATH = "/cache/updates/VELK-3.3.0.dmg";

/** The provider's state as a component inside it sees it, after the identity has been read. */
async function mountUpdater(identity: Partial<typeof IDENTITY> = {}) {
  native.getUpdaterIdentity.mockResolvedValue({ ...IDENTITY, ...identity });
  const seen: { current: AppUpdate } = { current: null as unknown as AppUpdate };
  function Probe() {
    seen.current = useAppUpdate();
    return null;
  }
  render(
    <UpdateProvider>
      <Probe />
    </UpdateProvider>,
  );
  // The version the window runs, as the identity gives it, is known once it has been read.
  await waitFor(() => expect(seen.current.currentVersion).toBe(identity.version ?? IDENTITY.version));
  return seen;
}

const announce = async (announcement: unknown) => {
  await act(async () => emitWindowEvent("APP_UPDATE_AVAILABLE", announcement as typeof OFFER));
};
const run = async (operation: () => Promise<unknown>) => {
  await act(async () => {
    await operation().catch(() => undefined);
  });
};
const logged = (level: "info" | "warn" | "error") => api.logger[level].mock.calls.map((call) => call[0]);

beforeEach(() => {
  vi.clearAllMocks();
  localStorage.clear();
  native.onDownloadProgress.mockResolvedValue(() => undefined);
  native.downloadInstaller.mockResolvedValue(PATH);
  native.launchInstaller.mockResolvedValue(undefined);
  api.getServerHttpBaseUrl.mockReturnValue("http://books.local:2577");
});

describe("the update state", () => {
  it("is only available inside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useAppUpdate())).toThrow("useAppUpdate must be used within UpdateProvider");
  });

  it("judges an announcement raised before the identity was known once it is", async () => {
    await act(async () => emitWindowEvent("APP_UPDATE_AVAILABLE", OFFER));
    const updater = await mountUpdater();
    expect(updater.current).toMatchObject({ status: "available", update: OFFER, currentVersion: "3.2.8", isMacDmg: true });
  });

  it("ignores every announcement when the identity cannot be read", async () => {
    native.getUpdaterIdentity.mockRejectedValue("no updater");
    const seen: { current: AppUpdate | null } = { current: null };
    function Probe() {
      seen.current = useAppUpdate();
      return null;
    }
    render(
      <UpdateProvider>
        <Probe />
      </UpdateProvider>,
    );
    await waitFor(() => expect(logged("error")).toContain("[Updater] Failed to resolve updater identity:"));
    await announce({ ...OFFER, version: "3.4.0" });
    expect(seen.current).toMatchObject({ status: "idle", currentVersion: null, silentUpdate: false });
    expect(logged("error")).toContain("[Updater] Failed to resolve updater identity:");
  });

  it("fails a download at once without a server address", async () => {
    api.getServerHttpBaseUrl.mockReturnValue(null);
    const updater = await mountUpdater();
    await announce(OFFER);
    await run(() => updater.current.download());
    expect(updater.current).toMatchObject({ status: "error", error: "Not connected to the server." });
    expect(native.downloadInstaller).not.toHaveBeenCalled();
  });

  it("keeps the state of a download while it runs: no dismissing, no second offer of its version", async () => {
    let finish: (path: string) => void = () => undefined;
    native.downloadInstaller.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const updater = await mountUpdater();
    await announce(OFFER);
    const download = updater.current.download();
    await waitFor(() => expect(updater.current.status).toBe("downloading"));
    act(() => updater.current.dismiss());
    await announce(OFFER);
    expect(updater.current.status).toBe("downloading");
    expect(localStorage.getItem(SNOOZE_KEY)).toBeNull();
    await run(async () => {
      finish(PATH);
      await download;
    });
    expect(updater.current).toMatchObject({ status: "ready", installerPath: PATH, progress: 1 });
  });
});

describe("the manual check", () => {
  const reply = (change: Record<string, unknown> = {}) => ({
    update_available: true,
    latest_version: "3.3.0",
    platform: "darwin",
    file: FILE,
    ...change,
  });

  it.each([
    ["a newer version for this platform", reply(), "3.3.0"],
    ["a newer version with a leading v", reply({ latest_version: "v3.3.0" }), "v3.3.0"],
    ["no update", reply({ update_available: false }), null],
    ["no file", reply({ file: undefined }), null],
    ["another platform", reply({ platform: "win32" }), null],
    ["the running version", reply({ latest_version: "3.2.8" }), null],
    ["no version (the running one)", reply({ latest_version: undefined }), null],
    ["an older version", reply({ latest_version: "3.1.0" }), null],
    ["a file name with a path", reply({ file: { ...FILE, name: "../VELK.dmg" } }), null],
    ["a file without a digest", reply({ file: { ...FILE, sha256: "" } }), null],
  ])("with %s offers %s", async (_case, answer, offered) => {
    api.getUpdateInfo.mockResolvedValue(answer);
    const updater = await mountUpdater();
    await run(() => updater.current.checkNow());
    expect(api.getUpdateInfo).toHaveBeenCalledWith("darwin", "3.2.8");
    expect(updater.current.checking).toBe(false);
    if (offered) {
      expect(updater.current).toMatchObject({ status: "available", update: { version: offered } });
      expect(toast.success).toHaveBeenCalledWith("VELK v3.3.0 is available", { description: "Click Update to download it." });
    } else {
      expect(updater.current.status).toBe("idle");
      expect(toast.success).toHaveBeenCalledWith("You're up to date", { description: "VELK v3.2.8 is the latest." });
    }
    expect(native.downloadInstaller).not.toHaveBeenCalled();
  });

  it("clears a put-off version and offers it again", async () => {
    api.getUpdateInfo.mockResolvedValue(reply());
    const updater = await mountUpdater();
    await announce(OFFER);
    act(() => updater.current.dismiss());
    expect(JSON.parse(localStorage.getItem(SNOOZE_KEY) ?? "null")).toMatchObject({ version: "3.3.0" });
    await announce(OFFER);
    expect(updater.current.status).toBe("idle");

    await run(() => updater.current.checkNow());
    expect(localStorage.getItem(SNOOZE_KEY)).toBeNull();
    expect(updater.current).toMatchObject({ status: "available", update: OFFER });
  });

  it("in silent mode downloads a found update once, not again while it downloads or once it is ready", async () => {
    api.getUpdateInfo.mockResolvedValue(reply());
    let finish: (path: string) => void = () => undefined;
    native.downloadInstaller.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
    const updater = await mountUpdater({ silentUpdate: true });
    await run(() => updater.current.checkNow());
    expect(updater.current.status).toBe("downloading");
    await run(() => updater.current.checkNow());
    await act(async () => finish(PATH));
    await waitFor(() => expect(updater.current).toMatchObject({ status: "ready", installerPath: PATH }));
    await run(() => updater.current.checkNow());
    expect(native.downloadInstaller).toHaveBeenCalledTimes(1);
    expect(updater.current.status).toBe("ready");

    api.getUpdateInfo.mockResolvedValue(reply({ latest_version: "3.3.1", file: { ...FILE, name: "VELK-3.3.1.dmg" } }));
    await run(() => updater.current.checkNow());
    expect(native.downloadInstaller).toHaveBeenCalledTimes(2);
    expect(updater.current).toMatchObject({ status: "ready", update: { version: "3.3.1" } });
  });

  it("reports a failed check and ends checking", async () => {
    api.getUpdateInfo.mockRejectedValue(new Error("Update service unavailable"));
    const updater = await mountUpdater();
    await run(() => updater.current.checkNow());
    expect(toast.error).toHaveBeenCalledWith("Update check failed: Update service unavailable");
    expect(logged("error")).toContain("[Updater] Manual check failed:");
    expect(updater.current.checking).toBe(false);
  });
});

describe("the silent installation", () => {
  async function readyUpdater() {
    const updater = await mountUpdater({ silentUpdate: true });
    await announce(OFFER);
    await waitFor(() => expect(updater.current.status).toBe("ready"));
    return updater;
  }

  it.each([
    [
      "the policy cannot be read",
      () => native.getUpdaterIdentity.mockRejectedValueOnce("config unreadable"),
      "config unreadable",
    ],
    [
      "silent updates were switched off",
      () => native.getUpdaterIdentity.mockResolvedValueOnce({ ...IDENTITY, silentUpdate: false }),
      "Silent updates were disabled — install manually instead.",
    ],
    [
      "the launch fails",
      () => native.launchInstaller.mockRejectedValueOnce("Installer file not found"),
      "Installer file not found",
    ],
  ])("fails when %s, and may be tried again", async (_case, arrange, text) => {
    const updater = await readyUpdater();
    arrange();
    let failure: unknown = null;
    await act(async () => {
      await updater.current.installReadySilently().catch((error: unknown) => (failure = error));
    });
    expect((failure as Error).message).toBe(text);
    expect(updater.current).toMatchObject({ status: "error", error: text });

    await run(() => updater.current.retry());
    await run(() => updater.current.installReadySilently());
    expect(native.launchInstaller).toHaveBeenLastCalledWith(PATH);
    expect(updater.current.status).toBe("ready");
  });

  it("fails without a verified installer, and launches only once", async () => {
    const idle = await mountUpdater({ silentUpdate: true });
    await act(() => expect(idle.current.installReadySilently()).rejects.toThrow("No verified installer is available."));

    const updater = await readyUpdater();
    await act(async () => {
      await Promise.all([updater.current.installReadySilently(), updater.current.installReadySilently()]);
    });
    expect(native.launchInstaller).toHaveBeenCalledTimes(1);
    expect(os.sendOsNotification).toHaveBeenLastCalledWith(
      "VELK updating",
      "Installing v3.3.0 — the app will restart shortly.",
    );
  });
});
