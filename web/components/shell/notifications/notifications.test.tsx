import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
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

const ws = vi.hoisted(() => ({ connected: false }));
vi.mock("@/components/connection", () => ({ useWs: () => ({ status: { connected: ws.connected }, ready: true }) }));

const router = vi.hoisted(() => ({ push: vi.fn() }));
const nav = vi.hoisted(() => ({ path: "/dashboard" }));
vi.mock("next/navigation", () => ({ useRouter: () => router, usePathname: () => nav.path }));

const { NotificationProvider } = await import("./NotificationProvider");
const { NotificationsInbox } = await import("./NotificationsInbox");
const { TooltipProvider } = await import("@/components/ui/tooltip");
const { getPendingRecordFocus, clearPendingRecordFocus } = await import("@/components/records/table/recordFocus");
const { refreshActionInbox } = await import("@/lib/notifications/actionInbox");
const { NOTIFICATION, PAYMENT_ACTION_NEEDED, REMINDER_TRIGGERED, emitWindowEvent } = await import("@/lib/events");
const { announceSignIn, endSession } = await import("@/lib/session");

const PAYER: User = {
  id: "p",
  name: "Pat",
  role: "USER",
  permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete: false }],
};
const ADMIN: User = { id: "a", name: "Ada", role: "ADMIN", permissions: [] };

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

let items: ActionItem[];

beforeEach(async () => {
  native.shown = [];
  ws.connected = false;
  nav.path = "/dashboard";
  items = [];
  api.getCurrentUser.mockResolvedValue(null);
  api.getPendingNotifications.mockResolvedValue([]);
  api.markNotificationsRead.mockResolvedValue(null);
  api.getActionItems.mockImplementation(async () => items);
  api.clearActionItems.mockResolvedValue(null);
  // The inbox is one store per page load: start each test from an empty list.
  await refreshActionInbox();
  vi.clearAllMocks();
  clearPendingRecordFocus();
});

afterEach(() => vi.clearAllMocks());

describe("NotificationProvider", () => {
  const alertForPayments = { alerts: [{ table: "BankPayment", alertType: "due", recordId: "p1", message: "P1 due" }] };
  const alertForReceipts = { alerts: [{ table: "BankReceipt", alertType: "due", recordId: "r1", message: "R1 due" }] };

  it("keeps the user of the latest connection change, dropping an answer that comes after the next change", async () => {
    const first = deferred<User | null>();
    const second = deferred<User | null>();
    api.getCurrentUser.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const view = render(<NotificationProvider />);
    await settle();
    ws.connected = true;
    view.rerender(<NotificationProvider />);
    await settle();
    expect(api.getCurrentUser).toHaveBeenCalledTimes(2);

    second.resolve(PAYER);
    await settle();
    first.resolve(ADMIN);
    await settle();
    // The payments clerk is the user now: an alert of receipts is not for them, one of payments is.
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForReceipts as never));
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForPayments));
    await settle();
    expect(native.shown).toEqual([{ title: "Payment Action Needed", body: "P1 due" }]);
  });

  it("catches up once connected with a user signed in, and shows nothing when the connection drops meanwhile", async () => {
    api.getCurrentUser.mockResolvedValue(ADMIN);
    const pending = deferred<PendingNotification[]>();
    api.getPendingNotifications.mockReturnValueOnce(pending.promise);
    const view = render(<NotificationProvider />);
    await settle();
    expect(api.getPendingNotifications).not.toHaveBeenCalled();

    ws.connected = true;
    view.rerender(<NotificationProvider />);
    await waitFor(() => expect(api.getPendingNotifications).toHaveBeenCalledWith(50));
    expect(api.getActionItems).toHaveBeenCalledTimes(1);
    ws.connected = false;
    view.rerender(<NotificationProvider />);
    pending.resolve([{ id: "n1", title: "Missed", body: "while away" }]);
    await settle();
    expect(native.shown).toEqual([]);
    expect(api.markNotificationsRead).not.toHaveBeenCalled();

    api.getPendingNotifications.mockResolvedValueOnce([{ id: "n1", title: "Missed", body: "while away" }]);
    ws.connected = true;
    view.rerender(<NotificationProvider />);
    await waitFor(() => expect(native.shown).toEqual([{ title: "Missed", body: "while away" }]));
    expect(toasts.warning).toHaveBeenCalledWith("while away", { description: "Missed" });
    expect(api.markNotificationsRead).toHaveBeenCalledWith(["n1"]);
  });

  const reminderForDeposits = { name: "Deposits", message: "Enter today's deposits", tableId: "BankDailyDeposit" };

  it("forgets the user at sign-out and reads the user again at every sign-in on an open connection", async () => {
    ws.connected = true;
    api.getCurrentUser.mockResolvedValue(PAYER);
    render(<NotificationProvider />);
    await settle();
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForReceipts as never));
    act(() => emitWindowEvent(REMINDER_TRIGGERED, reminderForDeposits));
    await settle();
    expect(native.shown).toEqual([]);

    // The clerk signs out and an administrator signs in on the same connection.
    act(() => endSession());
    api.getCurrentUser.mockResolvedValue(ADMIN);
    act(() => announceSignIn());
    await settle();
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, alertForReceipts as never));
    act(() => emitWindowEvent(REMINDER_TRIGGERED, reminderForDeposits));
    await settle();
    expect(native.shown).toEqual([
      { title: "Payment Action Needed", body: "R1 due" },
      { title: "Deposits", body: "Enter today's deposits" },
    ]);

    // And the clerk again: what the administrator may see is not shown to them.
    api.getCurrentUser.mockResolvedValue(PAYER);
    act(() => announceSignIn());
    await settle();
    act(() => emitWindowEvent(PAYMENT_ACTION_NEEDED, { alerts: [{ ...alertForReceipts.alerts[0], recordId: "r2" }] } as never));
    await settle();
    expect(native.shown).toHaveLength(2);
  });

  it("catches up once per sign-in, after it, and not on a connection nobody is signed in on", async () => {
    ws.connected = true;
    render(<NotificationProvider />);
    await settle();
    expect(api.getCurrentUser).toHaveBeenCalledTimes(1);
    expect(api.getPendingNotifications).not.toHaveBeenCalled();
    expect(api.getActionItems).not.toHaveBeenCalled();

    api.getCurrentUser.mockResolvedValue(ADMIN);
    api.getPendingNotifications.mockResolvedValueOnce([
      { id: "n1", title: "Cheque due", body: "PV-1", dedupKey: "k1" },
      { id: "n2", title: "Cheque due", body: "PV-2", dedupKey: "" },
    ]);
    act(() => announceSignIn());
    await waitFor(() => expect(api.markNotificationsRead).toHaveBeenCalledWith(["n1", "n2"]));
    expect(native.shown).toEqual([{ title: "2 items need action", body: "PV-1 · PV-2 — open the notifications panel" }]);
    expect(api.getPendingNotifications).toHaveBeenCalledTimes(1);
    expect(api.getActionItems).toHaveBeenCalledTimes(1);
  });

  it("shows the next user a notification the last user was shown, when it is still pending for them", async () => {
    ws.connected = true;
    api.getCurrentUser.mockResolvedValue(ADMIN);
    render(<NotificationProvider />);
    await settle();
    act(() => emitWindowEvent(NOTIFICATION, { title: "Cheque due", body: "PV-1", dedupKey: "k1" }));
    await settle();
    expect(native.shown).toEqual([{ title: "Cheque due", body: "PV-1" }]);

    act(() => endSession());
    api.getCurrentUser.mockResolvedValue(PAYER);
    api.getPendingNotifications.mockResolvedValueOnce([{ id: "n1", title: "Cheque due", body: "PV-1", dedupKey: "k1" }]);
    act(() => announceSignIn());
    await waitFor(() => expect(api.markNotificationsRead).toHaveBeenCalledWith(["n1"]));
    expect(native.shown).toEqual([
      { title: "Cheque due", body: "PV-1" },
      { title: "Cheque due", body: "PV-1" },
    ]);
  });

  it("turns the server's events into notifications and inbox refreshes until it unmounts", async () => {
    const view = render(<NotificationProvider />);
    await settle();
    const push = async (event: string, data: unknown) => {
      act(() => void window.dispatchEvent(new CustomEvent(event, { detail: data })));
      await settle();
    };
    await push("NOTIFICATION", { title: "Cheque due", body: "PV-7", dedupKey: "k" });
    await push("NOTIFICATION", { title: "Cheque due", body: "PV-7", dedupKey: "k" });
    await push("REMINDER_TRIGGERED", {});
    await push(PAYMENT_ACTION_NEEDED, alertForReceipts);
    await push("ACTION_ITEMS_CHANGED", null);
    expect(native.shown).toEqual([
      { title: "Cheque due", body: "PV-7" },
      { title: "Reminder", body: "A reminder condition has been triggered" },
      { title: "Payment Action Needed", body: "R1 due" },
    ]);
    expect(toasts.warning.mock.calls).toEqual([
      ["PV-7", { description: "Cheque due" }],
      ["A reminder condition has been triggered", { description: "Reminder" }],
    ]);
    // One load for each notification, also the one shown already, and one for the change.
    expect(api.getActionItems).toHaveBeenCalledTimes(3);

    view.unmount();
    const before = native.shown.length;
    await push("NOTIFICATION", { title: "After", body: "unmount" });
    expect(native.shown).toHaveLength(before);
  });
});

describe("NotificationsInbox", () => {
  const renderInbox = () =>
    render(
      <TooltipProvider>
        <NotificationsInbox />
      </TooltipProvider>,
    );
  const button = () => screen.getByTestId("notifications-button");

  it("loads the items when it first shows, and counts them on the button", async () => {
    items = Array.from({ length: 120 }, (_, i) => ({ id: `a${i}`, title: `Item ${i}` }));
    renderInbox();
    await settle();
    expect(api.getActionItems).toHaveBeenCalledTimes(1);
    expect(button()).toHaveAccessibleName("120 items need action");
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
    renderInbox();
    await settle();
    fireEvent.click(button());
    await settle();
    expect(api.getActionItems).toHaveBeenCalledTimes(2);
    const panel = screen.getByTestId("notifications-panel");
    expect(within(panel).getByText("3 entries need action today")).toBeInTheDocument();
    const cards = within(panel).getAllByTestId("action-item");
    expect(cards.map((card) => within(card).queryByRole("button", { name: "Open" }) !== null)).toEqual([true, false, false]);
    expect(cards.map((card) => within(card).getByText(/Action needed|Reminder|Notification/).textContent)).toEqual([
      "Action needed",
      "Reminder",
      "Notification",
    ]);

    fireEvent.click(within(cards[2]).getByRole("button", { name: "Done" }));
    await settle();
    expect(api.clearActionItems).toHaveBeenCalledWith(["a3"]);
    expect(within(panel).getAllByTestId("action-item")).toHaveLength(2);

    fireEvent.click(within(cards[0]).getByRole("button", { name: "Open" }));
    await settle();
    expect(getPendingRecordFocus()).toBe("p1");
    expect(router.push).toHaveBeenCalledWith("/bank-payments");
    expect(screen.queryByTestId("notifications-panel")).toBeNull();
  });

  it("shows nothing of the last user's items once the session ends, also when their load answers late", async () => {
    items = [{ id: "a1", title: "Pay PV-1", payload: '{"table":"BankPayment","recordId":"p1"}' }];
    renderInbox();
    await settle();
    fireEvent.click(button());
    const late = deferred<ActionItem[]>();
    api.getActionItems.mockReturnValueOnce(late.promise);
    fireEvent.click(within(screen.getByTestId("notifications-panel")).getByRole("button", { name: "Refresh" }));
    await settle();

    act(() => endSession());
    expect(screen.queryByText("Pay PV-1")).toBeNull();
    expect(screen.getByText("Nothing needs action today.")).toBeInTheDocument();
    late.resolve([{ id: "a1", title: "Pay PV-1" }]);
    await settle();
    expect(screen.queryByText("Pay PV-1")).toBeNull();
    expect(screen.queryByTestId("notifications-badge")).toBeNull();
    expect(button()).toHaveAccessibleName("Notifications");
  });

  it("focuses the record without navigating when its page is shown already", async () => {
    nav.path = "/bank-payments";
    items = [{ id: "a1", title: "Pay PV-1", payload: '{"table":"BankPayment","recordId":"p1"}' }];
    renderInbox();
    await settle();
    fireEvent.click(button());
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(getPendingRecordFocus()).toBe("p1");
    expect(router.push).not.toHaveBeenCalled();
  });

  it("shows a spinner while the first load runs, then that nothing needs action", async () => {
    const load = deferred<ActionItem[]>();
    api.getActionItems.mockReturnValueOnce(load.promise);
    renderInbox();
    fireEvent.click(button());
    await settle();
    expect(screen.getByRole("status", { name: "Loading" })).toBeInTheDocument();
    load.resolve([]);
    await waitFor(() => expect(screen.getByText("Nothing needs action today.")).toBeInTheDocument());
    expect(screen.getByText("Nothing needs action today")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Clear all" })).toBeNull();
    expect(button()).toHaveAccessibleName("Notifications");
  });
});
