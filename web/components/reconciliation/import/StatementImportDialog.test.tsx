// A statement dropped on the window while the import dialog is open: the
// dialog names the file at once, asks the native side for it within the
// statement limit, answers a second drop while the first is read, and shows
// a refusal in place of the reading line. A statement with more lines than
// one import takes says so and offers no import. While an import runs the
// dialog stays, saying so, until the import ends.

import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DragDropEvent } from "@/lib/native";
import type { ParsedStatement } from "@/lib/statements";

const mocks = vi.hoisted(() => ({
  readFileBytes: vi.fn(),
  previewBankStatementImport: vi.fn(),
  importBankStatement: vi.fn(),
  drop: null as ((event: DragDropEvent) => void) | null,
  /** The reader's result in place of reading the bytes; none: the real reader. */
  parsed: null as ParsedStatement | null,
  toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() },
}));
vi.mock("@/lib/api", async (original) => ({
  ...(await original<typeof import("@/lib/api")>()),
  readFileBytes: (...args: unknown[]) => mocks.readFileBytes(...args),
  previewBankStatementImport: (...args: unknown[]) => mocks.previewBankStatementImport(...args),
  importBankStatement: (...args: unknown[]) => mocks.importBankStatement(...args),
  logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() },
}));
vi.mock("@/lib/native", async (original) => ({
  ...(await original<typeof import("@/lib/native")>()),
  onDragDropEvent: (handler: (event: DragDropEvent) => void) => {
    mocks.drop = handler;
    return Promise.resolve(() => {
      if (mocks.drop === handler) mocks.drop = null;
    });
  },
}));
vi.mock("@/lib/statements", async (original) => {
  const real = await original<typeof import("@/lib/statements")>();
  return {
    ...real,
    parseBankStatement: (...args: Parameters<typeof real.parseBankStatement>) =>
      mocks.parsed ?? real.parseBankStatement(...args),
  };
});
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { StatementImportDialog } from "./StatementImportDialog";

const TWENTY_MIB = 20 * 1024 * 1024;

async function openDialog() {
  render(<StatementImportDialog open onOpenChange={vi.fn()} />);
  await waitFor(() => expect(mocks.drop).not.toBeNull());
}

async function dropFile(path: string) {
  await act(async () => mocks.drop?.({ type: "drop", paths: [path], position: { x: 10, y: 10 } }));
}

afterEach(() => {
  vi.clearAllMocks();
  mocks.parsed = null;
});

describe("statement import dialog: a dropped file", () => {
  it("is named at once and read within the statement limit; a second drop meanwhile is answered", async () => {
    let finish: (bytes: Uint8Array) => void = () => undefined;
    mocks.readFileBytes.mockImplementationOnce(() => new Promise<Uint8Array>((done) => (finish = done)));
    await openDialog();
    await dropFile("/home/clerk/Statements/jan 2026.xlsx");
    expect(screen.getByText("Reading jan 2026.xlsx…")).toBeInTheDocument();
    expect(mocks.readFileBytes).toHaveBeenCalledWith("/home/clerk/Statements/jan 2026.xlsx", TWENTY_MIB);

    await dropFile("/home/clerk/Statements/feb.xlsx");
    expect(mocks.toast.info).toHaveBeenCalledWith("Still reading jan 2026.xlsx — drop the next file once it is in");
    expect(mocks.readFileBytes).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Reading jan 2026.xlsx…")).toBeInTheDocument();

    // Not a workbook: the reader's failure replaces the reading line.
    await act(async () => finish(new Uint8Array([1, 2, 3])));
    await waitFor(() => expect(screen.queryByText("Reading jan 2026.xlsx…")).toBeNull());
    expect(screen.getByRole("alert").textContent?.trim()).not.toBe("");
  });

  it("shows the refusal of a file over the limit in place of the reading line", async () => {
    const refusal = "big.xlsx is too large (25.0 MB); the limit is 20.0 MB";
    mocks.readFileBytes.mockRejectedValueOnce(refusal);
    await openDialog();
    await dropFile("/tmp/big.xlsx");
    expect(await screen.findByRole("alert")).toHaveTextContent(refusal);
    expect(screen.queryByText(/^Reading /)).toBeNull();
    expect(mocks.toast.error).toHaveBeenCalledWith(refusal);

    // The next drop is read: the refused one holds nothing up.
    mocks.readFileBytes.mockReturnValueOnce(new Promise(() => undefined));
    await dropFile("/tmp/jan.xlsx");
    expect(screen.getByText("Reading jan.xlsx…")).toBeInTheDocument();
  });
});

/** A statement of `count` lines, all alike (the reader's result, not a file). */
function statementOf(count: number): ParsedStatement {
  const line = {
    date: "2026-01-02T00:00:00.000Z",
    valueDate: "2026-01-02T00:00:00.000Z",
    txnType: "Credit" as const,
    description: "TRANSFER",
    chequeNo: null,
    debit: null,
    credit: 10,
    balance: null,
    txnCode: null,
  };
  return {
    rows: Array<typeof line>(count).fill(line),
    sourceFile: "export.xlsx",
    accountNumber: null,
    periodFrom: "2026-01-01T00:00:00.000Z",
    periodTo: "2026-01-31T00:00:00.000Z",
    skippedRows: [],
  };
}

describe("statement import dialog: the number of lines one import takes", () => {
  it.each<[string, number, string | null]>([
    ["at the limit", 100_000, null],
    ["one over", 100_001, "This file holds 100001 lines; the server takes at most 100000 per import."],
    ["far over", 225_387, "This file holds 225387 lines; the server takes at most 100000 per import."],
  ])("a statement %s", async (_, lines, refusal) => {
    mocks.parsed = statementOf(lines);
    mocks.readFileBytes.mockResolvedValueOnce(new Uint8Array([1]));
    mocks.previewBankStatementImport.mockResolvedValueOnce({ duplicates: [], newCount: lines, duplicateCount: 0 });
    await openDialog();
    await dropFile("/tmp/export.xlsx");
    await screen.findByText(`${lines} statement lines found in export.xlsx`);
    if (refusal === null) {
      expect(await screen.findByRole("button", { name: `Import ${lines} lines` })).toBeEnabled();
      expect(screen.queryByRole("alert")).toBeNull();
      return;
    }
    expect(screen.getByRole("alert")).toHaveTextContent(refusal);
    expect(screen.getByRole("button", { name: "Import" })).toBeDisabled();
    // Not sent for a verdict the server would refuse.
    expect(mocks.previewBankStatementImport).not.toHaveBeenCalled();
    expect(screen.queryByText(/Duplicate check failed/)).toBeNull();
  });
});

describe("statement import dialog: an import under way", () => {
  /** The dialog as a page holds it: open until it asks to close. */
  function Page() {
    const [open, setOpen] = useState(true);
    return <StatementImportDialog open={open} onOpenChange={setOpen} />;
  }

  it("keeps the dialog, saying it is importing, until the import ends; Cancel, Escape, a click outside and the close button wait", async () => {
    mocks.parsed = statementOf(3);
    // Answers left queued by the tests above (a refused statement is never sent for a verdict) are dropped.
    mocks.readFileBytes.mockReset().mockResolvedValueOnce(new Uint8Array([1]));
    mocks.previewBankStatementImport.mockReset().mockResolvedValueOnce({ duplicates: [], newCount: 3, duplicateCount: 0 });
    let finish: () => void = () => undefined;
    mocks.importBankStatement.mockImplementationOnce(
      () => new Promise((done) => (finish = () => done({ added: [{}, {}, {}], skipped: 0 }))),
    );
    render(<Page />);
    await waitFor(() => expect(mocks.drop).not.toBeNull());
    await dropFile("/tmp/export.xlsx");
    await screen.findByText("3 statement lines found in export.xlsx");
    fireEvent.click(await screen.findByRole("button", { name: "Import 3 lines" }));

    const importing = await screen.findByRole("button", { name: "Importing…" });
    expect(importing).toBeDisabled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    fireEvent.pointerDown(document.body);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await act(async () => undefined);
    expect(screen.getByRole("dialog", { name: "Import bank statement" })).toBeInTheDocument();
    expect(mocks.toast.success).not.toHaveBeenCalled();

    await act(async () => finish());
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(mocks.toast.success).toHaveBeenCalledWith("Imported 3 new lines");
  });
});
