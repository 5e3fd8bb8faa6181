import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

/** The backup settings as the server holds them, secrets only as whether stored. */
const server = vi.hoisted(() => ({
  settings: {} as Record<string, unknown>,
  getBackupSettings: vi.fn(),
  saveBackupSettings: vi.fn(),
  runBackupNow: vi.fn(),
  testBackupConnection: vi.fn(),
}));
vi.mock("@/lib/api", () => ({
  getBackupSettings: () => server.getBackupSettings(),
  saveBackupSettings: (request: Record<string, unknown>) => server.saveBackupSettings(request),
  runBackupNow: (request: Record<string, unknown>) => server.runBackupNow(request),
  testBackupConnection: (request: Record<string, unknown>) => server.testBackupConnection(request),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

import { DATA_CHANGED, WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { backupSettingsQuery } from "@/lib/queries";
import { endSession } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { NO_TYPED_SECRETS } from "./backupSettingsRules";
import { useBackupSettings } from "./useBackupSettings";

const STORED = {
  enabled: true,
  schedule: "0 3 * * *",
  retentionLocalDays: 3,
  retentionSftpDays: 30,
  sftpHost: "backup.example",
  sftpPort: 22,
  sftpUser: "velk",
  sftpDir: "~/backups",
  authKind: "password",
  allowLegacySshRsa: false,
  hasPassword: false,
  hostKeySha256: "SHA256:abc",
  hostKeyEndpoint: "backup.example:22",
};

const SECRETS = ["password", "privateKey", "keyPassphrase"];

beforeEach(() => {
  vi.clearAllMocks();
  server.settings = { ...STORED };
  server.getBackupSettings.mockImplementation(async () => ({ ...server.settings }));
  server.saveBackupSettings.mockImplementation(async (request: Record<string, unknown>) => {
    const fields = Object.entries(request).filter(([key]) => !SECRETS.includes(key));
    server.settings = { ...server.settings, ...Object.fromEntries(fields), hasPassword: "password" in request };
  });
  // A run and a test store the fields they carry before they start.
  const store = async (request: Record<string, unknown>) => {
    const fields = Object.entries(request).filter(([key]) => !SECRETS.includes(key));
    server.settings = { ...server.settings, ...Object.fromEntries(fields) };
  };
  server.runBackupNow.mockImplementation(store);
  server.testBackupConnection.mockImplementation(store);
});

/** The backup card's settings once read. */
async function opened(cache = queryWrapper()) {
  const view = renderHook(() => useBackupSettings(), cache);
  await waitFor(() => expect(view.result.current.form?.sftpHost).toBe("backup.example"));
  return view.result;
}

describe("the backup settings", () => {
  it("keeps a field being typed when the settings are read again, and shows the rest as read", async () => {
    const settings = await opened();
    act(() => settings.current.setField("sftpUser", "typed"));
    act(() => settings.current.setSecret("password", "pw"));
    server.settings = { ...STORED, sftpUser: "other-window", retentionLocalDays: 7, hostKeySha256: "SHA256:new" };

    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(settings.current.form?.retentionLocalDays).toBe("7"));
    expect(settings.current.form?.sftpUser).toBe("typed");
    expect(settings.current.secrets.password).toBe("pw");
    expect(settings.current.stored.hostKeySha256).toBe("SHA256:new");
    expect(settings.current.hasUnsavedChanges()).toBe(true);

    // The pinned key read again after a test: the typed field still stands, the typed secrets go.
    server.settings = { ...server.settings, hostKeySha256: "SHA256:pinned" };
    act(() => settings.current.refreshPinnedKey());
    await waitFor(() => expect(settings.current.stored.hostKeySha256).toBe("SHA256:pinned"));
    expect(settings.current.form?.sftpUser).toBe("typed");
    expect(settings.current.secrets).toEqual(NO_TYPED_SECRETS);
  });

  it("saves what was typed over what another window saved meanwhile, and keeps no secret in the cached read", async () => {
    const cache = queryWrapper();
    const settings = await opened(cache);
    act(() => settings.current.setField("sftpUser", "typed"));
    act(() => settings.current.setSecret("password", "pw"));
    server.settings = { ...STORED, retentionSftpDays: 60 };

    await act(async () => expect(await settings.current.save()).toBe(true));
    const sent = server.saveBackupSettings.mock.calls[0][0] as Record<string, unknown>;
    expect(sent).toMatchObject({ sftpUser: "typed", retentionSftpDays: 60, password: "pw" });
    expect(settings.current.form).toMatchObject({ sftpUser: "typed", retentionSftpDays: "60" });
    expect(settings.current.stored.hasPassword).toBe(true);
    expect(settings.current.hasUnsavedChanges()).toBe(false);
    expect(toast.success).toHaveBeenCalledWith("Backup settings saved successfully");
    const cached = cache.client.getQueryData(backupSettingsQuery().queryKey) as Record<string, unknown>;
    expect(Object.keys(cached)).not.toContain("password");
    expect(JSON.stringify(cached)).not.toContain("pw");
  });

  it("keeps what was typed while a save ran, unsaved", async () => {
    const settings = await opened();
    act(() => settings.current.setField("sftpUser", "first"));
    let answer = () => {};
    const save = server.saveBackupSettings.getMockImplementation()!;
    server.saveBackupSettings.mockImplementationOnce(
      (request: Record<string, unknown>) => new Promise<void>((resolve) => (answer = () => resolve(save(request)))),
    );
    let saving: Promise<boolean> = Promise.resolve(false);
    act(() => {
      saving = settings.current.save();
    });
    await waitFor(() => expect(server.saveBackupSettings).toHaveBeenCalled());
    act(() => settings.current.setField("sftpDir", "~/typed-meanwhile"));
    await act(async () => {
      answer();
      expect(await saving).toBe(true);
    });
    expect(settings.current.form).toMatchObject({ sftpUser: "first", sftpDir: "~/typed-meanwhile" });
    expect(settings.current.hasUnsavedChanges()).toBe(true);
  });

  it("shows another window's save that reached the server while its reply was on its way", async () => {
    const settings = await opened();
    act(() => settings.current.setField("retentionSftpDays", "40"));
    let answer = () => {};
    const save = server.saveBackupSettings.getMockImplementation()!;
    server.saveBackupSettings.mockImplementationOnce(
      (request: Record<string, unknown>) => new Promise<void>((resolve) => (answer = () => resolve(save(request)))),
    );
    let saving: Promise<boolean> = Promise.resolve(false);
    act(() => {
      saving = settings.current.save();
    });
    await waitFor(() => expect(server.saveBackupSettings).toHaveBeenCalled());
    await act(async () => {
      answer();
      // Stored after this save, before its reply came.
      server.settings = { ...server.settings, retentionSftpDays: 90, retentionLocalDays: 8 };
      expect(await saving).toBe(true);
    });
    await waitFor(() => expect(settings.current.form).toMatchObject({ retentionSftpDays: "90", retentionLocalDays: "8" }));
    expect(settings.current.hasUnsavedChanges()).toBe(false);
  });

  it("leaves nothing typed for the next user once the session ends", async () => {
    const settings = await opened();
    act(() => settings.current.setField("sftpUser", "typed"));
    act(() => settings.current.setSecret("privateKey", "KEY"));
    act(() => endSession());
    await waitFor(() => expect(settings.current.secrets).toEqual(NO_TYPED_SECRETS));
    // Nothing shown as read until the next user's read.
    expect(settings.current.form).toBeNull();
    expect(settings.current.hasUnsavedChanges()).toBe(false);
  });

  it("follows another window's save in the fields left alone, keeping those typed", async () => {
    const settings = await opened();
    act(() => settings.current.setField("retentionLocalDays", "5"));
    server.settings = { ...STORED, retentionLocalDays: 8, retentionSftpDays: 60, schedule: "15 5 * * *" };
    act(() => emitWindowEvent(DATA_CHANGED, { key: "backup" }));
    await waitFor(() => expect(settings.current.form?.retentionSftpDays).toBe("60"));
    expect(settings.current.form).toMatchObject({ backupTime: "05:15", retentionLocalDays: "5" });
    expect(settings.current.hasUnsavedChanges()).toBe(true);
  });

  it("writes what a run or a test carries over what another window saved meanwhile, keeping what they did not store", async () => {
    const settings = await opened();
    act(() => settings.current.setField("sftpHost", "a.example"));
    act(() => settings.current.setField("backupTime", "04:30"));
    act(() => settings.current.setSecret("password", "pw"));
    server.settings = { ...STORED, sftpUser: "other-window", retentionSftpDays: 60 };

    await act(async () => expect(await settings.current.test()).toBe(true));
    expect(server.testBackupConnection.mock.calls[0][0]).toMatchObject({
      sftpHost: "a.example",
      sftpUser: "other-window",
      password: "pw",
    });
    // The test stored the connection, not the time: that stays typed and unsaved.
    expect(settings.current.form).toMatchObject({ sftpHost: "a.example", sftpUser: "other-window", backupTime: "04:30" });
    expect(settings.current.hasUnsavedChanges()).toBe(true);

    await act(async () => expect(await settings.current.runNow()).toBe(true));
    expect(server.runBackupNow.mock.calls[0][0]).toMatchObject({
      schedule: "30 4 * * *",
      sftpHost: "a.example",
      sftpUser: "other-window",
      retentionSftpDays: 60,
    });
    expect(server.settings).toMatchObject({ schedule: "30 4 * * *", sftpUser: "other-window", retentionSftpDays: 60 });
    expect(settings.current.form).toMatchObject({ backupTime: "04:30", retentionSftpDays: "60" });
    // The run stored every field: only the typed secret is left to save (the new host reads the key again, which empties it).
    await waitFor(() => expect(settings.current.secrets).toEqual(NO_TYPED_SECRETS));
    expect(settings.current.hasUnsavedChanges()).toBe(false);
  });

  it.each([
    ["a failed read", new Error("Server busy"), "Server busy"],
    ["a read refused to a clerk", new Error("Only an administrator may do this"), "Only an administrator may do this"],
  ])("after %s shows nothing as stored and sends nothing, until Retry reads the settings", async (_case, failure, said) => {
    server.getBackupSettings.mockRejectedValue(failure);
    const { result } = renderHook(() => useBackupSettings(), queryWrapper());
    await waitFor(() => expect(result.current.status).toBe("failed"));
    expect(result.current).toMatchObject({ failure: said, form: null, idle: false });
    act(() => result.current.setField("retentionLocalDays", "4"));
    await act(async () => {
      expect(await result.current.save()).toBe(false);
      expect(await result.current.runNow()).toBe(false);
      expect(await result.current.test()).toBe(false);
    });
    expect(server.saveBackupSettings).not.toHaveBeenCalled();
    expect(server.runBackupNow).not.toHaveBeenCalled();
    expect(server.testBackupConnection).not.toHaveBeenCalled();
    expect(result.current.hasUnsavedChanges()).toBe(false);

    server.getBackupSettings.mockImplementation(async () => ({ ...server.settings }));
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.status).toBe("ready"));
    expect(result.current).toMatchObject({ failure: null, idle: true });
    expect(result.current.form).toMatchObject({ backupTime: "03:00", sftpHost: "backup.example" });
  });

  it.each([
    ["a save", "save", "saveBackupSettings"],
    ["a run", "runNow", "runBackupNow"],
    ["a test", "test", "testBackupConnection"],
  ] as const)(
    "%s sends nothing when the settings cannot be read again first, keeping what was typed",
    async (_case, command, sent) => {
      const settings = await opened();
      act(() => settings.current.setField("sftpUser", "typed"));
      act(() => settings.current.setSecret("password", "pw"));
      server.getBackupSettings.mockRejectedValueOnce(new Error("Server busy"));
      await act(async () => expect(await settings.current[command]()).toBe(false));
      expect(server[sent]).not.toHaveBeenCalled();
      expect(toast.error).toHaveBeenCalledWith("Server busy");
      expect(settings.current.form?.sftpUser).toBe("typed");
      expect(settings.current.secrets.password).toBe("pw");
      expect(settings.current.hasUnsavedChanges()).toBe(true);
    },
  );
});
