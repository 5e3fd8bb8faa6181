// A statement dropped on the window while the import dialog is open: the
// dialog names the file at once, asks the native side for it within the
// statement limit, answers a second drop while the first is read, and shows
// a refusal in place of the reading line.

import "@/tests/domStubs";
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DragDropEvent } from "@/lib/native";

const mocks = vi.hoisted(() => ({
  readFileBytes: vi.fn(),
  previewBankStatementImport: vi.fn(),
  drop: null as ((event: DragDropEvent) => void) | null,
  toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() },
}));
vi.mock("@/lib/api", async (original) => ({
  ...(await original<typeof import("@/lib/api")>()),
  readFileBytes: (...args: unknown[]) => mocks.readFileBytes(...args),
  previewBankStatementImport: (...args: unknown[]) => mocks.previewBankStatementImport(...args),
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

afterEach(() => vi.clearAllMocks());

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
