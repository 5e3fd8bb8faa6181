import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({ logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() } }));
vi.mock("@/lib/api", () => ({
  ...api,
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));

import { registerLeaveGuard } from "@/lib/leaveGuard";
import { untilShown } from "@/tests/untilShown";
import { UpdateContext } from "./UpdateProvider";
import { UpdateRestartCountdown } from "./UpdateRestartCountdown";
import { INITIAL_UPDATE_STATE, type AppUpdate } from "./updateState";

const MINUTE = 60_000;
const IDLE = 15 * MINUTE;
const install = vi.fn<() => Promise<void>>();

function updater(change: Partial<AppUpdate> = {}): AppUpdate {
  return {
    ...INITIAL_UPDATE_STATE,
    status: "ready",
    installerPath: "/cache/updates/VELK-3.3.0.dmg",
    isMacDmg: true,
    currentVersion: "3.2.8",
    silentUpdate: true,
    checkNow: vi.fn(),
    download: vi.fn(),
    installNow: vi.fn(),
    installReadySilently: install,
    dismiss: vi.fn(),
    retry: vi.fn(),
    ...change,
  };
}

function mount(change: Partial<AppUpdate> = {}) {
  return render(
    <UpdateContext.Provider value={updater(change)}>
      <UpdateRestartCountdown />
      <input aria-label="Narration" onKeyDown={(event) => event.stopPropagation()} />
    </UpdateContext.Provider>,
  );
}

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const timer = () => screen.queryByRole("timer");
const label = () => timer()?.getAttribute("aria-label");
const shown = (remaining: string) => `VELK update ready. Restarting in ${remaining} without interaction.`;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 2, 2, 8, 0, 0) });
  vi.clearAllMocks();
  install.mockResolvedValue(undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the idle restart countdown", () => {
  it("shows after 15 idle minutes, counts a minute down and installs once at zero", async () => {
    mount();
    await advance(IDLE - 1000);
    expect(timer()).toBeNull();
    await advance(1000);
    expect(label()).toBe(shown("01:00"));
    expect(screen.getByText("Interact anywhere to cancel; idle for 15 minutes to try again.")).toBeInTheDocument();
    await advance(45_000);
    expect(label()).toBe(shown("00:15"));
    expect(install).not.toHaveBeenCalled();
    await advance(15_000);
    expect(install).toHaveBeenCalledTimes(1);
    await advance(5000);
    expect(install).toHaveBeenCalledTimes(1);
    expect(label()).toBe(shown("00:00"));
  });

  it.each([
    ["a pointer move", () => fireEvent.pointerMove(document.body)],
    ["a key in a field that keeps it to itself", () => fireEvent.keyDown(screen.getByLabelText("Narration"), { key: "a" })],
    ["a wheel turn", () => fireEvent.wheel(window)],
    ["a paste", () => fireEvent.paste(document.body)],
    ["a touch", () => fireEvent.touchStart(document.body)],
  ])("is cancelled by %s, and comes back after 15 more idle minutes", async (_case, act_) => {
    mount();
    await advance(IDLE + 10_000);
    expect(label()).toBe(shown("00:50"));
    act(act_);
    expect(timer()).toBeNull();
    await advance(IDLE - 1000);
    expect(timer()).toBeNull();
    await advance(1000);
    expect(label()).toBe(shown("01:00"));
    expect(install).not.toHaveBeenCalled();
  });

  it("postpones for 10 minutes and then shows a full minute at once, unless activity came in between", async () => {
    mount();
    await advance(IDLE + 20_000);
    fireEvent.pointerMove(screen.getByRole("button", { name: "Postpone 10m" }));
    fireEvent.click(screen.getByRole("button", { name: "Postpone 10m" }));
    expect(timer()).toBeNull();
    await advance(10 * MINUTE - 1000);
    expect(timer()).toBeNull();
    await advance(1000);
    expect(label()).toBe(shown("01:00"));

    fireEvent.click(screen.getByRole("button", { name: "Postpone 10m" }));
    await advance(5 * MINUTE);
    act(() => void fireEvent.keyDown(window, { key: "Shift" }));
    await advance(10 * MINUTE);
    expect(timer()).toBeNull();
    await advance(5 * MINUTE);
    expect(label()).toBe(shown("01:00"));
  });

  it("restarts now on request, busy while it runs, and shows a failure until the next activity", async () => {
    let fail: (error: Error) => void = () => undefined;
    install.mockReturnValueOnce(new Promise((_resolve, reject) => (fail = reject)));
    mount();
    await advance(IDLE);
    fireEvent.click(screen.getByRole("button", { name: "Restart now" }));
    expect(screen.getByRole("button", { name: "Restarting…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Postpone 10m" })).toBeDisabled();
    await act(async () => fail(new Error("Installer file not found")));
    expect(screen.getByText("Installer file not found")).toBeInTheDocument();
    expect(api.logger.error).toHaveBeenCalledWith("[Updater] Idle restart failed:", "Installer file not found");
    expect(screen.getByRole("button", { name: "Restart now" })).toBeEnabled();

    // Activity clears it with the countdown; the next countdown starts clean.
    fireEvent.keyDown(window, { key: "Shift" });
    expect(timer()).toBeNull();
    await advance(IDLE);
    expect(label()).toBe(shown("01:00"));
    expect(screen.queryByText("Installer file not found")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Restart now" }));
    await untilShown(() => expect(install).toHaveBeenCalledTimes(2));
  });

  it("asks about unsaved work before installing, and installs only once the user lets it go", async () => {
    let proceed: (() => void) | null = null;
    const stop = registerLeaveGuard({
      hold: (leave) => {
        if (proceed) return false;
        proceed = leave;
        return true;
      },
    });
    try {
      mount();
      await advance(IDLE + 60_000);
      expect(proceed).not.toBeNull();
      await advance(10_000);
      expect(install).not.toHaveBeenCalled();
      await act(async () => proceed!());
      expect(install).toHaveBeenCalledTimes(1);
    } finally {
      stop();
    }
  });

  it.each([
    ["silent updates are off", { silentUpdate: false }],
    ["the update is not downloaded", { status: "downloading" as const }],
    ["there is no installer", { installerPath: null }],
  ])("never shows when %s", async (_case, change) => {
    mount(change);
    await advance(IDLE + 2 * MINUTE);
    expect(timer()).toBeNull();
    expect(install).not.toHaveBeenCalled();
  });
});
