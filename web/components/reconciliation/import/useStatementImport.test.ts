// The import dialog's state against a command layer the test answers by hand:
// stale duplicate verdicts are dropped, a failed check still lets the import
// send every row, and one import runs at a time.

import { utils, write } from "@e965/xlsx";
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { StatementImportPreview, StatementImportResult } from "@/lib/types";

const previewBankStatementImport = vi.fn();
const importBankStatement = vi.fn();
vi.mock("@/lib/api", async (original) => ({
  ...(await original<typeof import("@/lib/api")>()),
  previewBankStatementImport: (...args: unknown[]) => previewBankStatementImport(...args),
  importBankStatement: (...args: unknown[]) => importBankStatement(...args),
  logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() },
}));
const toast = { success: vi.fn(), error: vi.fn() };
vi.mock("sonner", () => ({ toast }));

const { useStatementImport } = await import("./useStatementImport");

function statementFile(descriptions: string[]): Uint8Array {
  const rows = [
    ["Period From 01-Jan-2025 to 31-Jan-2025"],
    ["Date", "Value Date", "Description", "Debit", "Credit"],
    ...descriptions.map((description) => ["02-Jan-2025", "02-Jan-2025", description, 10, null]),
  ];
  const book = utils.book_new();
  utils.book_append_sheet(book, utils.aoa_to_sheet(rows), "S");
  return new Uint8Array(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const verdict = (newCount: number, duplicates: number[] = []): StatementImportPreview => ({
  duplicates,
  newCount,
  duplicateCount: duplicates.length,
});

function setUp() {
  const onOpenChange = vi.fn();
  const onImported = vi.fn();
  const hook = renderHook((props: { open: boolean }) => useStatementImport({ ...props, onOpenChange, onImported }), {
    initialProps: { open: true },
  });
  return { hook, onOpenChange, onImported };
}

beforeEach(() => {
  previewBankStatementImport.mockReset();
  importBankStatement.mockReset();
  toast.success.mockReset();
  toast.error.mockReset();
});

describe("useStatementImport", () => {
  it("keeps the verdict of the file taken last when an earlier one answers after it", async () => {
    const first = deferred<StatementImportPreview>();
    const second = deferred<StatementImportPreview>();
    previewBankStatementImport.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { hook } = setUp();
    await act(async () => {
      void hook.result.current.takeFile("a.xlsx", statementFile(["A1", "A2"]));
    });
    await waitFor(() => expect(previewBankStatementImport).toHaveBeenCalledTimes(1));
    await act(async () => {
      void hook.result.current.takeFile("b.xlsx", statementFile(["B1"]));
    });
    await waitFor(() => expect(previewBankStatementImport).toHaveBeenCalledTimes(2));
    await act(async () => second.resolve(verdict(1)));
    await act(async () => first.resolve(verdict(2)));
    expect(hook.result.current.state.parsed?.sourceFile).toBe("b.xlsx");
    expect(hook.result.current.state.preview).toEqual(verdict(1));
    expect(hook.result.current.state.previewing).toBe(false);
  });

  it("drops a verdict that arrives after the dialog closed, and starts empty again", async () => {
    const pending = deferred<StatementImportPreview>();
    previewBankStatementImport.mockReturnValueOnce(pending.promise);
    const { hook } = setUp();
    await act(async () => {
      void hook.result.current.takeFile("a.xlsx", statementFile(["A1"]));
    });
    await waitFor(() => expect(previewBankStatementImport).toHaveBeenCalledTimes(1));
    hook.rerender({ open: false });
    await act(async () => pending.resolve(verdict(1)));
    expect(hook.result.current.state).toMatchObject({ fileName: null, parsed: null, preview: null, view: "new" });
  });

  it("imports every row with the file's bytes after a failed duplicate check, and reports the skipped count", async () => {
    previewBankStatementImport.mockRejectedValueOnce(new Error("Server busy"));
    const result: StatementImportResult = { added: [], skipped: 2 };
    importBankStatement.mockResolvedValueOnce(result);
    const { hook, onOpenChange, onImported } = setUp();
    const bytes = statementFile(["A1", "A2"]);
    await act(() => hook.result.current.takeFile("a.xlsx", bytes));
    expect(hook.result.current.state.previewError).toBe("Server busy");

    await act(() => hook.result.current.runImport());
    const [rows, sourceFile, fileData, meta] = importBankStatement.mock.calls[0];
    expect((rows as unknown[]).length).toBe(2);
    expect([sourceFile, fileData]).toEqual(["a.xlsx", Array.from(bytes)]);
    expect(meta).toEqual({
      periodFrom: "2025-01-01T00:00:00.000Z",
      periodTo: "2025-01-31T00:00:00.000Z",
      accountNumber: null,
    });
    expect(toast.success).toHaveBeenCalledWith("Imported 0 new lines, skipped 2 duplicates");
    expect(onImported).toHaveBeenCalledWith(result);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("runs one import at a time, and keeps the dialog and its file when the import fails", async () => {
    previewBankStatementImport.mockResolvedValue(verdict(1));
    const running = deferred<StatementImportResult>();
    importBankStatement.mockReturnValueOnce(running.promise);
    const { hook, onOpenChange, onImported } = setUp();
    await act(() => hook.result.current.takeFile("a.xlsx", statementFile(["A1"])));

    await act(async () => {
      void hook.result.current.runImport();
    });
    expect(hook.result.current.state.importing).toBe(true);
    await act(() => hook.result.current.runImport());
    // A file dropped during the import is not taken.
    await act(() => hook.result.current.takeFile("b.xlsx", statementFile(["B1"])));
    expect(importBankStatement).toHaveBeenCalledTimes(1);
    expect(hook.result.current.state.fileName).toBe("a.xlsx");

    await act(async () => running.reject(new Error("Disk full")));
    expect(toast.error).toHaveBeenCalledWith("Disk full");
    expect(onImported).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(hook.result.current.state).toMatchObject({ importing: false, fileName: "a.xlsx", preview: verdict(1) });
  });

  it("shows a parse failure as the error line and asks the server nothing", async () => {
    const { hook } = setUp();
    await act(() => hook.result.current.takeFile("a.xlsx", statementFile([])));
    expect(hook.result.current.state.error).toBe("No statement rows found in the file");
    expect(previewBankStatementImport).not.toHaveBeenCalled();
  });
});
