import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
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
import { queryWrapper } from "@/tests/queryWrapper";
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
  mocks.getBankPayments.mockImplementation(async (year: number) => [{ id: "p1", year, amount: 100, status: "PENDING" }]);
  mocks.getBankReceipts.mockImplementation(async (year: number) => [{ id: "r1", year, amount: 40, status: "OK" }]);
  mocks.getBankDailyDeposits.mockImplementation(async (year: number) => [{ id: "d1", year, amount: 999 }]);
});
afterEach(() => {
  mocks.year = 2025;
  vi.clearAllMocks();
});

describe("DashboardPage", () => {
  /** Picks a tab as a click does (Radix tabs choose on the press). */
  const pick = (name: string | RegExp) => fireEvent.mouseDown(screen.getByRole("tab", { name }), { button: 0 });
  const complianceTables = () =>
    [...document.querySelectorAll("[data-compliance-table]")].map((table) => table.getAttribute("data-compliance-table"));

  it("shows nothing until the year's payments and receipts are in, then their figures; deposits wait for the compliance tab", async () => {
    const payments = deferred<unknown[]>();
    mocks.getBankPayments.mockReturnValue(payments.promise);
    render(<DashboardPage />, queryWrapper());
    expect(screen.queryByText("Overview")).toBeNull();
    expect([mocks.getBankPayments, mocks.getBankReceipts].map((fn) => fn.mock.calls)).toEqual([[[2025]], [[2025]]]);
    await act(async () => payments.resolve([{ id: "p1", year: 2025, amount: 100, status: "PENDING" }]));
    await screen.findByText("Total Payments (2025)");
    expect(figure("payments")).toBe(formatAed(100));
    expect(figure("receipts")).toBe(formatAed(40));
    expect(figure("pending")).toBe("1");
    expect(mocks.getBankDailyDeposits).not.toHaveBeenCalled();
    expect(complianceTables()).toEqual([]);

    pick("Documents Compliance");
    await screen.findByRole("tab", { name: "Bank Deposits (1)" });
    expect(mocks.getBankDailyDeposits.mock.calls).toEqual([[2025]]);
  });

  it("mounts only the compliance table shown", async () => {
    render(<DashboardPage />, queryWrapper());
    await screen.findByText("Total Payments (2025)");
    pick("Documents Compliance");
    await waitFor(() => expect(complianceTables()).toEqual(["payments"]));
    expect(screen.queryByText("Total Payments (2025)")).toBeNull();
    pick(/^Bank Receipts/);
    await waitFor(() => expect(complianceTables()).toEqual(["receipts"]));
  });

  it("logs and shows a failed load, and shows the next year's figures once read", async () => {
    mocks.getBankReceipts.mockRejectedValueOnce(new Error("Server unreachable"));
    const { rerender } = render(<DashboardPage />, queryWrapper());
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Server unreachable"));
    expect(mocks.logger.error).toHaveBeenCalledWith("Failed to load dashboard data:", expect.any(Error));
    await waitFor(() => expect(figure("payments")).toBe(formatAed(100)));
    expect(figure("receipts")).toBe(formatAed(0));

    mocks.year = 2026;
    mocks.getBankPayments.mockImplementation(async (year: number) => [{ id: "p2", year, amount: 70, status: "OK" }]);
    rerender(<DashboardPage />);
    await screen.findByText("Total Payments (2026)");
    await waitFor(() => expect(figure("payments")).toBe(formatAed(70)));
    expect(figure("receipts")).toBe(formatAed(40));
  });

  it("follows changes to the working year's records, and to the new year's after a change of year", async () => {
    const { rerender } = render(<DashboardPage />, queryWrapper());
    await screen.findByText("Total Payments (2025)");
    const created = (id: string, year: number, amount: number) =>
      act(() =>
        emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: { id, year, amount, status: "PENDING" } }),
      );
    await created("p2", 2025, 5);
    await created("p3", 2026, 7);
    await waitFor(() => expect(figure("payments")).toBe(formatAed(105)));
    expect(figure("pending")).toBe("2");

    mocks.year = 2026;
    mocks.getBankPayments.mockResolvedValue([]);
    rerender(<DashboardPage />);
    await screen.findByText("Total Payments (2026)");
    await waitFor(() => expect(figure("payments")).toBe(formatAed(0)));
    await created("p4", 2026, 7);
    await created("p5", 2025, 9);
    await waitFor(() => expect(figure("payments")).toBe(formatAed(7)));
  });
});
