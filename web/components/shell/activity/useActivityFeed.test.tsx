import { act, cleanup, render } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuditLogEntry } from "@/lib/types";

// Replies of `get_recent_activities` are held until the test releases them.
interface Pending {
  query: Record<string, unknown>;
  resolve: (reply: { logs: AuditLogEntry[]; total: number }) => void;
}
const server = vi.hoisted(() => ({ pending: [] as Pending[] }));
vi.mock("@/lib/api", () => ({
  getRecentActivities: (query: Record<string, unknown>) =>
    new Promise((resolve) => server.pending.push({ query, resolve: resolve as Pending["resolve"] })),
}));
vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() } }));
vi.mock("@/lib/clientId", () => ({ CLIENT_ID: "this-page" }));
const year = vi.hoisted(() => ({ value: 2025 }));
vi.mock("@/components/shell/YearProvider", () => ({ useYear: () => ({ year: year.value, setYear: vi.fn() }) }));

const { useActivityFeed } = await import("./useActivityFeed");
const { getUnseenActivityCount, resetUnseenActivity } = await import("./unseenActivity");
const { ACTIVITY_REFRESH, DATA_CHANGED, emitWindowEvent } = await import("@/lib/events");
const { endSession, noteUserKnown } = await import("@/lib/session");
const { queryWrapper } = await import("@/tests/queryWrapper");
const { afterGivenReplies, untilShown } = await import("@/tests/untilShown");

const entry = (id: string, createdAt = "2025-03-07T10:00:00.000Z"): AuditLogEntry => ({
  id,
  entityType: "BANK_PAYMENT",
  entityId: `rec-${id}`,
  action: "UPDATE",
  diff: null,
  changedBy: "Pia",
  createdAt,
  isUndone: false,
});
const page = (from: number, count: number) => Array.from({ length: count }, (_, i) => entry(`e${from + i}`));

const shown = { feed: null as unknown as ReturnType<typeof useActivityFeed> };
function Probe({ open }: { open: boolean }) {
  const feed = useActivityFeed(open);
  useEffect(() => {
    shown.feed = feed;
  });
  return null;
}

/** Moves the injected clock on; what the delays set off is checked by the test. */
const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
/** Answers the oldest held request; answers the query it was sent with. */
const answer = (logs: AuditLogEntry[], total: number) => {
  const next = server.pending.shift();
  if (!next) throw new Error("no request is waiting");
  act(() => next.resolve({ logs, total }));
  return next.query;
};
/** Waits until `count` requests are held. */
const requestsHeld = (count: number) => untilShown(() => expect(server.pending).toHaveLength(count));
const shownIds = () => shown.feed.entries.map((e) => e.id);

beforeEach(() => {
  vi.useFakeTimers();
  server.pending = [];
  year.value = 2025;
  resetUnseenActivity();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function mountWithFirstPage(open = false, total = 31) {
  const { client, wrapper } = queryWrapper();
  const view = render(<Probe open={open} />, { wrapper });
  await requestsHeld(1);
  expect(answer(page(0, 30), total)).toEqual({ year: 2025, limit: 30, offset: 0 });
  await untilShown(() => expect(shownIds()).toHaveLength(30));
  return { client, view, wrapper };
}

describe("pages", () => {
  it("offers more while fewer than the total are shown and appends the next page at offset 30", async () => {
    await mountWithFirstPage();
    expect(shown.feed.hasMore).toBe(true);
    act(() => {
      void shown.feed.loadMore();
      void shown.feed.loadMore();
    });
    expect(server.pending).toHaveLength(1);
    expect(answer([entry("e29"), entry("e30")], 31)).toMatchObject({ offset: 30 });
    await untilShown(() => expect(shownIds()).toHaveLength(31));
    expect(shown.feed.hasMore).toBe(false);
    expect(shown.feed.loadingMore).toBe(false);
  });

  it("drops a further page that arrives after the filter changed", async () => {
    await mountWithFirstPage();
    act(() => void shown.feed.loadMore());
    act(() => shown.feed.setFilter("BANK_RECEIPT"));
    await requestsHeld(2);
    const [more, filtered] = server.pending.splice(0);
    expect(filtered.query).toEqual({ year: 2025, limit: 30, offset: 0, entityType: "BANK_RECEIPT" });
    act(() => filtered.resolve({ logs: [entry("r1")], total: 1 }));
    await untilShown(() => expect(shownIds()).toEqual(["r1"]));
    act(() => more.resolve({ logs: [entry("e30")], total: 31 }));
    await untilShown(() => expect(shown.feed.loadingMore).toBe(false));
    expect(shownIds()).toEqual(["r1"]);
    expect(shown.feed.total).toBe(1);
  });

  it("lets only the latest first-page request replace the list", async () => {
    await mountWithFirstPage();
    act(() => shown.feed.refresh());
    act(() => emitWindowEvent(ACTIVITY_REFRESH));
    await requestsHeld(2);
    const [first, second] = server.pending.splice(0);
    act(() => second.resolve({ logs: [entry("new")], total: 1 }));
    await untilShown(() => expect(shownIds()).toEqual(["new"]));
    act(() => first.resolve({ logs: page(0, 3), total: 3 }));
    await afterGivenReplies();
    expect(shownIds()).toEqual(["new"]);
    expect(shown.feed.loadingFirst).toBe(false);
  });
});

describe("live updates", () => {
  it("reads once 800 ms after a burst of other clients' changes, ignores this page's own, and marks what is new", async () => {
    await mountWithFirstPage(false, 30);
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "x", client_id: "this-page" }));
    await tick(1000);
    expect(server.pending).toHaveLength(0);

    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "x", client_id: "other" }));
    await tick(500);
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", id: "y" }));
    await tick(799);
    expect(server.pending).toHaveLength(0);
    await tick(1);
    expect(server.pending).toHaveLength(1);
    // Two distinct entries of the same second as a shown one are both kept.
    answer([entry("n1"), entry("n2"), ...page(0, 28)], 32);
    await untilShown(() => expect(getUnseenActivityCount()).toBe(2));
    expect(shownIds().slice(0, 3)).toEqual(["n1", "n2", "e0"]);
    expect(shownIds()).toHaveLength(32);
    expect([...shown.feed.newIds].sort()).toEqual(["n1", "n2"]);
  });

  it("ignores changes of another kind while filtered, and does not count entries while open", async () => {
    const { view } = await mountWithFirstPage(false, 30);
    act(() => shown.feed.setFilter("BANK_PAYMENT"));
    await requestsHeld(1);
    answer(page(0, 30), 30);
    await untilShown(() => expect(shown.feed.loadingFirst).toBe(false));
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "update", id: "r" }));
    await tick(1000);
    expect(server.pending).toHaveLength(0);

    view.rerender(<Probe open />);
    await requestsHeld(1);
    answer(page(0, 30), 30);
    await untilShown(() => expect(shown.feed.loadingFirst).toBe(false));
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p" }));
    await tick(800);
    answer([entry("n1"), ...page(0, 29)], 31);
    await untilShown(() => expect(shownIds()[0]).toBe("n1"));
    await afterGivenReplies();
    expect(getUnseenActivityCount()).toBe(0);
  });

  it("resets the badge and reloads the list when the panel opens", async () => {
    const { view } = await mountWithFirstPage(false, 30);
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p" }));
    await tick(800);
    answer([entry("n1"), ...page(0, 30)], 31);
    await untilShown(() => expect(getUnseenActivityCount()).toBe(1));
    view.rerender(<Probe open />);
    expect(getUnseenActivityCount()).toBe(0);
    await requestsHeld(1);
    expect(answer([entry("n1")], 1)).toMatchObject({ offset: 0 });
    await untilShown(() => expect(shownIds()).toEqual(["n1"]));
    expect(shown.feed.newIds.size).toBe(0);
  });
});

describe("the end of a session", () => {
  it("empties the list and the badge, keeps nothing that the last user's reads bring back, and shows the next user theirs", async () => {
    const { view, wrapper } = await mountWithFirstPage(false, 30);
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p" }));
    await tick(800);
    answer([entry("n1"), ...page(0, 30)], 31);
    await untilShown(() => expect(getUnseenActivityCount()).toBe(1));

    // A live update, a further page and a refresh are under way when the user signs out.
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "q" }));
    await tick(800);
    act(() => void shown.feed.loadMore());
    act(() => shown.feed.refresh());
    await requestsHeld(3);
    act(() => endSession());
    await untilShown(() => expect(shownIds()).toEqual([]));
    expect(shown.feed.total).toBe(0);
    expect(shown.feed.newIds.size).toBe(0);
    expect(getUnseenActivityCount()).toBe(0);

    act(() => {
      for (const pending of server.pending.splice(0)) pending.resolve({ logs: [entry("old"), ...page(0, 30)], total: 40 });
    });
    await afterGivenReplies();
    expect(shownIds()).toEqual([]);
    expect(getUnseenActivityCount()).toBe(0);
    expect(shown.feed.loadingFirst).toBe(false);
    expect(shown.feed.loadingMore).toBe(false);

    // The next user's bar, in the same window, once the session gate finds them signed in.
    view.unmount();
    act(() => noteUserKnown());
    render(<Probe open={false} />, { wrapper });
    await requestsHeld(1);
    answer([entry("b1")], 1);
    await untilShown(() => expect(shownIds()).toEqual(["b1"]));
  });
});
