import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({ getUserShortcuts: vi.fn(), saveUserShortcuts: vi.fn() }));
vi.mock("./api", () => api);
const logged = vi.hoisted(() => [] as unknown[][]);
vi.mock("./logger", () => ({
  logger: { error: (...args: unknown[]) => logged.push(args), warn: vi.fn(), info: vi.fn(), debug: vi.fn() },
}));
const toasts = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }));
vi.mock("sonner", () => ({ toast: toasts }));

const store = await import("./shortcutStore");
const { VELK_SHORTCUT, emitWindowEvent } = await import("./events");

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  store.clearShortcutStore();
  api.getUserShortcuts.mockReset();
  api.saveUserShortcuts.mockReset().mockResolvedValue(null);
  toasts.error.mockReset();
  logged.length = 0;
});
afterEach(() => store.clearShortcutStore());

const binding = (id: string) => store.getShortcutBindings()[id];
const savedLists = () => api.saveUserShortcuts.mock.calls.map((call) => call[0]);

describe("loading", () => {
  it("loads once, keeping only real overrides, and tells the readers", async () => {
    api.getUserShortcuts.mockResolvedValue([
      { actionId: "nav.ghost", binding: "Alt+KeyQ" },
      { actionId: "nav.home", binding: "Alt+KeyH" },
      { actionId: "year.open", binding: "Alt+KeyJ" },
    ]);
    const heard = vi.fn();
    const stop = store.subscribeShortcutStore(heard);
    expect(store.isShortcutStoreLoaded()).toBe(false);
    await Promise.all([store.loadUserShortcuts(), store.loadUserShortcuts()]);
    await store.loadUserShortcuts();
    stop();
    expect(api.getUserShortcuts).toHaveBeenCalledTimes(1);
    expect(store.getShortcutOverrides()).toEqual({ "year.open": "Alt+KeyJ" });
    expect(binding("year.open")).toBe("Alt+KeyJ");
    expect(store.isShortcutStoreLoaded()).toBe(true);
    expect(heard).toHaveBeenCalled();
  });

  it("after a failure logs it, keeps the overrides it had, and loads again on the next call", async () => {
    api.getUserShortcuts
      .mockRejectedValueOnce(new Error("offline"))
      .mockResolvedValueOnce([{ actionId: "nav.home", binding: "Alt+KeyJ" }]);
    await store.loadUserShortcuts();
    expect(store.isShortcutStoreLoaded()).toBe(true);
    expect(binding("nav.home")).toBe("Alt+KeyH");
    expect(logged[0][0]).toBe("[Shortcuts] Failed to load user shortcuts:");
    await store.loadUserShortcuts();
    expect(binding("nav.home")).toBe("Alt+KeyJ");
  });

  it("drops a load that was under way when the store was cleared", async () => {
    const reply = deferred<unknown>();
    api.getUserShortcuts.mockReturnValueOnce(reply.promise).mockResolvedValueOnce([]);
    const first = store.loadUserShortcuts();
    store.clearShortcutStore();
    reply.resolve([{ actionId: "nav.home", binding: "Alt+KeyJ" }]);
    await first;
    expect(binding("nav.home")).toBe("Alt+KeyH");
    expect(store.isShortcutStoreLoaded()).toBe(false);
    await store.loadUserShortcuts();
    expect(api.getUserShortcuts).toHaveBeenCalledTimes(2);
  });

  it("forgets one user's overrides when another user's session is adopted", async () => {
    api.getUserShortcuts.mockResolvedValueOnce([{ actionId: "nav.home", binding: "Alt+KeyJ" }]);
    await store.loadUserShortcuts();
    expect(store.adoptShortcutUser("u1")).toBe(false);
    expect(store.adoptShortcutUser("u1")).toBe(false);
    expect(binding("nav.home")).toBe("Alt+KeyJ");

    expect(store.adoptShortcutUser("u2")).toBe(true);
    expect(binding("nav.home")).toBe("Alt+KeyH");
    expect(store.isShortcutStoreLoaded()).toBe(false);
    api.getUserShortcuts.mockResolvedValueOnce([]);
    await store.loadUserShortcuts();
    expect(api.getUserShortcuts).toHaveBeenCalledTimes(2);
    expect(store.adoptShortcutUser("u2")).toBe(false);
    expect(store.adoptShortcutUser(null)).toBe(true);
  });
});

describe("changing and saving", () => {
  it("saves the whole override list after each change", async () => {
    await store.setShortcutBinding("nav.deposits", "Shift+KeyA");
    await store.setShortcutBinding("help.open", "Alt+KeyK");
    await store.setShortcutBinding("nav.deposits", "Alt+Digit1");
    await store.resetShortcut("help.open");
    expect(savedLists()).toEqual([
      [{ actionId: "nav.deposits", binding: "Shift+KeyA" }],
      [
        { actionId: "nav.deposits", binding: "Shift+KeyA" },
        { actionId: "help.open", binding: "Alt+KeyK" },
      ],
      [{ actionId: "help.open", binding: "Alt+KeyK" }],
      [],
    ]);
    expect(store.getShortcutOverrides()).toEqual({});
  });

  it("rebinding an action to its default leaves it out of the saved list", async () => {
    await store.setShortcutBinding("year.open", "Alt+KeyJ");
    await store.setShortcutBinding("nav.home", "Alt+KeyH");
    expect(savedLists().at(-1)).toEqual([{ actionId: "year.open", binding: "Alt+KeyJ" }]);
  });

  it("applies a change at once and keeps it when the save fails", async () => {
    const reply = deferred<unknown>();
    api.saveUserShortcuts.mockReturnValueOnce(reply.promise);
    const saving = store.setShortcutBinding("nav.home", "Alt+KeyJ");
    expect(binding("nav.home")).toBe("Alt+KeyJ");
    reply.reject(new Error("disk full"));
    await expect(saving).resolves.toBe(false);
    expect(binding("nav.home")).toBe("Alt+KeyJ");
    expect(logged[0][0]).toBe("[Shortcuts] Failed to save shortcuts:");
    expect(toasts.error).toHaveBeenCalledWith("Failed to save shortcut — it will revert on reload");
  });

  it("resets everything, answering whether the server took it", async () => {
    await store.setShortcutBinding("nav.home", "Alt+KeyJ");
    await expect(store.resetAllShortcuts()).resolves.toBe(true);
    expect(savedLists().at(-1)).toEqual([]);
    api.saveUserShortcuts.mockRejectedValueOnce(new Error("x"));
    await expect(store.resetAllShortcuts()).resolves.toBe(false);
  });

  it("finds conflicts among the effective bindings", async () => {
    await store.setShortcutBinding("docs.open", "Alt+KeyJ");
    expect(store.findShortcutConflict("Alt+KeyJ", "nav.home")).toBe("docs.open");
    expect(store.findShortcutConflict("Alt+KeyD", "nav.home")).toBeNull();
  });
});

describe("useShortcutAction", () => {
  it("runs the latest handler for its own action only", () => {
    const first = vi.fn();
    const second = vi.fn();
    function Probe({ handler }: { handler: () => void }) {
      store.useShortcutAction("docs.open", handler);
      return null;
    }
    const view = render(<Probe handler={first} />);
    view.rerender(<Probe handler={second} />);
    act(() => emitWindowEvent(VELK_SHORTCUT, { action: "docs.open" }));
    act(() => emitWindowEvent(VELK_SHORTCUT, { action: "search.focus" }));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    view.unmount();
    act(() => emitWindowEvent(VELK_SHORTCUT, { action: "docs.open" }));
    expect(second).toHaveBeenCalledTimes(1);
  });
});
