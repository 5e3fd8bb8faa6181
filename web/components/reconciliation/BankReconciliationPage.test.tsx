import "@/tests/domStubs";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getBankStatements: vi.fn(),
  getStatementImports: vi.fn(),
  previewReconciliation: vi.fn(),
  getTablePreferences: vi.fn(),
  saveTablePreferences: vi.fn(),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
  toast: { error: vi.fn(), success: vi.fn(), loading: vi.fn(() => "toast-1") },
  year: 2025,
}));
vi.mock("@/lib/api", () => ({
  getBankStatements: (...args: unknown[]) => mocks.getBankStatements(...args),
  getStatementImports: (...args: unknown[]) => mocks.getStatementImports(...args),
  previewReconciliation: (...args: unknown[]) => mocks.previewReconciliation(...args),
  getTablePreferences: (...args: unknown[]) => mocks.getTablePreferences(...args),
  saveTablePreferences: (...args: unknown[]) => mocks.saveTablePreferences(...args),
  formatError: (error: unknown) => (error instanceof Error ? error.message : String(error)),
  logger: mocks.logger,
}));
vi.mock("@/lib/logger", () => ({ logger: mocks.logger }));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/components/shell/YearProvider", () => ({ useYear: () => ({ year: mocks.year, setYear: vi.fn() }) }));

import { ReplyShapeError } from "@/lib/api/replies";
import { DATA_CHANGED, WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { endSession } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { stubTableLayout } from "@/tests/tableLayout";
import { afterGivenReplies, untilShown } from "@/tests/untilShown";
import { BankReconciliationPage } from "./BankReconciliationPage";
import { LINE_PREFERENCE_SAVE_DELAY_MS } from "./useLineColumns";

const day = (monthDay: string) => `2025-${monthDay}T00:00:00.000Z`;

function line(id: string, monthDay: string, importBatchId = "b1", fields: Record<string, unknown> = {}) {
  return {
    statement: {
      id,
      date: day(monthDay),
      valueDate: day(monthDay),
      txnType: "Credit",
      description: `LINE ${id}`,
      credit: 10,
      importBatchId,
      sourceFile: `${importBatchId}.xlsx`,
      ...fields,
    },
    link: null,
  };
}

const ROWS = [
  line("a", "01-02"),
  line("b", "01-08", "b1", { txnType: "Debit", debit: 70, credit: null }),
  line("c", "01-20", "b2"),
];
const IMPORTS = [
  { id: "b1", sourceFile: "b1.xlsx", periodFrom: day("01-01"), periodTo: day("01-10") },
  { id: "b2", sourceFile: "b2.xlsx", periodFrom: day("01-15"), periodTo: day("01-31") },
];
/** Another client's import of a February file. */
const IMPORT_OF_B3 = {
  type: "BankStatement",
  action: "import",
  data: [line("d", "02-03", "b3").statement],
  statementImport: { id: "b3", sourceFile: "b3.xlsx", periodFrom: day("02-01"), periodTo: day("02-28") },
};
/** Another client's link of line a to a receipt. */
const LINK_OF_A = {
  type: "ReconciliationLink",
  action: "create",
  data: {
    id: "l1",
    statementId: "a",
    entityType: "BANK_RECEIPT",
    entityId: "r1",
    matchType: "MANUAL",
    createdAt: day("03-01"),
  },
};
const EMPTY_PREVIEW = { auto: [], conflicts: [], pending: [], ignorable: [] };
const CONFLICT_ON_B = {
  ...EMPTY_PREVIEW,
  conflicts: [{ statementId: "b", entityType: "BANK_PAYMENT", entityId: "", matchType: "CONFLICT" }],
};

let restoreLayout: () => void;
beforeEach(() => {
  vi.useFakeTimers();
  restoreLayout = stubTableLayout({ container: 2000, header: 36, row: 36 });
  mocks.getBankStatements.mockResolvedValue(ROWS);
  mocks.getStatementImports.mockResolvedValue(IMPORTS);
  mocks.previewReconciliation.mockResolvedValue(CONFLICT_ON_B);
  mocks.getTablePreferences.mockResolvedValue(null);
  mocks.saveTablePreferences.mockResolvedValue(undefined);
});
afterEach(() => {
  mocks.year = 2025;
  restoreLayout();
  vi.useRealTimers();
  vi.clearAllMocks();
});

/** Moves the fake clock on by `ms`, running the timers that fall due. */
async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** The line under the title, shown once the lines, the files and the matches have been read. */
const LOADED = "CBD statement lines matched against payments, receipts and deposits.";

async function renderPage(wrapper = queryWrapper().wrapper) {
  const page = render(<BankReconciliationPage />, { wrapper });
  await untilShown(() => expect(screen.getByText(LOADED)).toBeInTheDocument());
  return page;
}

const shownIds = () => [...document.querySelectorAll("tbody tr[data-row-id]")].map((row) => row.getAttribute("data-row-id"));
const statusOf = (id: string) => document.querySelector(`tr[data-row-id="${id}"] td[data-column-id="status"]`)?.textContent;
const headerIds = () =>
  [...document.querySelectorAll("thead th[data-column-id]")].map((th) => th.getAttribute("data-column-id"));

describe("loading", () => {
  it("shows the lines newest first with their statuses, the gap between the files and the counts", async () => {
    await renderPage();
    expect(mocks.getBankStatements).toHaveBeenCalledWith(2025);
    expect(mocks.previewReconciliation).toHaveBeenCalledWith(null);
    expect(shownIds()).toEqual(["c", "b", "a"]);
    expect([statusOf("a"), statusOf("b")]).toEqual(["Pending", "Conflict"]);
    expect(document.querySelector("tr[data-gap]")?.textContent).toBe("⋯ 11/01/25 → 14/01/25 (4 days) · 4 days missing ⋯");
    expect(screen.getByRole("button", { name: /Missing dates \(4\)/ })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Files \(2\)/ })).toBeInTheDocument();
  });

  it.each([
    ["the imports", "getStatementImports", "[Query] get_statement_imports failed:", "Files", "Conflict"],
    ["the preview", "previewReconciliation", "[Query] preview_reconciliation failed:", "Files (2)", "Pending"],
  ] as const)("a failure of %s is logged and the page shows the rest", async (_name, call, logged, files, status) => {
    const failure = new Error("down");
    mocks[call].mockRejectedValue(failure);
    await renderPage();
    expect(mocks.logger.error).toHaveBeenCalledWith(logged, failure);
    expect(screen.getByRole("button", { name: new RegExp(`^${files.replace(/[()]/g, "\\$&")}$`) })).toBeInTheDocument();
    expect(statusOf("b")).toBe(status);
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });

  it("shows the error of the lines' own fetch", async () => {
    mocks.getBankStatements.mockRejectedValue(new Error("Not signed in"));
    await renderPage();
    expect(mocks.toast.error).toHaveBeenCalledWith("Not signed in");
    expect(screen.getByText("No statement lines yet — import your first bank statement to begin.")).toBeInTheDocument();
    expect(screen.getByTestId("page-position")).toHaveTextContent("Page 1 of 1");
  });

  it("loads the lines of a newly chosen year into a table that starts afresh", async () => {
    const { rerender } = render(<BankReconciliationPage />, { wrapper: queryWrapper().wrapper });
    await untilShown(() => expect(shownIds()).toEqual(["c", "b", "a"]));
    fireEvent.change(screen.getByRole("textbox", { name: "Search table" }), { target: { value: "line a" } });
    await untilShown(() => expect(shownIds()).toEqual(["a"]));
    mocks.year = 2024;
    mocks.getBankStatements.mockResolvedValue([line("z", "01-03")]);
    rerender(<BankReconciliationPage />);
    await untilShown(() => expect(shownIds()).toEqual(["z"]));
    expect(mocks.getBankStatements).toHaveBeenLastCalledWith(2024);
    expect(screen.getByRole("textbox", { name: "Search table" })).toHaveValue("");
  });

  it("shows the command layer's refusal of lines of the wrong shape rather than any line", async () => {
    const refusal = "get_bank_statements: item 0, statement.debit: expected number, got text";
    mocks.getBankStatements.mockRejectedValue(new ReplyShapeError("get_bank_statements", refusal));
    await renderPage();
    expect(mocks.toast.error).toHaveBeenCalledWith(refusal);
    expect(shownIds()).toEqual([]);
  });
});

describe("table preferences", () => {
  it("applies a saved order of its own columns and saves the layout a second after loading", async () => {
    mocks.getTablePreferences.mockResolvedValue({
      settings: { columnOrder: ["status", "bogus", "debit"], columnSizing: { debit: 150, bogus: 9 } },
    });
    await renderPage();
    expect(mocks.getTablePreferences).toHaveBeenCalledWith("bank-reconciliation");
    await untilShown(() => expect(headerIds().slice(0, 4)).toEqual(["status", "debit", "date", "valueDate"]));
    // The saved layout's reply has run its course: the save's delay is counted from here.
    await afterGivenReplies();
    await advance(LINE_PREFERENCE_SAVE_DELAY_MS - 1);
    expect(mocks.saveTablePreferences).not.toHaveBeenCalled();
    await advance(1);
    await untilShown(() => expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1));
    const [tableId, settings] = mocks.saveTablePreferences.mock.calls[0];
    expect(tableId).toBe("bank-reconciliation");
    expect(settings.columnOrder.slice(0, 3)).toEqual(["status", "debit", "date"]);
    expect(settings.columnSizing).toMatchObject({ debit: 150, credit: 120 });
    expect(settings.columnSizing).not.toHaveProperty("bogus");
  });

  it("keeps the columns as they are when the preferences are read again after a reconnection", async () => {
    mocks.getTablePreferences.mockResolvedValue({ settings: { columnOrder: ["status", "debit"] } });
    await renderPage();
    expect(headerIds().slice(0, 2)).toEqual(["status", "debit"]);
    mocks.getTablePreferences.mockResolvedValue({ settings: { columnOrder: ["credit", "balance"] } });
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await untilShown(() => expect(mocks.getTablePreferences).toHaveBeenCalledTimes(2));
    // The second read's reply has come in and changed nothing.
    await afterGivenReplies();
    expect(headerIds().slice(0, 2)).toEqual(["status", "debit"]);
  });

  it("logs a failed load and a failed save, and still saves", async () => {
    const loadFailure = new Error("no prefs");
    const saveFailure = new Error("read-only");
    mocks.getTablePreferences.mockRejectedValue(loadFailure);
    mocks.saveTablePreferences.mockRejectedValue(saveFailure);
    await renderPage();
    await untilShown(() => expect(mocks.logger.error).toHaveBeenCalledWith("[Reco] Prefs load failed:", loadFailure));
    expect(headerIds()[0]).toBe("date");
    await afterGivenReplies();
    await advance(LINE_PREFERENCE_SAVE_DELAY_MS);
    await untilShown(() => expect(mocks.logger.error).toHaveBeenCalledWith("[Reco] Prefs save failed:", saveFailure));
    expect(mocks.saveTablePreferences).toHaveBeenCalledTimes(1);
  });
});

describe("the tool bar", () => {
  it.each([
    ["succeeds", () => mocks.previewReconciliation.mockResolvedValue(EMPTY_PREVIEW), "success", "Preview refreshed", "Pending"],
    ["fails", () => mocks.previewReconciliation.mockRejectedValue(new Error("x")), "error", "Preview failed", "Conflict"],
  ] as const)("Refresh tells when matching again %s", async (_name, answer, kind, text, status) => {
    await renderPage();
    answer();
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(mocks.toast.loading).toHaveBeenCalledWith("Re-matching…");
    await untilShown(() => {
      expect(mocks.toast[kind]).toHaveBeenCalledWith(text, { id: "toast-1" });
      expect(statusOf("b")).toBe(status);
    });
  });

  it("filters by a status pill, and a second click clears it", async () => {
    await renderPage();
    const pending = screen.getByTitle("Filter: Pending");
    expect(pending.textContent).toBe("Pending 2");
    fireEvent.click(pending);
    await untilShown(() => expect(shownIds()).toEqual(["c", "a"]));
    expect(pending).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(pending);
    await untilShown(() => expect(shownIds()).toEqual(["c", "b", "a"]));
  });

  it("hides the gap rows while sorted by another column", async () => {
    await renderPage();
    const debitHeader = document.querySelector('thead th[data-column-id="debit"]') as HTMLElement;
    fireEvent.click(within(debitHeader).getByText("DEBIT"));
    await untilShown(() => expect(document.querySelector("tr[data-gap]")).toBeNull());
    expect(screen.getByTestId("lines-footer").textContent).toContain(" · date gaps hidden while sorted/filtered.");
  });
});

describe("pushed changes", () => {
  it("appends an imported file's lines, takes its record and matches again", async () => {
    await renderPage();
    const calls = mocks.previewReconciliation.mock.calls.length;
    act(() => emitWindowEvent(DATA_CHANGED, IMPORT_OF_B3));
    await untilShown(() => {
      expect(shownIds()[0]).toBe("d");
      expect(screen.getByRole("button", { name: /Files \(3\)/ })).toBeInTheDocument();
    });
    await afterGivenReplies();
    expect(mocks.previewReconciliation.mock.calls.length).toBe(calls + 1);
    expect(mocks.getStatementImports).toHaveBeenCalledTimes(1);
  });

  it("matches again once for a burst of undone links, with one more fetch for what came in meanwhile", async () => {
    const linked = (id: string) => ({
      ...line(id, "01-02"),
      link: { id: `l${id}`, statementId: id, entityType: "BANK_RECEIPT", entityId: `r${id}`, matchType: "MANUAL" },
    });
    mocks.getBankStatements.mockResolvedValue([linked("a"), linked("c"), ROWS[1]]);
    mocks.previewReconciliation.mockResolvedValue(EMPTY_PREVIEW);
    await renderPage();
    expect(statusOf("a")).toBe("Done");
    const calls = mocks.previewReconciliation.mock.calls.length;
    let answer: (preview: unknown) => void = () => undefined;
    mocks.previewReconciliation.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    act(() => {
      for (const id of ["a", "c"])
        emitWindowEvent(DATA_CHANGED, { type: "ReconciliationLink", action: "delete", statementId: id });
    });
    await untilShown(() => expect(mocks.previewReconciliation.mock.calls.length).toBe(calls + 1));
    answer(EMPTY_PREVIEW);
    await untilShown(() => expect(mocks.previewReconciliation.mock.calls.length).toBe(calls + 2));
    answer({ ...EMPTY_PREVIEW, conflicts: [{ ...CONFLICT_ON_B.conflicts[0], statementId: "a" }] });
    await untilShown(() => expect(statusOf("a")).toBe("Conflict"));
    await afterGivenReplies();
    expect(mocks.previewReconciliation.mock.calls.length).toBe(calls + 2);
    expect(statusOf("c")).toBe("Pending");
  });

  it("removes a deleted file's lines and sets a link from another client", async () => {
    await renderPage();
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankStatement", action: "importDeleted", importBatchId: "b2" }));
    act(() => emitWindowEvent(DATA_CHANGED, LINK_OF_A));
    await untilShown(() => {
      expect(shownIds()).toEqual(["b", "a"]);
      expect(statusOf("a")).toBe("Done");
    });
    expect(document.querySelector('tr[data-row-id="a"] td[data-column-id="matchedType"]')?.textContent).toBe("BR");
    expect(screen.getByRole("button", { name: /Files \(1\)/ })).toBeInTheDocument();
  });
});

describe("the lines kept in the cache", () => {
  it("shows them on the next opening with what was pushed meanwhile, reading only the preview again", async () => {
    const { wrapper } = queryWrapper();
    (await renderPage(wrapper)).unmount();
    const previews = mocks.previewReconciliation.mock.calls.length;
    act(() => emitWindowEvent(DATA_CHANGED, IMPORT_OF_B3));
    act(() => emitWindowEvent(DATA_CHANGED, LINK_OF_A));
    expect(mocks.previewReconciliation.mock.calls.length).toBe(previews);

    await renderPage(wrapper);
    expect(shownIds()).toEqual(["d", "c", "b", "a"]);
    expect(statusOf("a")).toBe("Done");
    expect(screen.getByRole("button", { name: /Files \(3\)/ })).toBeInTheDocument();
    await afterGivenReplies();
    expect(mocks.getBankStatements).toHaveBeenCalledTimes(1);
    expect(mocks.getStatementImports).toHaveBeenCalledTimes(1);
    expect(mocks.previewReconciliation.mock.calls.length).toBe(previews + 1);
  });

  it("reads them again after a reconnection, keeping the table's search", async () => {
    await renderPage();
    fireEvent.change(screen.getByRole("textbox", { name: "Search table" }), { target: { value: "line" } });
    mocks.getBankStatements.mockResolvedValue([...ROWS, line("e", "01-25", "b2")]);
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await untilShown(() => expect(shownIds()).toEqual(["e", "c", "b", "a"]));
    expect(mocks.getBankStatements).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("textbox", { name: "Search table" })).toHaveValue("line");
  });

  it("shows nothing of one user's lines to the next after sign-out", async () => {
    const { wrapper } = queryWrapper();
    (await renderPage(wrapper)).unmount();
    act(() => endSession());
    let answer: (rows: unknown) => void = () => undefined;
    mocks.getBankStatements.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    mocks.getStatementImports.mockResolvedValue([]);
    render(<BankReconciliationPage />, { wrapper });
    await untilShown(() => expect(mocks.getBankStatements).toHaveBeenCalledTimes(2));
    await afterGivenReplies();
    expect(shownIds()).toEqual([]);
    expect(screen.queryByRole("button", { name: /Files/ })).toBeNull();
    answer([line("z", "03-03", "b9")]);
    await untilShown(() => expect(shownIds()).toEqual(["z"]));
    expect(screen.getByRole("button", { name: /^Files$/ })).toBeInTheDocument();
  });
});
