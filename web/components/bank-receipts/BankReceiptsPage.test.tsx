import "@/tests/domStubs";
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getBankReceipts: vi.fn(),
  getTallySettings: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  getBankReceipts: (...args: unknown[]) => mocks.getBankReceipts(...args),
  getAppSetting: async () => null,
  getPageConfig: async () => null,
  getDocumentConfigs: async () => [],
  getCurrentUser: async () => ({ id: "u1", name: "Ada", role: "ADMIN", isActive: true, permissions: [] }),
  getTallySettings: () => mocks.getTallySettings(),
  saveTablePreferences: async () => null,
  canUserDeleteRecord: async () => true,
  getAuditLogs: async () => [],
  updateBankReceipt: vi.fn(),
  deleteBankReceipt: vi.fn(),
  deleteBankReceiptsBatch: vi.fn(),
  formatError: (failure: unknown) => String(failure),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/components/shell/YearProvider", () => ({ useYear: () => ({ year: 2025 }) }));
vi.mock("@/components/connection", () => ({
  useWs: () => ({ status: { connected: true, url: null, error: null, state: "connected" }, ready: true }),
}));

import { queryWrapper } from "@/tests/queryWrapper";
import { stubTableLayout } from "@/tests/tableLayout";
import { BankReceiptsPage, type ReceiptCheckPlace } from "./BankReceiptsPage";

const RECEIPTS = [
  { id: "r1", year: 2025, slNo: "1", party: "Oasis", amount: 10, bankEntry: "", depDate: "2025-02-02T00:00:00.000Z" },
  { id: "r2", year: 2025, slNo: "2", party: "Gulf", amount: 20, bankEntry: "" },
];

let restoreLayout: () => void;

beforeEach(() => {
  restoreLayout = stubTableLayout({ container: 500, header: 40, row: 36 });
  mocks.getBankReceipts.mockReset().mockResolvedValue(RECEIPTS);
  mocks.getTallySettings.mockReset().mockResolvedValue({ enabled: false });
});

afterEach(() => restoreLayout());

const partyCell = (id: string) => document.querySelector(`tbody tr[data-row-id="${id}"] td[data-column-id="party"]`);

describe("the receipts page's place for the receipt check", () => {
  it("gets the working year and the user's role, and merges the rows it updated, normalised, in place", async () => {
    let place: ReceiptCheckPlace | null = null;
    render(
      <BankReceiptsPage
        receiptCheck={(given) => {
          place = given;
          return <button type="button">Check</button>;
        }}
      />,
      queryWrapper(),
    );
    await screen.findByRole("button", { name: "Check" });
    await waitFor(() => expect(place?.role).toBe("ADMIN"));
    expect(place!.year).toBe(2025);
    await waitFor(() => expect(partyCell("r1")).toHaveTextContent("Oasis"));

    act(() =>
      place!.applyRows([
        { ...RECEIPTS[0], party: "Oasis LLC", amount: "15", bankEntry: "Yes" },
        { id: "gone", party: "X" },
      ]),
    );
    expect(partyCell("r1")).toHaveTextContent("Oasis LLC");
    expect(partyCell("r2")).toHaveTextContent("Gulf");
    expect(document.querySelector(`tbody tr[data-row-id="r1"] td[data-column-id="amount"]`)).toHaveTextContent("15.00");
    expect(document.querySelectorAll("tbody tr[data-row-id]")).toHaveLength(2);
  });

  it("is empty without a check", async () => {
    render(<BankReceiptsPage />, queryWrapper());
    await waitFor(() => expect(partyCell("r2")).toHaveTextContent("Gulf"));
    expect(screen.getByRole("heading", { name: "Bank Receipts" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Check" })).toBeNull();
  });
});
