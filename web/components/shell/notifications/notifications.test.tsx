import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActionItem, PendingNotification, User } from "@/lib/types";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

const api = vi.hoisted(() => ({
  getCurrentUser: vi.fn(),
  getPendingNotifications: vi.fn(),
  markNotificationsRead: vi.fn(),
  getActionItems: vi.fn(),
  clearActionItems: vi.fn(),
}));
vi.mock("@/lib/api", () => api);

const native = vi.hoisted(() => ({ shown: [] as { title: string; body?: string }[] }));
vi.mock("@/lib/native", () => ({
  isPermissionGranted: async () => true,
  requestPermission: async () => "granted",
  sendNotification: async (options: { title: string; body?: string }) => void native.shown.push(options),
}));

const toasts = vi.hoisted(() => ({ warning: vi.fn() }));
vi.mock("sonner", () => ({ toast: toasts }));

const router = vi.hoisted(() => ({ push: vi.fn() }));
const nav = vi.hoisted(() => ({ path: "/dashboard" }));
vi.mock("next/navigation", () => ({ useRouter: () => router, usePathname: () => nav.path }));

const { NotificationProvider } = await import("./NotificationProvider");
const { NotificationsInbox } = await import("./NotificationsInbox");
const { TooltipProvider } = await import("@/components/ui/tooltip");
const { getPendingRecordFocus, clearPendingRecordFocus } = await import("@/components/records/table/recordFocus");
const { NOTIFICATION, PAYMENT_ACTION_NEEDED, REMINDER_TRIGGERED, WS_RECONNECTED, emitWindowEvent } =
  await import("@/lib/events");
const { announceSignIn, endSession, forgetConnectionUser, noteUserKnown } = await import("@/lib/session");
const { queryWrapper } = await import("@/tests/queryWrapper");
const { afterGivenReplies } = await import("@/tests/untilShown");

const PAYER: User = {
  id: "p",
  name: "Pat",
  role: "USER",
  permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete: false }],
};
const ADMIN: User = { id: "a", name: "Ada", role: "ADMIN", permissions: [] };

/**
 * Renders `ui` inside a cache of server reads of the test's own; a rerender
 * keeps that cache. The session gate has found a user signed in on the
 * connection unless `userKnown` is false.
 */
function renderWithCache(ui: ReactNode, { userKnown = true } = {}) {
  const { wrapper } = queryWrapper();
  if (!userKnown) forgetConnectionUser();
  return render(ui, { wrapper });
}

let items: ActionItem[];

beforeEach(() => {
  native.shown = [];
  nav.path = "/dashboard";
  items = [];
  api.getCurrentUser.mockResolvedValue(null);
  api.getPendingNotifications.mockResolvedValue([]);
  api.markNotificationsRead.mockResolvedValue(null);
  api.getActionItems.mockImplementation(async () => items);
  api.clearActionItems.mockResolvedValue(null);
  clearPendingRecordFocus();
});

afterEach(() => vi.clearAllMocks());

describe("NotificationProvider", () => {
  const alertForPayments = { alerts: [{ table: "BankPayment", alertType: "due", recordId: "p1", message: "P1 due" }] };
  const alertForReceipts = { alerts: [{ table: "BankReceipt", alertType: "due", recordId: "r1", message: "R1 due" }] };
  const paymentAlertShown = (body = "P1 due") => expect(native.shown).toContainEqual({ title: "Payment Action Needed", body });

  it("follows the user of the latest sign-in, dropping the answer to a read of the user the sign-in replaced", async () => {
    api.getCurrentUser.mockResolvedValueOnce(ADMIN);
    renderWithCache(<NotificationProvider />);
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledTimes(1));

    // A reconnection reads the user again; a sign-in comes before the answer.
    const late = deferred<User | null>();
    api.getCurrentUser.mockReturnValueOnce(late.promise).mockResolvedValueOnce(PAYER);
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    expect(api.getCurrentUser).toHaveBeenCalledTimes(2);
    act(() => announceSignIn());
    // The session gate finds the new user signed in.
    act(() => noteUserKnown());
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledTimes(2));
    await act(async () => late.resolve(ADMIN));
    await afterGivenReplies();

    // The payments clerk is the user now: an alert of receipts is not for them, one of payments is.
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForReceipts as never));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForPayments));
    await waitFor(() => paymentAlertShown());
    expect(native.shown).toEqual([{ title: "Payment Action Needed", body: "P1 due" }]);
  });

  it("catches up once the session gate knows the user on the connection, not at the reconnection itself, and shows nothing when the connection drops meanwhile", async () => {
    api.getCurrentUser.mockResolvedValue(ADMIN);
    const pending = deferred<PendingNotification[]>();
    api.getPendingNotifications.mockReturnValueOnce(pending.promise);
    renderWithCache(<NotificationProvider />, { userKnown: false });
    await waitFor(() => expect(api.getCurrentUser).toHaveBeenCalledTimes(1));
    await afterGivenReplies();
    expect(api.getPendingNotifications).not.toHaveBeenCalled();

    act(() => noteUserKnown());
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledWith(50));
    // Once: nothing was caught up before the user was known.
    expect(api.getPendingNotifications).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(api.getActionItems).toHaveBeenCalledTimes(1));
    act(() => forgetConnectionUser());
    await act(async () => pending.resolve([{ id: "n1", title: "Missed", body: "while away" }]));
    await afterGivenReplies();
    expect(native.shown).toEqual([]);
    expect(api.markNotificationsRead).not.toHaveBeenCalled();

    // Connected again, with the user of the cache still shown: nothing is asked before the gate's check finds them.
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await afterGivenReplies();
    expect(api.getPendingNotifications).toHaveBeenCalledTimes(1);
    expect(api.getActionItems).toHaveBeenCalledTimes(1);

    api.getPendingNotifications.mockResolvedValueOnce([{ id: "n1", title: "Missed", body: "while away" }]);
    act(() => noteUserKnown());
    await waitFor(() => expect(api.markNotificationsRead).toHaveBeenCalledWith(["n1"]));
    expect(native.shown).toEqual([{ title: "Missed", body: "while away" }]);
    expect(toasts.warning).toHaveBeenCalledWith("while away", { description: "Missed" });
    expect(api.markNotificationsRead).toHaveBeenCalledTimes(1);
  });

  const reminderForDeposits = { name: "Deposits", message: "Enter today's deposits", tableId: "BankDailyDeposit" };

  it("forgets the user at sign-out and reads the user again at every sign-in on an open connection", async () => {
    api.getCurrentUser.mockResolvedValue(PAYER);
    renderWithCache(<NotificationProvider />);
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledTimes(1));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForReceipts as never));
    act(() => emitWindowEvent(REMINDER_TRIGGERED, reminderForDeposits));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForPayments));
    await waitFor(() => paymentAlertShown());
    expect(native.shown).toHaveLength(1);

    // The clerk signs out and an administrator signs in on the same connection.
    act(() => endSession());
    api.getCurrentUser.mockResolvedValue(ADMIN);
    act(() => announceSignIn());
    act(() => noteUserKnown());
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledTimes(2));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForReceipts as never));
    act(() => emitWindowEvent(REMINDER_TRIGGERED, reminderForDeposits));
    await waitFor(() => expect(native.shown).toHaveLength(3));
    expect(native.shown.slice(1)).toEqual([
      { title: "Payment Action Needed", body: "R1 due" },
      { title: "Deposits", body: "Enter today's deposits" },
    ]);

    // And the clerk again: what the administrator may see is not shown to them.
    api.getCurrentUser.mockResolvedValue(PAYER);
    act(() => announceSignIn());
    act(() => noteUserKnown());
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledTimes(3));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, { alerts: [{ ...alertForReceipts.alerts[0], recordId: "r2" }] } as never));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, { alerts: [{ ...alertForPayments.alerts[0], message: "P2 due" }] }));
    await waitFor(() => paymentAlertShown("P2 due"));
    expect(native.shown).toHaveLength(4);
  });

  it("catches up once per sign-in, after it, and not on a connection nobody is signed in on", async () => {
    renderWithCache(<NotificationProvider />, { userKnown: false });
    await waitFor(() => expect(api.getCurrentUser).toHaveBeenCalledTimes(1));

    api.getCurrentUser.mockResolvedValue(ADMIN);
    api.getPendingNotifications.mockResolvedValueOnce([
      { id: "n1", title: "Cheque due", body: "PV-1", dedupKey: "k1" },
      { id: "n2", title: "Cheque due", body: "PV-2", dedupKey: "" },
    ]);
    act(() => announceSignIn());
    // The session gate finds the user signed in on the page they go on to.
    act(() => noteUserKnown());
    await waitFor(() => expect(api.markNotificationsRead).toHaveBeenCalledWith(["n1", "n2"]));
    expect(native.shown).toEqual([{ title: "2 items need action", body: "PV-1 · PV-2 — open the notifications panel" }]);
    // Once each: nothing was caught up before the sign-in.
    expect(api.getPendingNotifications).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(api.getActionItems).toHaveBeenCalledTimes(1));
  });

  it("shows the next user a notification the last user was shown, when it is still pending for them", async () => {
    api.getCurrentUser.mockResolvedValue(ADMIN);
    renderWithCache(<NotificationProvider />);
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledTimes(1));
    act(() => emitWindowEvent(NOTIFICATION, { title: "Cheque due", body: "PV-1", dedupKey: "k1" }));
    await waitFor(() => expect(native.shown).toEqual([{ title: "Cheque due", body: "PV-1" }]));

    act(() => endSession());
    api.getCurrentUser.mockResolvedValue(PAYER);
    api.getPendingNotifications.mockResolvedValueOnce([{ id: "n1", title: "Cheque due", body: "PV-1", dedupKey: "k1" }]);
    act(() => announceSignIn());
    act(() => noteUserKnown());
    await waitFor(() => expect(api.markNotificationsRead).toHaveBeenCalledWith(["n1"]));
    expect(native.shown).toEqual([
      { title: "Cheque due", body: "PV-1" },
      { title: "Cheque due", body: "PV-1" },
    ]);
  });

  it("turns the server's events into notifications and inbox refreshes until it unmounts", async () => {
    const view = renderWithCache(<NotificationProvider />);
    const push = (event: string, data: unknown) =>
      act(() => void window.dispatchEvent(new CustomEvent(event, { detail: data })));
    push("NOTIFICATION", { title: "Cheque due", body: "PV-7", dedupKey: "k" });
    await waitFor(() => expect(native.shown).toHaveLength(1));
    push("NOTIFICATION", { title: "Cheque due", body: "PV-7", dedupKey: "k" });
    push("REMINDER_TRIGGERED", {});
    await waitFor(() => expect(native.shown).toHaveLength(2));
    push(PAYMENT_ACTION_NEEDED, alertForReceipts);
    await waitFor(() => expect(native.shown).toHaveLength(3));
    push("ACTION_ITEMS_CHANGED", null);
    expect(native.shown).toEqual([
      { title: "Cheque due", body: "PV-7" },
      { title: "Reminder", body: "A reminder condition has been triggered" },
      { title: "Payment Action Needed", body: "R1 due" },
    ]);
    expect(toasts.warning.mock.calls).toEqual([
      ["PV-7", { description: "Cheque due" }],
      ["A reminder condition has been triggered", { description: "Reminder" }],
    ]);
    // One read for each notification, also the one shown already, and one for the change.
    await waitFor(() => expect(api.getActionItems).toHaveBeenCalledTimes(3));

    view.unmount();
    push("NOTIFICATION", { title: "After", body: "unmount" });
    expect(toasts.warning).toHaveBeenCalledTimes(2);
  });
});

describe("NotificationsInbox", () => {
  const inbox = (
    <TooltipProvider>
      <NotificationsInbox />
    </TooltipProvider>
  );
  const button = () => screen.getByTestId("notifications-button");
  const panel = () => screen.getByTestId("notifications-panel");

  it("loads the items when it first shows, and counts them on the button", async () => {
    items = Array.from({ length: 120 }, (_, i) => ({ id: `a${i}`, title: `Item ${i}` }));
    renderWithCache(inbox);
    await waitFor(() => expect(button()).toHaveAccessibleName("120 items need action"));
    expect(api.getActionItems).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("notifications-badge")).toHaveTextContent("99+");
  });

  it("refreshes on opening, opens only records of records pages, and marks items done", async () => {
    items = [
      { id: "a1", kind: "PAYMENT_ACTION_NEEDED", title: "Pay PV-1", payload: '{"table":"BankPayment","recordId":"p1"}' },
      {
        id: "a2",
        kind: "REMINDER_TRIGGERED",
        title: "Elsewhere",
        payload: '{"tableId":"https://evil.example","recordId":"x"}',
      },
      { id: "a3", title: "No record", payload: '{"tableId":"bank-receipts"}' },
    ];
    renderWithCache(inbox);
    await waitFor(() => expect(button()).toHaveAccessibleName("3 items need action"));
    fireEvent.click(button());
    await waitFor(() => expect(within(panel()).getAllByTestId("action-item")).toHaveLength(3));
    expect(api.getActionItems).toHaveBeenCalledTimes(2);
    expect(within(panel()).getByText("3 entries need action today")).toBeInTheDocument();
    const cards = within(panel()).getAllByTestId("action-item");
    expect(cards.map((card) => within(card).queryByRole("button", { name: "Open" }) !== null)).toEqual([true, false, false]);
    expect(cards.map((card) => within(card).getByText(/Action needed|Reminder|Notification/).textContent)).toEqual([
      "Action needed",
      "Reminder",
      "Notification",
    ]);

    fireEvent.click(within(cards[2]).getByRole("button", { name: "Done" }));
    await waitFor(() => expect(within(panel()).getAllByTestId("action-item")).toHaveLength(2));
    expect(api.clearActionItems).toHaveBeenCalledWith(["a3"]);

    fireEvent.click(within(cards[0]).getByRole("button", { name: "Open" }));
    expect(getPendingRecordFocus()).toBe("p1");
    expect(router.push).toHaveBeenCalledWith("/bank-payments");
    await waitFor(() => expect(screen.queryByTestId("notifications-panel")).toBeNull());
  });

  it("shows nothing of the last user's items once the session ends, also when their read answers late, and the next user's own", async () => {
    items = [{ id: "a1", title: "Pay PV-1", payload: '{"table":"BankPayment","recordId":"p1"}' }];
    const { wrapper } = queryWrapper();
    const view = render(inbox, { wrapper });
    fireEvent.click(button());
    await waitFor(() => expect(within(panel()).getByText("Pay PV-1")).toBeInTheDocument());
    const late = deferred<ActionItem[]>();
    api.getActionItems.mockReturnValueOnce(late.promise);
    fireEvent.click(within(panel()).getByRole("button", { name: "Refresh" }));
    await waitFor(() => expect(api.getActionItems).toHaveBeenCalledTimes(3));

    act(() => endSession());
    await waitFor(() => expect(screen.getByText("Nothing needs action today.")).toBeInTheDocument());
    expect(screen.queryByText("Pay PV-1")).toBeNull();
    await act(async () => late.resolve([{ id: "a1", title: "Pay PV-1" }]));
    await afterGivenReplies();
    expect(screen.queryByText("Pay PV-1")).toBeNull();
    expect(screen.queryByTestId("notifications-badge")).toBeNull();
    expect(button()).toHaveAccessibleName("Notifications");
    expect(api.getActionItems).toHaveBeenCalledTimes(3);

    // The next user's bar, in the same window, once the session gate finds them signed in: their items only.
    view.unmount();
    act(() => noteUserKnown());
    items = [{ id: "b1", title: "Bank the receipts" }];
    render(inbox, { wrapper });
    await waitFor(() => expect(button()).toHaveAccessibleName("1 item need action"));
    fireEvent.click(button());
    await waitFor(() => expect(within(panel()).getByText("Bank the receipts")).toBeInTheDocument());
    expect(screen.queryByText("Pay PV-1")).toBeNull();
  });

  it("focuses the record without navigating when its page is shown already", async () => {
    nav.path = "/bank-payments";
    items = [{ id: "a1", title: "Pay PV-1", payload: '{"table":"BankPayment","recordId":"p1"}' }];
    renderWithCache(inbox);
    fireEvent.click(button());
    fireEvent.click(await screen.findByRole("button", { name: "Open" }));
    expect(getPendingRecordFocus()).toBe("p1");
    expect(router.push).not.toHaveBeenCalled();
  });

  it("shows a spinner while the first load runs, then that nothing needs action", async () => {
    const load = deferred<ActionItem[]>();
    api.getActionItems.mockReturnValueOnce(load.promise);
    renderWithCache(inbox);
    fireEvent.click(button());
    await waitFor(() => expect(screen.getByRole("status", { name: "Loading" })).toBeInTheDocument());
    load.resolve([]);
    await waitFor(() => expect(screen.getByText("Nothing needs action today.")).toBeInTheDocument());
    expect(screen.getByText("Nothing needs action today")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Clear all" })).toBeNull();
    expect(button()).toHaveAccessibleName("Notifications");
  });
});
