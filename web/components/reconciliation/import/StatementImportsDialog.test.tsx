// Deleting a statement file from the files dialog, against a command layer
// the test answers: the page holds only the working year's lines, so the
// question and the choice of `force` follow the server's preview of what the
// deletion removes and unlinks, never the page's own counts.

import "@/tests/domStubs";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { StatementDeletePreview, StatementImport, StatementRow, StatementUnlink } from "@/lib/types";

const mocks = vi.hoisted(() => ({
  previewDeleteStatementImport: vi.fn(),
  deleteStatementImport: vi.fn(),
  toast: { success: vi.fn(), error: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  previewDeleteStatementImport: (...args: unknown[]) => mocks.previewDeleteStatementImport(...args),
  deleteStatementImport: (...args: unknown[]) => mocks.deleteStatementImport(...args),
  formatError: (error: unknown) => (error instanceof Error ? error.message : String(error)),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

const { StatementImportsDialog } = await import("./StatementImportsDialog");

const DEC_JAN: StatementImport = {
  id: "b-dec-jan",
  sourceFile: "dec-jan.xlsx",
  accountNumber: null,
  periodFrom: "2025-12-15T00:00:00.000Z",
  periodTo: "2026-01-14T00:00:00.000Z",
  rowCount: 4,
  createdBy: "Pia",
  createdAt: "2026-01-15T08:00:00.000Z",
};

/** The page of 2026 holds one of the file's four lines; the other three, one reconciled, lie in 2025. */
const ROWS: StatementRow[] = [
  {
    statement: {
      id: "jan-2",
      date: "2026-01-02T00:00:00.000Z",
      valueDate: "2026-01-02T00:00:00.000Z",
      txnType: "Credit",
      description: "TT IN",
      credit: 3000,
      importBatchId: DEC_JAN.id,
      sourceFile: "dec-jan.xlsx",
    },
    link: null,
  },
];

const UNLINK: StatementUnlink = {
  entityType: "BANK_PAYMENT",
  entityId: "p1",
  slNo: "7",
  party: "Gulf Logistics",
  amount: 1250,
  entryDate: "2025-12-28T00:00:00.000Z",
  revertFields: ["bankReconciled"],
  keptFields: [],
};

function openDialog() {
  const onDeleted = vi.fn();
  render(<StatementImportsDialog rows={ROWS} imports={[DEC_JAN]} open onOpenChange={vi.fn()} onDeleted={onDeleted} />);
  fireEvent.click(screen.getByRole("button", { name: "Delete dec-jan.xlsx" }));
  return onDeleted;
}

beforeEach(() => {
  vi.clearAllMocks();
});

describe("deleting a statement file", () => {
  it("asks with the server's count of every year's lines, and deletes without force on OK", async () => {
    const preview: StatementDeletePreview = { lines: 4, unlinks: [] };
    mocks.previewDeleteStatementImport.mockResolvedValue(preview);
    mocks.deleteStatementImport.mockResolvedValue({ deleted: 4, unlinked: [] });
    const onDeleted = openDialog();

    const question = await screen.findByRole("alertdialog", {
      name: "Delete 'dec-jan.xlsx' (4 lines, 15/12/25 → 14/01/26)? You can re-upload the file afterwards.",
    });
    expect(mocks.previewDeleteStatementImport).toHaveBeenCalledWith(DEC_JAN.id);
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onDeleted).toHaveBeenCalledWith(DEC_JAN.id));
    expect(mocks.deleteStatementImport).toHaveBeenCalledWith(DEC_JAN.id, false);
    expect(mocks.toast.success).toHaveBeenCalledWith("Deleted 4 lines from 'dec-jan.xlsx'");
    expect(question.isConnected).toBe(false);
  });

  it("shows what a file reconciled in another year unlinks, and deletes it with force once confirmed", async () => {
    mocks.previewDeleteStatementImport.mockResolvedValue({ lines: 4, unlinks: [UNLINK] });
    mocks.deleteStatementImport.mockResolvedValue({ deleted: 4, unlinked: [UNLINK] });
    const onDeleted = openDialog();

    await screen.findByRole("dialog", { name: "Delete statement file?" });
    expect(screen.getByText("4 lines · 15/12/25 → 14/01/26")).toBeTruthy();
    expect(screen.getByText("1 linked entry will be unlinked:")).toBeTruthy();
    expect(screen.getByText("BP 7 · Gulf Logistics · 1250.00 · 28/12/25")).toBeTruthy();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    // The file's page counts said nothing was reconciled: one preview, not a second one for the view.
    expect(mocks.previewDeleteStatementImport).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole("button", { name: "Delete + unlink (4 lines, 1 unlinks)" }));
    await waitFor(() => expect(onDeleted).toHaveBeenCalledWith(DEC_JAN.id));
    expect(mocks.deleteStatementImport).toHaveBeenCalledWith(DEC_JAN.id, true);
    expect(mocks.toast.success).toHaveBeenCalledWith("Deleted 4 lines from 'dec-jan.xlsx', unlinked 1 entries");
  });

  it("deletes nothing when the preview fails, and says why", async () => {
    mocks.previewDeleteStatementImport.mockRejectedValue(new Error("Statement import not found"));
    openDialog();

    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Statement import not found"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(mocks.deleteStatementImport).not.toHaveBeenCalled();
    // The button is usable again for another try.
    expect(screen.getByRole("button", { name: "Delete dec-jan.xlsx" }).hasAttribute("disabled")).toBe(false);
  });
});
