import { act, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => {
  const push = vi.fn();
  // One router for the whole window, as the framework's is.
  return {
    pathname: "/dashboard",
    push,
    router: { push },
    checkSession: vi.fn(),
    status: { connected: true, url: null, error: null, state: "connected" } as Record<string, unknown>,
    statusListeners: new Set<(status: Record<string, unknown>) => void>(),
  };
});

vi.mock("next/navigation", () => ({
  usePathname: () => mocks.pathname,
  useRouter: () => mocks.router,
}));
const api = vi.hoisted(() => ({
  getCurrentUser: vi.fn(),
  getBankPayments: vi.fn(),
  getBankReceipts: vi.fn(),
  getBankDailyDeposits: vi.fn(),
}));
vi.mock("@/lib/api", () => api);
vi.mock("@/lib/wsClient", () => ({
  wsClient: {
    get status() {
      return mocks.status;
    },
    subscribe(listener: (status: Record<string, unknown>) => void) {
      mocks.statusListeners.add(listener);
      listener(mocks.status);
      return () => mocks.statusListeners.delete(listener);
    },
  },
}));

/** The socket's status changes, as the client tells its listeners. */
function setStatus(change: Record<string, unknown>) {
  mocks.status = { ...mocks.status, ...change };
  for (const listener of [...mocks.statusListeners]) listener(mocks.status);
}
vi.mock("@/lib/sessionGate", async (original) => ({
  ...(await original<typeof import("@/lib/sessionGate")>()),
  checkSession: (...args: unknown[]) => mocks.checkSession(...args),
}));

import { WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { endSession, isUserKnown, onSessionEnded } from "@/lib/session";
import { useCurrentUser } from "@/lib/queries";
import { SELECTED_YEAR_KEY } from "@/lib/workingYear";
import { queryWrapper } from "@/tests/queryWrapper";
import { GatedPage, RedirectProvider } from "./RedirectProvider";

/** A session check that answers when the test says so. */
function pendingCheck() {
  let answer: (outcome: "approve" | "login") => void = () => undefined;
  mocks.checkSession.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
  return (outcome: "approve" | "login") => act(async () => answer(outcome));
}

/** The window at `path`: its frame, and the page inside it that needs a signed-in user. */
function show(path: string) {
  mocks.pathname = path;
  return (
    <RedirectProvider>
      <p>frame</p>
      <GatedPage>
        <p>page {path}</p>
      </GatedPage>
    </RedirectProvider>
  );
}

beforeEach(() => {
  mocks.status = { connected: true, url: null, error: null, state: "connected" };
  mocks.push.mockReset();
  mocks.checkSession.mockReset();
  for (const read of [api.getBankPayments, api.getBankReceipts, api.getBankDailyDeposits])
    read.mockReset().mockResolvedValue([]);
});

/** The year reads sent so far, as "kind year". */
function yearReadsSent(): string[] {
  const sent = (name: string, read: typeof api.getBankPayments) => read.mock.calls.map(([year]) => `${name} ${year}`);
  return [
    ...sent("payments", api.getBankPayments),
    ...sent("receipts", api.getBankReceipts),
    ...sent("deposits", api.getBankDailyDeposits),
  ];
}

describe("RedirectProvider: the year reads of the window's first page", () => {
  /** A page that notes the year reads sent by the time it is first drawn. */
  function Page({ seen }: { seen: string[][] }) {
    useState(() => seen.push(yearReadsSent()));
    return <p>page</p>;
  }
  const showPage = (path: string, seen: string[][]) => {
    mocks.pathname = path;
    return (
      <RedirectProvider>
        <GatedPage>
          <Page seen={seen} />
        </GatedPage>
      </RedirectProvider>
    );
  };

  beforeEach(() => localStorage.setItem(SELECTED_YEAR_KEY, "2024"));

  it.each<[string, string[]]>([
    ["/dashboard", ["payments 2024", "receipts 2024"]],
    ["/bank-payments", ["payments 2024"]],
    ["/bank-receipts", ["receipts 2024"]],
    ["/bank-daily-deposits/", ["deposits 2024"]],
    ["/bank-reconciliation", []],
  ])("%s: sent once the check approves, before the page is drawn", async (path, reads) => {
    const answer = pendingCheck();
    const seen: string[][] = [];
    render(showPage(path, seen), queryWrapper());
    expect(yearReadsSent()).toEqual([]);
    await answer("approve");
    expect(seen).toEqual([reads]);
    expect(yearReadsSent()).toEqual(reads);
  });

  it("sends none when the check finds nobody signed in", async () => {
    const answer = pendingCheck();
    render(showPage("/dashboard", []), queryWrapper());
    await answer("login");
    expect(mocks.push).toHaveBeenCalledWith("/login?returnUrl=%2Fdashboard");
    expect(yearReadsSent()).toEqual([]);
  });

  it("sends them for the first signed-in page after a public one, and none for a page shown at once", async () => {
    const answer = pendingCheck();
    const seen: string[][] = [];
    const { rerender } = render(showPage("/login", seen), queryWrapper());
    rerender(showPage("/bank-receipts", seen));
    await answer("approve");
    expect(yearReadsSent()).toEqual(["receipts 2024"]);
    // Shown at once while its own check runs, it reads what it needs itself.
    rerender(showPage("/dashboard", seen));
    await answer("approve");
    expect(yearReadsSent()).toEqual(["receipts 2024"]);
  });
});

describe("RedirectProvider: whether a user is known on the connection", () => {
  it("knows one from the check that finds one signed in, forgets them when the connection is lost, until the next check finds one again", async () => {
    const answer = pendingCheck();
    const cache = queryWrapper();
    // A window at its start: nobody is known yet.
    endSession();
    render(show("/dashboard"), cache);
    expect(isUserKnown()).toBe(false);
    await answer("approve");
    expect(isUserKnown()).toBe(true);

    act(() => setStatus({ connected: false, state: "reconnecting" }));
    expect(isUserKnown()).toBe(false);
    act(() => setStatus({ connected: true, state: "connected" }));
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    expect(mocks.checkSession).toHaveBeenCalledTimes(2);
    // Connected again, but nobody is known on the new connection before its check answers.
    expect(isUserKnown()).toBe(false);
    await answer("approve");
    expect(isUserKnown()).toBe(true);
    expect(screen.getByText("page /dashboard")).toBeInTheDocument();
  });

  it("knows nobody when the check after a reconnection finds nobody signed in, and sends the window to the login page", async () => {
    const answer = pendingCheck();
    render(show("/bank-payments"), queryWrapper());
    await answer("approve");
    act(() => setStatus({ connected: false, state: "reconnecting" }));
    act(() => setStatus({ connected: true, state: "connected" }));
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: false }));
    await answer("login");
    expect(isUserKnown()).toBe(false);
    expect(mocks.push).toHaveBeenCalledWith("/login?returnUrl=%2Fbank-payments");
  });
});

describe("RedirectProvider", () => {
  it("shows a signed-in page only once its check approves it", async () => {
    const answer = pendingCheck();
    render(show("/dashboard"), queryWrapper());
    expect(screen.getByRole("status")).toBeInTheDocument();
    expect(screen.queryByText("page /dashboard")).toBeNull();
    expect(screen.queryByText("frame")).toBeNull();
    await answer("approve");
    expect(screen.getByText("page /dashboard")).toBeInTheDocument();
  });

  it("sends a page whose check fails to the login page with the way back, ending the session it found gone", async () => {
    const ended = vi.fn();
    const stop = onSessionEnded(ended);
    const answer = pendingCheck();
    render(show("/bank-payments"), queryWrapper());
    await answer("login");
    expect(mocks.push).toHaveBeenCalledWith("/login?returnUrl=%2Fbank-payments");
    expect(ended).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("page /bank-payments")).toBeNull();
    stop();
  });

  it("leaves the session alone when a page's check approves it", async () => {
    const ended = vi.fn();
    const stop = onSessionEnded(ended);
    const answer = pendingCheck();
    render(show("/bank-payments"), queryWrapper());
    await answer("approve");
    expect(ended).not.toHaveBeenCalled();
    stop();
  });

  it("shows a public page at once without a check, and no other page before a check found a user signed in", async () => {
    const answer = pendingCheck();
    const { rerender } = render(show("/login"), queryWrapper());
    expect(screen.getByText("page /login")).toBeInTheDocument();
    expect(mocks.checkSession).not.toHaveBeenCalled();
    rerender(show("/dashboard"));
    expect(mocks.checkSession).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("page /dashboard")).toBeNull();
    // The window's frame stays while the page waits.
    expect(screen.getByText("frame")).toBeInTheDocument();
    expect(screen.getByRole("status")).toBeInTheDocument();
    await answer("approve");
    expect(screen.getByText("page /dashboard")).toBeInTheDocument();
  });

  /** A window whose check found a user signed in on /dashboard, now going to /bank-payments with its check pending. */
  async function signedInThenTo(before: () => void) {
    const answer = pendingCheck();
    const { rerender } = render(show("/dashboard"), queryWrapper());
    await answer("approve");
    act(before);
    rerender(show("/bank-payments"));
    return answer;
  }

  it.each<[string, () => void, boolean]>([
    ["with the connection", () => undefined, true],
    ["during a reconnection", () => void (mocks.status = { ...mocks.status, connected: false, state: "reconnecting" }), true],
    ["without a connection", () => void (mocks.status = { ...mocks.status, connected: false, state: "disconnected" }), false],
    ["after the session ended", () => endSession(), false],
  ])("once a user was found signed in, shows a later page at once %s", async (_when, before, atOnce) => {
    const answer = await signedInThenTo(before);
    expect(screen.queryByText("page /bank-payments") !== null).toBe(atOnce);
    await answer("approve");
    expect(screen.getByText("page /bank-payments")).toBeInTheDocument();
  });

  it("draws nothing of a page whose check fails after it was shown at once", async () => {
    const answer = await signedInThenTo(() => undefined);
    expect(screen.getByText("page /bank-payments")).toBeInTheDocument();
    await answer("login");
    expect(screen.queryByText("page /bank-payments")).toBeNull();
    expect(mocks.push).toHaveBeenCalledWith("/login?returnUrl=%2Fbank-payments");
  });

  it("asks the server for the user at each page's check, and its readers read that answer", async () => {
    api.getCurrentUser.mockReset().mockResolvedValue({ id: "u1", name: "Rana", role: "ADMIN" });
    mocks.checkSession.mockImplementation(async (_client: unknown, read: () => Promise<unknown>) =>
      (await read()) ? "approve" : "login",
    );
    function Reader() {
      return <p>user {useCurrentUser()?.name}</p>;
    }
    const page = (path: string) => {
      mocks.pathname = path;
      return (
        <RedirectProvider>
          <Reader />
        </RedirectProvider>
      );
    };
    const { rerender } = render(page("/dashboard"), queryWrapper());
    await screen.findByText("user Rana");
    rerender(page("/bank-payments"));
    await waitFor(() => expect(api.getCurrentUser).toHaveBeenCalledTimes(2));
    expect(mocks.checkSession).toHaveBeenCalledTimes(2);

    api.getCurrentUser.mockResolvedValue({ id: "u1", name: "Rana Q", role: "ADMIN" });
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await screen.findByText("user Rana Q");
    expect(api.getCurrentUser).toHaveBeenCalledTimes(3);
    expect(mocks.checkSession).toHaveBeenCalledTimes(3);
    expect(mocks.push).not.toHaveBeenCalled();
  });
});
