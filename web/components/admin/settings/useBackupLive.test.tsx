import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({
  getBackupStatus: vi.fn(),
  getBackupLogs: vi.fn(),
  clearBackupLogs: vi.fn(),
  logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
vi.mock("@/lib/api", () => api);

import { BACKUP_PROGRESS } from "@/lib/events";
import { queryWrapper } from "@/tests/queryWrapper";
import { START_STATUS } from "./backupStatusRules";
import { useBackupLive } from "./useBackupLive";

const progress = (change: Record<string, unknown>) =>
  // The cache tells its readers of a push in a later microtask, which the act waits for.
  act(async () => {
    window.dispatchEvent(new CustomEvent(BACKUP_PROGRESS, { detail: change }));
  });

describe("the live backup status", () => {
  it("tells of every successful connection test, also when the last status stays the same", async () => {
    api.getBackupStatus.mockResolvedValue({ ...START_STATUS, lastRunAt: "2026-01-01T09:00:00Z", lastStatus: "ok" });
    api.getBackupLogs.mockResolvedValue([]);
    const onTestOk = vi.fn();
    const hook = renderHook(() => useBackupLive(onTestOk), { wrapper: queryWrapper().wrapper });
    await waitFor(() => expect(hook.result.current.status.lastRunAt).toBe("2026-01-01T09:00:00Z"));

    // Two tests of different hosts, as the server reports them; then a run and a failed test.
    const tests = [
      { host: "a.example", endedAt: "2026-01-01T10:00:00Z" },
      { host: "b.example", endedAt: "2026-01-01T10:01:00Z" },
    ];
    for (const [n, test] of tests.entries()) {
      await progress({ running: true, phase: "connect", overallPercent: 0, lastError: null });
      await progress({ phase: "host-key", overallPercent: 30 });
      await progress({ phase: "sign-in", overallPercent: 70 });
      expect(onTestOk).toHaveBeenCalledTimes(n);
      await progress({ running: false, phase: "idle", lastRunAt: test.endedAt, lastStatus: "test-ok", lastError: null });
      expect(onTestOk).toHaveBeenCalledTimes(n + 1);
    }
    await progress({ running: true, phase: "archive" });
    await progress({ running: false, phase: "idle", lastRunAt: "2026-01-01T10:02:00Z", lastStatus: "ok" });
    await progress({ running: true, phase: "connect" });
    await progress({ running: false, lastRunAt: "2026-01-01T10:03:00Z", lastStatus: "failed", lastError: "Refused" });
    expect(onTestOk).toHaveBeenCalledTimes(2);
    expect(hook.result.current.status.lastError).toBe("Refused");
  });
});
