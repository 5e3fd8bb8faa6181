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

import { WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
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
});

/** The backup card's settings once read. */
async function opened(cache = queryWrapper()) {
  const view = renderHook(() => useBackupSettings(), cache);
  await waitFor(() => expect(view.result.current.form.sftpHost).toBe("backup.example"));
  return view.result;
}

describe("the backup settings", () => {
  it("keeps a field being typed when the settings are read again, and shows the rest as read", async () => {
    const settings = await opened();
    act(() => settings.current.setField("sftpUser", "typed"));
    act(() => settings.current.setSecret("password", "pw"));
    server.settings = { ...STORED, sftpUser: "other-window", retentionLocalDays: 7, hostKeySha256: "SHA256:new" };

    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(settings.current.form.retentionLocalDays).toBe("7"));
    expect(settings.current.form.sftpUser).toBe("typed");
    expect(settings.current.secrets.password).toBe("pw");
    expect(settings.current.stored.hostKeySha256).toBe("SHA256:new");
    expect(settings.current.hasUnsavedChanges()).toBe(true);

    // The pinned key read again after a test: the typed field still stands, the typed secrets go.
    server.settings = { ...server.settings, hostKeySha256: "SHA256:pinned" };
    act(() => settings.current.refreshPinnedKey());
    await waitFor(() => expect(settings.current.stored.hostKeySha256).toBe("SHA256:pinned"));
    expect(settings.current.form.sftpUser).toBe("typed");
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
    server.saveBackupSettings.mockImplementationOnce(() => new Promise<void>((resolve) => (answer = resolve)));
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

  it("leaves nothing typed for the next user once the session ends", async () => {
    const settings = await opened();
    act(() => settings.current.setField("sftpUser", "typed"));
    act(() => settings.current.setSecret("privateKey", "KEY"));
    act(() => endSession());
    await waitFor(() => expect(settings.current.secrets).toEqual(NO_TYPED_SECRETS));
    expect(settings.current.form.sftpUser).toBe("");
    expect(settings.current.hasUnsavedChanges()).toBe(false);
  });
});
