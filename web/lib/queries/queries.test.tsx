import { useQuery } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { queryWrapper } from "@/tests/queryWrapper";
import { afterGivenReplies } from "@/tests/untilShown";

const mocks = vi.hoisted(() => ({ getCurrentUser: vi.fn(), getAppConfig: vi.fn() }));
vi.mock("@/lib/api", () => ({ getCurrentUser: () => mocks.getCurrentUser(), getAppConfig: () => mocks.getAppConfig() }));
const log = vi.hoisted(() => ({ error: vi.fn() }));
vi.mock("@/lib/logger", () => ({ logger: { error: log.error, warn: vi.fn(), info: vi.fn(), debug: vi.fn() } }));

import { DATA_CHANGED, WS_RECONNECTED, emitWindowEvent, type DataChange } from "@/lib/events";
import { announceSignIn, endSession, forgetConnectionUser, noteUserKnown } from "@/lib/session";
import { appConfigQuery, commandOf, paramsOf, serverKey, serverQuery, staleReadsAfter, useCurrentUser } from ".";

beforeEach(() => {
  mocks.getCurrentUser.mockReset();
  log.error.mockReset();
});

describe("keys", () => {
  it.each([
    ["no parameters", undefined, ["get_users"]],
    ["empty parameters", {}, ["get_users"]],
    ["parameters", { year: 2025 }, ["get_users", { year: 2025 }]],
    ["undefined parameters left out", { year: 2025, filter: undefined }, ["get_users", { year: 2025 }]],
    ["only undefined parameters", { filter: undefined }, ["get_users"]],
    ["null kept", { excludeId: null }, ["get_users", { excludeId: null }]],
  ])("%s", (_name, params, key) => {
    expect(serverKey("get_users", params)).toEqual(key);
    expect(commandOf(serverKey("get_users", params))).toBe("get_users");
    expect(paramsOf(serverKey("get_users", params))).toEqual(key[1] ?? {});
  });

  it("tells reads of one command by their parameters", () => {
    expect(serverKey("get_bank_payments", { year: 2025 })).not.toEqual(serverKey("get_bank_payments", { year: 2024 }));
  });
});

describe("which reads a change makes stale", () => {
  it.each<[string, DataChange | null, string[]]>([
    [
      "a payment pushed by the server, whose year lists are merged instead",
      { type: "BankPayment", action: "update" },
      ["get_reco_entry"],
    ],
    ["a payment under its other name", { type: "BANK_PAYMENT", action: "delete" }, ["get_reco_entry"]],
    ["a local notice about receipts", { type: "BANK_RECEIPT" }, ["get_reco_entry"]],
    ["deposits under either name", { type: "BANK_DAILY_DEPOSIT" }, ["get_reco_entry"]],
    ["an import of statement lines, whose lines and files are merged instead", { type: "BankStatement", action: "import" }, []],
    ["a ledger of the accounting package", { type: "TallyLedger", action: "update" }, ["list_tally_ledgers"]],
    ["the accounting settings", { key: "tally" }, ["list_tally_ledgers", "get_tally_settings"]],
    ["a page configuration", { key: "pageConfig" }, ["get_page_config"]],
    ["a document configuration", { key: "documentConfigs" }, ["get_document_configs"]],
    ["an application setting, such as the required fields", { key: "appSettings" }, ["get_app_setting"]],
    ["a user or a user's permissions", { key: "users" }, ["get_users"]],
    ["a remembered value of a ledger field", { key: "fieldMemory" }, ["get_all_field_memories"]],
    ["a reminder rule", { key: "reminders" }, ["get_reminder_configs"]],
    ["the backup settings", { key: "backup" }, ["get_backup_settings"]],
    ["another settings group", { key: "general" }, []],
    ["a kind no read follows", { type: "GENERIC" }, []],
    ["no type", { action: "update" }, []],
    ["nothing", null, []],
  ])("%s", (_name, change, commands) => {
    expect(staleReadsAfter(change)).toEqual(commands);
  });
});

/** A picker's list of ledgers read through the cache, counting the reads that go out. */
function renderLedgers(filter: string, read = vi.fn(async () => [`${filter}-${read.mock.calls.length}`])) {
  const { client, wrapper } = queryWrapper();
  const hook = renderHook(() => useQuery(serverQuery("list_tally_ledgers", { filter }, read)), { wrapper });
  return { client, hook, read };
}

describe("DATA_CHANGED", () => {
  it("reads again what the change concerns and leaves the rest", async () => {
    const { hook, read } = renderLedgers("payment");
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-1"]));

    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "create" }));
    act(() => emitWindowEvent(DATA_CHANGED, { key: "general" }));
    expect(read).toHaveBeenCalledTimes(1);

    act(() => emitWindowEvent(DATA_CHANGED, { type: "TallyLedger", action: "update" }));
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-2"]));
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("marks a read no component shows stale, to be read again when next asked for", async () => {
    const { client, hook, read } = renderLedgers("payment");
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-1"]));
    hook.unmount();
    act(() => emitWindowEvent(DATA_CHANGED, { type: "TallyLedger", action: "delete", id: "1" }));
    expect(read).toHaveBeenCalledTimes(1);
    expect(client.getQueryState(serverKey("list_tally_ledgers", { filter: "payment" }))?.isInvalidated).toBe(true);
  });

  it("a reconnection reads again what is shown, as pushes may have been missed", async () => {
    const { hook } = renderLedgers("payment");
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-1"]));
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-2"]));
  });
});

describe("reads for a user wait until one is known on the connection", () => {
  it("holds what a reconnection makes stale until the session gate finds the user, then reads it", async () => {
    const { hook, read } = renderLedgers("payment");
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-1"]));
    act(() => forgetConnectionUser());
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await afterGivenReplies();
    expect(read).toHaveBeenCalledTimes(1);
    expect(hook.result.current.data).toEqual(["payment-1"]);

    act(() => noteUserKnown());
    await waitFor(() => expect(hook.result.current.data).toEqual(["payment-2"]));
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("drops a read asked for meanwhile unsent, without a failure, when the session turns out gone", async () => {
    const { client, wrapper } = queryWrapper();
    act(() => forgetConnectionUser());
    const read = vi.fn(async () => ["ledger"]);
    const hook = renderHook(() => useQuery(serverQuery("list_tally_ledgers", { filter: "receipt" }, read)), { wrapper });
    const prefetched = client.fetchQuery(serverQuery("get_users", undefined, read)).catch((failure: unknown) => failure);
    await afterGivenReplies();
    expect(hook.result.current.fetchStatus).toBe("paused");

    act(() => endSession());
    await prefetched;
    act(() => noteUserKnown());
    await afterGivenReplies();
    expect(read).not.toHaveBeenCalled();
    expect(log.error).not.toHaveBeenCalled();
  });

  it("reads the signed-in user and the window's configuration, which need no user, at any time", async () => {
    mocks.getCurrentUser.mockResolvedValue(null);
    mocks.getAppConfig.mockResolvedValue({ server_url: "ws://books.local:2577/ws" });
    const { client, wrapper } = queryWrapper();
    act(() => forgetConnectionUser());
    const user = renderHook(() => useCurrentUser(), { wrapper });
    await waitFor(() => expect(user.result.current).toBeNull());
    await expect(client.fetchQuery(appConfigQuery())).resolves.toEqual({ server_url: "ws://books.local:2577/ws" });
  });
});

describe("the signed-in user", () => {
  const alice = { id: "a", name: "Alice", role: "ADMIN" as const };
  const bob = { id: "b", name: "Bob", role: "USER" as const };

  it("is read once for any number of readers while signed in", async () => {
    mocks.getCurrentUser.mockResolvedValue(alice);
    const { wrapper } = queryWrapper();
    const first = renderHook(() => useCurrentUser(), { wrapper });
    await waitFor(() => expect(first.result.current).toEqual(alice));
    const second = renderHook(() => useCurrentUser(), { wrapper });
    expect(second.result.current).toEqual(alice);
    expect(mocks.getCurrentUser).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["sign-out", endSession],
    ["the next sign-in", announceSignIn],
  ])("nothing of the first user is served to the next after %s", async (_name, end) => {
    const { client, wrapper } = queryWrapper();
    mocks.getCurrentUser.mockResolvedValueOnce(alice);
    const first = renderHook(() => useCurrentUser(), { wrapper });
    await waitFor(() => expect(first.result.current).toEqual(alice));
    first.unmount();

    act(() => end());
    expect(client.getQueryCache().getAll()).toEqual([]);

    mocks.getCurrentUser.mockResolvedValueOnce(bob);
    const next = renderHook(() => useCurrentUser(), { wrapper });
    expect(next.result.current).toBeUndefined();
    await waitFor(() => expect(next.result.current).toEqual(bob));
  });

  it("is emptied at the end of the session where a component still shows it, and not read again for nobody", async () => {
    mocks.getCurrentUser.mockResolvedValue(alice);
    const { wrapper } = queryWrapper();
    const bar = renderHook(() => useCurrentUser(), { wrapper });
    await waitFor(() => expect(bar.result.current).toEqual(alice));

    act(() => endSession());
    await waitFor(() => expect(bar.result.current).toBeUndefined());
    bar.rerender();
    await afterGivenReplies();
    expect(bar.result.current).toBeUndefined();
    expect(mocks.getCurrentUser).toHaveBeenCalledTimes(1);
  });

  it("a reply for the first user arriving after the session ended is not served to the next", async () => {
    const { wrapper } = queryWrapper();
    let answerAlice: (user: typeof alice) => void = () => undefined;
    mocks.getCurrentUser.mockReturnValueOnce(new Promise((resolve) => (answerAlice = resolve)));
    const first = renderHook(() => useCurrentUser(), { wrapper });
    first.unmount();
    act(() => endSession());

    let answerBob: (user: typeof bob) => void = () => undefined;
    mocks.getCurrentUser.mockReturnValueOnce(new Promise((resolve) => (answerBob = resolve)));
    const seen: unknown[] = [];
    const next = renderHook(
      () => {
        const user = useCurrentUser();
        seen.push(user);
        return user;
      },
      { wrapper },
    );
    await act(async () => answerAlice(alice));
    await act(async () => answerBob(bob));
    await waitFor(() => expect(next.result.current).toEqual(bob));
    expect(seen).not.toContainEqual(alice);
  });
});
