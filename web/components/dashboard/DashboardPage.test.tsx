import "@/tests/domStubs";
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getBankPayments: vi.fn(),
  getBankReceipts: vi.fn(),
  getBankDailyDeposits: vi.fn(),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
  toast: { error: vi.fn(), success: vi.fn() },
  year: 2025,
}));
vi.mock("@/lib/api", () => ({
  getBankPayments: (...args: unknown[]) => mocks.getBankPayments(...args),
  getBankReceipts: (...args: unknown[]) => mocks.getBankReceipts(...args),
  getBankDailyDeposits: (...args: unknown[]) => mocks.getBankDailyDeposits(...args),
  deleteAttachment: vi.fn(),
  formatError: (error: unknown) => (error instanceof Error ? error.message : String(error)),
  logger: mocks.logger,
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/components/shell/YearProvider", () => ({ useYear: () => ({ year: mocks.year, setYear: vi.fn() }) }));
vi.mock("@/components/documents/attach", () => ({ AttachDocumentsDialog: () => null }));

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { formatAed } from "@/lib/formatUtils";
import { DashboardPage } from "./DashboardPage";

/** A promise with its settling functions, for replies that arrive when the test says. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const figure = (name: string) => document.querySelector(`[data-figure="${name}"] [data-figure-value]`)?.textContent;

beforeEach(() => {
  mocks.getBankPayments.mockResolvedValue([{ id: "p1", year: 2025, amount: 100, status: "PENDING" }]);
  mocks.getBankReceipts.mockResolvedValue([{ id: "r1", year: 2025, amount: 40, status: "OK" }]);
  mocks.getBankDailyDeposits.mockResolvedValue([{ id: "d1", year: 2025, amount: 999 }]);
});
afterEach(() => {
  mocks.year = 2025;
  vi.clearAllMocks();
});

describe("DashboardPage", () => {
  it("shows nothing until the year's three lists are in, then their figures", async () => {
    const payments = deferred<unknown[]>();
    mocks.getBankPayments.mockReturnValue(payments.promise);
    render(<DashboardPage />);
    expect(screen.queryByText("Overview")).toBeNull();
    expect([mocks.getBankPayments, mocks.getBankReceipts, mocks.getBankDailyDeposits].map((fn) => fn.mock.calls)).toEqual([
      [[2025]],
      [[2025]],
      [[2025]],
    ]);
    await act(async () => payments.resolve([{ id: "p1", amount: 100, status: "PENDING" }]));
    expect(screen.getByText("Total Payments (2025)")).toBeTruthy();
    expect(figure("payments")).toBe(formatAed(100));
    expect(figure("receipts")).toBe(formatAed(40));
    expect(figure("pending")).toBe("1");
  });

  it("logs and shows a failed load, and keeps the lists it had when a later load fails", async () => {
    mocks.getBankReceipts.mockRejectedValueOnce(new Error("Server unreachable"));
    const { rerender } = render(<DashboardPage />);
    await act(async () => undefined);
    expect(mocks.logger.error).toHaveBeenCalledWith("Failed to load dashboard data:", expect.any(Error));
    expect(mocks.toast.error).toHaveBeenCalledWith("Server unreachable");
    expect(figure("payments")).toBe(formatAed(0));

    // The next year loads; the one after fails and leaves the figures shown.
    mocks.year = 2026;
    rerender(<DashboardPage />);
    await act(async () => undefined);
    expect(figure("payments")).toBe(formatAed(100));
    mocks.getBankPayments.mockRejectedValueOnce(new Error("Timed out"));
    mocks.year = 2027;
    rerender(<DashboardPage />);
    await act(async () => undefined);
    expect(mocks.toast.error).toHaveBeenLastCalledWith("Timed out");
    expect(screen.getByText("Total Payments (2027)")).toBeTruthy();
    expect(figure("payments")).toBe(formatAed(100));
  });

  it("merges changes into the working year's lists, and into the new year's after a change of year", async () => {
    const { rerender } = render(<DashboardPage />);
    await act(async () => undefined);
    const created = (id: string, pvDate: string, amount: number) =>
      act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: { id, pvDate, amount } }));
    await created("p2", "2025-05-01T00:00:00.000Z", 5);
    await created("p3", "2026-01-01T00:00:00.000Z", 7);
    expect(figure("payments")).toBe(formatAed(105));
    expect(figure("pending")).toBe("2");

    mocks.year = 2026;
    mocks.getBankPayments.mockResolvedValue([]);
    rerender(<DashboardPage />);
    await act(async () => undefined);
    await created("p4", "2026-01-01T00:00:00.000Z", 7);
    await created("p5", "2025-12-31T00:00:00.000Z", 9);
    expect(figure("payments")).toBe(formatAed(7));
  });
});
