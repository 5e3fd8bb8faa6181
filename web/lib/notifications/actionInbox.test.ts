import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { logger } from "@/lib/logger";
import type { ActionItem } from "@/lib/types";

const server = vi.hoisted(() => ({ getActionItems: vi.fn(), clearActionItems: vi.fn() }));
vi.mock("@/lib/api", () => ({
  getActionItems: (limit: number) => server.getActionItems(limit),
  clearActionItems: (ids: string[]) => server.clearActionItems(ids),
}));

import { endSession, noteUserKnown } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { refreshActionItems, useActionInbox, useDailyInboxRefresh } from "./actionInbox";

const item = (id: string): ActionItem => ({ id, kind: "PAYMENT_ACTION_NEEDED", title: `T${id}`, payload: "{}" });

/** A read the test answers by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("the action inbox", () => {
  let reads: ReturnType<typeof deferred<ActionItem[]>>[];
  let cleared: string[][];
  let clearFails: boolean;

  beforeEach(() => {
    reads = [];
    cleared = [];
    clearFails = false;
    server.getActionItems.mockReset().mockImplementation((limit: number) => {
      expect(limit).toBe(50);
      const read = deferred<ActionItem[]>();
      reads.push(read);
      return read.promise;
    });
    server.clearActionItems.mockReset().mockImplementation(async (ids: string[]) => {
      cleared.push(ids);
      if (clearFails) throw new Error("server down");
    });
    vi.spyOn(logger, "warn").mockImplementation(() => undefined);
    vi.spyOn(logger, "error").mockImplementation(() => undefined);
  });

  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  /** The inbox as the bar shows it, with its first read answered by `items`. */
  async function shownInbox(items: ActionItem[]) {
    const { client, wrapper } = queryWrapper();
    const inbox = renderHook(() => useActionInbox(), { wrapper });
    await waitFor(() => expect(reads).toHaveLength(1));
    act(() => reads[0].resolve(items));
    await waitFor(() => expect(inbox.result.current.loading).toBe(false));
    return { client, inbox, ids: () => inbox.result.current.items.map((each) => each.id) };
  }

  it("shows loading while it reads and keeps the items of the last good read after a failure", async () => {
    const { wrapper } = queryWrapper();
    const inbox = renderHook(() => useActionInbox(), { wrapper });
    await waitFor(() => expect(inbox.result.current).toMatchObject({ items: [], count: 0, loading: true }));
    act(() => reads[0].resolve([item("a"), item("b")]));
    await waitFor(() => expect(inbox.result.current).toMatchObject({ count: 2, loading: false }));

    act(() => void inbox.result.current.refresh());
    await waitFor(() => expect(inbox.result.current.loading).toBe(true));
    act(() => reads[1].reject(new Error("offline")));
    await waitFor(() => expect(inbox.result.current.loading).toBe(false));
    expect(inbox.result.current.items).toEqual([item("a"), item("b")]);
    expect(logger.error).toHaveBeenCalledWith("[Query] get_action_items failed:", expect.any(Error));
  });

  it("folds any number of refreshes asked for during a read into exactly one more read", async () => {
    const { client, inbox, ids } = await shownInbox([item("a")]);
    const first = refreshActionItems(client);
    const asked = Array.from({ length: 5 }, () => refreshActionItems(client));
    expect(reads).toHaveLength(2);
    act(() => reads[1].resolve([item("old")]));
    await waitFor(() => expect(reads).toHaveLength(3));
    act(() => reads[2].resolve([item("new")]));
    await Promise.all([first, ...asked]);
    await waitFor(() => expect(ids()).toEqual(["new"]));
    expect(inbox.result.current.loading).toBe(false);

    // A refresh after the reads ended starts a new one.
    void refreshActionItems(client);
    expect(reads).toHaveLength(4);
  });

  it("shows nothing of a read the end of the session cancelled, follows it with none, and reads afresh at once", async () => {
    const { client, inbox, ids } = await shownInbox([item("a")]);
    const stale = refreshActionItems(client);
    void refreshActionItems(client);
    act(() => endSession());
    await waitFor(() => expect(inbox.result.current).toMatchObject({ items: [], loading: false }));

    // The next user's refresh does not wait behind the last user's read.
    act(() => noteUserKnown());
    const fresh = refreshActionItems(client);
    expect(reads).toHaveLength(3);
    act(() => reads[1].resolve([item("a"), item("b")]));
    await stale;
    expect(reads).toHaveLength(3);
    act(() => reads[2].resolve([item("c")]));
    await fresh;
    await waitFor(() => expect(ids()).toEqual(["c"]));
  });

  it("dismisses one item at once and sends its id", async () => {
    const { inbox, ids } = await shownInbox([item("a"), item("b"), item("c")]);
    let done: Promise<void> = Promise.resolve();
    act(() => void (done = inbox.result.current.dismiss("b")));
    await waitFor(() => expect(ids()).toEqual(["a", "c"]));
    await done;
    expect(cleared).toEqual([["b"]]);
    expect(reads).toHaveLength(1);
  });

  it.each([
    ["one", (view: ReturnType<typeof useActionInbox>) => view.dismiss("b"), [["b"]], "[ActionInbox] Dismiss failed:"],
    ["all", (view: ReturnType<typeof useActionInbox>) => view.dismissAll(), [["a", "b"]], "[ActionInbox] Clear-all failed:"],
  ] as const)("reads the list again when dismissing %s fails", async (_name, dismiss, sent, warning) => {
    const { inbox, ids } = await shownInbox([item("a"), item("b")]);
    clearFails = true;
    let done: Promise<void> = Promise.resolve();
    act(() => void (done = dismiss(inbox.result.current)));
    await waitFor(() => expect(reads).toHaveLength(2));
    act(() => reads[1].resolve([item("a"), item("b")]));
    await done;
    await waitFor(() => expect(ids()).toEqual(["a", "b"]));
    expect(cleared).toEqual(sent);
    expect(logger.warn).toHaveBeenCalledWith(warning, expect.any(Error));
  });

  it("clears all items with one command, and does nothing without items", async () => {
    const empty = await shownInbox([]);
    await act(() => empty.inbox.result.current.dismissAll());
    expect(cleared).toEqual([]);
    empty.inbox.unmount();

    reads = [];
    const { inbox, ids } = await shownInbox([item("a"), item("b")]);
    let done: Promise<void> = Promise.resolve();
    act(() => void (done = inbox.result.current.dismissAll()));
    await waitFor(() => expect(ids()).toEqual([]));
    await done;
    expect(cleared).toEqual([["a", "b"]]);
  });

  it("reads the items again at 00:00:05 each following day while shown", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 2, 10, 23, 59, 59));
    const { client, wrapper } = queryWrapper();
    const daily = renderHook(() => useDailyInboxRefresh(), { wrapper });
    daily.rerender();
    expect(vi.getTimerCount()).toBe(1);

    act(() => vi.advanceTimersByTime(5999));
    expect(reads).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1));
    expect(reads).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(1);
    act(() => reads[0].resolve([item("a")]));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(client.getQueryData(["get_action_items", { limit: 50 }])).toEqual([item("a")]);

    // The next one is a whole day later, not the same day.
    await act(() => vi.advanceTimersByTimeAsync(24 * 3600_000 - 1));
    expect(reads).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(reads).toHaveLength(2);
    expect(new Date()).toEqual(new Date(2025, 2, 12, 0, 0, 5));

    daily.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
