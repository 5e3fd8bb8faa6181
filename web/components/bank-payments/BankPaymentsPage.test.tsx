import "@/tests/domStubs";
import { render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  canUserDeleteRecord: vi.fn(),
  getDocumentConfigs: vi.fn(),
}));
vi.mock("@/lib/api", () => ({
  getBankPayments: async () => [{ id: "p1", year: 2025, slNo: "1", favoredTo: "Oasis", amount: 10, documents: [] }],
  getAppSetting: async () => null,
  getPageConfig: async () => null,
  getDocumentConfigs: (...args: unknown[]) => mocks.getDocumentConfigs(...args),
  getCurrentUser: async () => ({ id: "u1", name: "Ada", role: "ADMIN", isActive: true, permissions: [] }),
  getTallySettings: async () => ({ enabled: false }),
  saveTablePreferences: async () => null,
  canUserDeleteRecord: (...args: unknown[]) => mocks.canUserDeleteRecord(...args),
  getAuditLogs: async () => [],
  updateBankPayment: vi.fn(),
  deleteBankPayment: vi.fn(),
  deleteBankPaymentsBatch: vi.fn(),
  formatError: (failure: unknown) => String(failure),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn() } }));
vi.mock("@/components/shell/YearProvider", () => ({ useYear: () => ({ year: 2025 }) }));
vi.mock("@/components/connection", () => ({
  useWs: () => ({ status: { connected: true, url: null, error: null, state: "connected" }, ready: true }),
}));

import { queryWrapper } from "@/tests/queryWrapper";
import { stubTableLayout } from "@/tests/tableLayout";
import { BankPaymentsPage } from "./BankPaymentsPage";

let restoreLayout: () => void;

beforeEach(() => {
  restoreLayout = stubTableLayout({ container: 500, header: 40, row: 36 });
  mocks.canUserDeleteRecord.mockReset();
  mocks.getDocumentConfigs.mockReset().mockResolvedValue([]);
});

afterEach(() => restoreLayout());

/** A reply the test hands over when it chooses. */
function held<T>() {
  let give!: (value: T) => void;
  const reply = new Promise<T>((resolve) => {
    give = resolve;
  });
  return { reply, give };
}

const row = () => document.querySelector('tbody tr[data-row-id="p1"]');
const cellIds = () => Array.from(row()?.querySelectorAll("td") ?? [], (cell) => cell.dataset.columnId);

/**
 * The column ids of the row each time the page changes it: a column that
 * comes in after the row is drawn moves every cell to its right, so a click
 * aimed at the attach button meanwhile lands beside it.
 */
function watchRowColumns(): string[][] {
  const drawn: string[][] = [];
  const observer = new MutationObserver(() => {
    const ids = cellIds().join(" ");
    if (row() && drawn.at(-1)?.join(" ") !== ids) drawn.push(ids.split(" "));
  });
  observer.observe(document.body, { childList: true, subtree: true });
  return drawn;
}

describe("the payments table's first draw", () => {
  it.each([
    { right: true, first: "select", configuration: "read" },
    { right: false, first: "slNo", configuration: "read" },
    { right: true, first: "select", configuration: "refused" },
  ])(
    "waits for the delete right (may delete: $right, configuration $configuration), so no column comes in under the pointer",
    async ({ right, first, configuration }) => {
      if (configuration === "refused") mocks.getDocumentConfigs.mockRejectedValue(new Error("not now"));
      const deleteRight = held<boolean>();
      mocks.canUserDeleteRecord.mockReturnValue(deleteRight.reply);
      const drawn = watchRowColumns();
      render(<BankPaymentsPage />, queryWrapper());

      // The rest of the page's first reads are in; the delete right is still on its way.
      await waitFor(() => expect(mocks.getDocumentConfigs).toHaveBeenCalled());
      await waitFor(() => expect(mocks.canUserDeleteRecord).toHaveBeenCalledWith("bank-payments"));
      expect(row()).toBeNull();

      deleteRight.give(right);
      await waitFor(() => expect(row()).not.toBeNull());
      expect(cellIds()[0]).toBe(first);
      expect(cellIds()).toContain("docs");
      // The row was drawn once with its columns, and nothing joined them later.
      expect(drawn).toEqual([cellIds()]);
    },
  );
});
