import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { UpdateBanner } from "./UpdateBanner";
import { UpdateContext } from "./UpdateProvider";
import { INITIAL_UPDATE_STATE, type AppUpdate, type UpdateState } from "./updateState";

const UPDATE = { platform: "linux", version: "v3.3.0", file: { name: "VELK-3.3.0.deb", size: 5 * 1024 * 1024, sha256: "ab" } };

function updater(change: Partial<UpdateState>): AppUpdate {
  return {
    ...INITIAL_UPDATE_STATE,
    update: UPDATE,
    ...change,
    isMacDmg: false,
    currentVersion: "3.2.8",
    silentUpdate: false,
    checkNow: vi.fn(),
    download: vi.fn(),
    installNow: vi.fn(),
    installReadySilently: vi.fn(),
    dismiss: vi.fn(),
    retry: vi.fn(),
  };
}

const pill = (change: Partial<UpdateState>) => (
  <UpdateContext.Provider value={updater(change)}>
    <UpdateBanner />
  </UpdateContext.Provider>
);

describe("the update pill's hint", () => {
  it("follows the pill's state while the pointer rests on it", async () => {
    const view = render(pill({ status: "available" }));
    const main = screen.getByText("Update").closest("button")!;
    fireEvent.pointerMove(main.parentElement!);
    await waitFor(() => expect(screen.getByRole("tooltip").textContent).toBe("Update VELK v3.3.0"));

    const steps: [Partial<UpdateState>, string][] = [
      [{ status: "downloading", progress: 0.426 }, "Downloading v3.3.0… 43%"],
      [{ status: "downloading", progress: 0.9 }, "Downloading v3.3.0… 90%"],
      [{ status: "ready", progress: 1, installerPath: "/tmp/VELK-3.3.0.deb" }, "Install VELK v3.3.0"],
    ];
    for (const [change, hint] of steps) {
      act(() => view.rerender(pill(change)));
      expect(screen.getByRole("tooltip").textContent).toBe(hint);
    }
  });
});
