import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { logger } from "@/lib/logger";
import type { ActionItem } from "@/lib/types";
import { ActionInbox, ACTION_ITEMS_LIMIT, type ActionInboxDeps } from "./actionInbox";

const item = (id: string): ActionItem => ({ id, kind: "PAYMENT_ACTION_NEEDED", title: `T${id}`, payload: "{}" });

/** A load the test answers by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("ActionInbox", () => {
  let loads: ReturnType<typeof deferred<ActionItem[]>>[];
  let cleared: string[][];
  let clearFails: boolean;
  let warn: ReturnType<typeof vi.spyOn>;
  let deps: ActionInboxDeps;
  let inbox: ActionInbox;
  let changes: number;

  beforeEach(() => {
    loads = [];
    cleared = [];
    clearFails = false;
    changes = 0;
    warn = vi.spyOn(logger, "warn").mockImplementation(() => undefined);
    deps = {
      load: vi.fn((limit: number) => {
        expect(limit).toBe(ACTION_ITEMS_LIMIT);
        const load = deferred<ActionItem[]>();
        loads.push(load);
        return load.promise;
      }),
      clear: vi.fn(async (ids: string[]) => {
        cleared.push(ids);
        if (clearFails) throw new Error("server down");
      }),
      now: () => new Date(),
      setTimer: (run, ms) => setTimeout(run, ms),
    };
    inbox = new ActionInbox(deps);
    inbox.subscribe(() => changes++);
  });

  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  const ids = () => inbox.getState().items.map((i) => i.id);

  it("shows loading while it loads and keeps the items of the last good load after a failure", async () => {
    const first = inbox.refresh();
    expect(inbox.getState()).toEqual({ items: [], loading: true });
    loads[0].resolve([item("a"), item("b")]);
    await first;
    expect(inbox.getState()).toEqual({ items: [item("a"), item("b")], loading: false });

    const second = inbox.refresh();
    loads[1].reject(new Error("offline"));
    await second;
    expect(inbox.getState()).toEqual({ items: [item("a"), item("b")], loading: false });
    expect(warn).toHaveBeenCalledWith("[ActionInbox] Refresh failed:", expect.any(Error));
    expect(changes).toBe(4);
  });

  it("folds any number of refreshes asked for during a load into exactly one more load", async () => {
    const first = inbox.refresh();
    const asked = Array.from({ length: 5 }, () => inbox.refresh());
    expect(asked.every((p) => p === first)).toBe(true);
    loads[0].resolve([item("old")]);
    await vi.waitFor(() => expect(loads).toHaveLength(2));
    expect(inbox.getState().loading).toBe(true);
    loads[1].resolve([item("new")]);
    await first;
    expect(deps.load).toHaveBeenCalledTimes(2);
    expect(ids()).toEqual(["new"]);

    // A refresh after the loads ended starts a new one.
    void inbox.refresh();
    expect(deps.load).toHaveBeenCalledTimes(3);
  });

  it("empties the list at a reset, keeps nothing a load started before it reads, and loads afresh at once", async () => {
    const before = inbox.refresh();
    loads[0].resolve([item("a")]);
    await before;
    const stale = inbox.refresh();
    void inbox.refresh();
    inbox.reset();
    expect(inbox.getState()).toEqual({ items: [], loading: false });

    // The next user's refresh does not wait behind the last user's load.
    const fresh = inbox.refresh();
    expect(fresh).not.toBe(stale);
    expect(loads).toHaveLength(3);
    loads[1].resolve([item("a"), item("b")]);
    await stale;
    expect(inbox.getState()).toEqual({ items: [], loading: true });
    expect(loads).toHaveLength(3);
    loads[2].resolve([item("c")]);
    await fresh;
    expect(inbox.getState()).toEqual({ items: [item("c")], loading: false });
  });

  it("dismisses one item at once and sends its id", async () => {
    const load = inbox.refresh();
    loads[0].resolve([item("a"), item("b"), item("c")]);
    await load;
    const done = inbox.dismiss("b");
    expect(ids()).toEqual(["a", "c"]);
    await done;
    expect(cleared).toEqual([["b"]]);
    expect(deps.load).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["one", (box: ActionInbox) => box.dismiss("b"), [["b"]], "[ActionInbox] Dismiss failed:"],
    ["all", (box: ActionInbox) => box.dismissAll(), [["a", "b"]], "[ActionInbox] Clear-all failed:"],
  ] as const)("reloads the list when dismissing %s fails", async (_name, act, sent, warning) => {
    const load = inbox.refresh();
    loads[0].resolve([item("a"), item("b")]);
    await load;
    clearFails = true;
    const done = act(inbox);
    expect(inbox.getState().items.length).toBeLessThan(2);
    await vi.waitFor(() => expect(loads).toHaveLength(2));
    loads[1].resolve([item("a"), item("b")]);
    await done;
    expect(cleared).toEqual(sent);
    expect(ids()).toEqual(["a", "b"]);
    expect(warn).toHaveBeenCalledWith(warning, expect.any(Error));
  });

  it("clears all items with one command, and does nothing without items", async () => {
    await inbox.dismissAll();
    expect(cleared).toEqual([]);
    const load = inbox.refresh();
    loads[0].resolve([item("a"), item("b")]);
    await load;
    const done = inbox.dismissAll();
    expect(ids()).toEqual([]);
    await done;
    expect(cleared).toEqual([["a", "b"]]);
  });

  it("refreshes at 00:00:05 each following day, with one timer however often it is scheduled", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 2, 10, 23, 59, 59));
    inbox.scheduleDailyRefresh();
    inbox.scheduleDailyRefresh();
    expect(vi.getTimerCount()).toBe(1);

    vi.advanceTimersByTime(5999);
    expect(deps.load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(deps.load).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(1);
    loads[0].resolve([item("a")]);
    await vi.advanceTimersByTimeAsync(0);
    expect(inbox.getState()).toEqual({ items: [item("a")], loading: false });

    // The next one is a whole day later, not the same day.
    await vi.advanceTimersByTimeAsync(24 * 3600_000 - 1);
    expect(deps.load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.load).toHaveBeenCalledTimes(2);
    expect(new Date()).toEqual(new Date(2025, 2, 12, 0, 0, 5));
  });
});
