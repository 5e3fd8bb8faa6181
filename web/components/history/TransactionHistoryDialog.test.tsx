import "@/tests/domStubs";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuditLogEntry } from "@/lib/types";

const server = vi.hoisted(() => ({
  history: [] as AuditLogEntry[],
  failure: null as Error | null,
  requests: 0,
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast: toasts }));
vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() } }));
vi.mock("@/lib/api", () => ({
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  getAuditLogs: async () => {
    server.requests++;
    if (server.failure) throw server.failure;
    return server.history;
  },
  undoAction: vi.fn(async () => ({ success: true })),
  redoAction: vi.fn(async () => ({ success: true })),
}));

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { queryWrapper } from "@/tests/queryWrapper";
import { TransactionHistoryDialog } from "./TransactionHistoryDialog";

const entry = (id: string, to: string): AuditLogEntry => ({
  id,
  entityType: "BANK_PAYMENT",
  entityId: "p1",
  action: "UPDATE",
  diff: { ref: { old: "before", new: to } },
  changedBy: "Pia",
  createdAt: "2025-03-07T10:00:00.000Z",
  isUndone: false,
});

function renderDialog() {
  const { wrapper } = queryWrapper();
  const view = render(
    <TransactionHistoryDialog entityType="BANK_PAYMENT" entityId="p1" open={false} onOpenChange={() => undefined} />,
    { wrapper },
  );
  const setOpen = (open: boolean) =>
    view.rerender(
      <TransactionHistoryDialog entityType="BANK_PAYMENT" entityId="p1" open={open} onOpenChange={() => undefined} />,
    );
  return setOpen;
}

const shown = () => screen.queryAllByText(/^after-/).map((node) => node.textContent);

beforeEach(() => {
  server.history = [entry("1", "after-1")];
  server.failure = null;
  server.requests = 0;
  toasts.error.mockReset();
  toasts.success.mockReset();
});
afterEach(cleanup);

describe("the record's history dialog", () => {
  it("reads the history at each opening, showing the last one read meanwhile", async () => {
    const setOpen = renderDialog();
    expect(server.requests).toBe(0);
    setOpen(true);
    await waitFor(() => expect(shown()).toEqual(["after-1"]));

    setOpen(false);
    server.history = [entry("2", "after-2"), entry("1", "after-1")];
    setOpen(true);
    expect(shown()).toEqual(["after-1"]);
    await waitFor(() => expect(shown()).toEqual(["after-2", "after-1"]));
    expect(server.requests).toBe(2);
  });

  it("reads again on a change of its record, not of another, and after an undo", async () => {
    const setOpen = renderDialog();
    setOpen(true);
    await waitFor(() => expect(shown()).toEqual(["after-1"]));

    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p2" }));
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "update", id: "p1" }));
    expect(server.requests).toBe(1);

    server.history = [entry("2", "after-2"), entry("1", "after-1")];
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", data: { id: "p1" } }));
    await waitFor(() => expect(shown()).toEqual(["after-2", "after-1"]));

    server.history = [entry("1", "after-1")];
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Action undone"));
    await waitFor(() => expect(shown()).toEqual(["after-1"]));
    expect(server.requests).toBe(3);
  });

  it("keeps the entries shown when a read fails, and says why", async () => {
    const setOpen = renderDialog();
    setOpen(true);
    await waitFor(() => expect(shown()).toEqual(["after-1"]));
    server.failure = new Error("history is unavailable");
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p1" }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith("history is unavailable", expect.anything()));
    expect(shown()).toEqual(["after-1"]);
  });

  it("opens with the focus on itself, not on Undo, and the first Escape closes it", async () => {
    const onOpenChange = vi.fn();
    const { wrapper } = queryWrapper();
    render(<TransactionHistoryDialog entityType="BANK_PAYMENT" entityId="p1" open onOpenChange={onOpenChange} />, {
      wrapper,
    });
    await waitFor(() => expect(shown()).toEqual(["after-1"]));

    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(document.activeElement).toBe(dialog));
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
