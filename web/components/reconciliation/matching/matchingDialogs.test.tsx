import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ReconciliationMatch, StatementRow } from "@/lib/types";

const mocks = vi.hoisted(() => ({
  getBankPayments: vi.fn(),
  getBankReceipts: vi.fn(),
  getBankDailyDeposits: vi.fn(),
  confirmReconciliation: vi.fn(),
  previewReconciliation: vi.fn(),
  getRecoEntry: vi.fn(),
  undoBatch: vi.fn(),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
  toast: { success: vi.fn(), error: vi.fn(), loading: vi.fn() },
  emitWindowEvent: vi.fn(),
}));
vi.mock("@/lib/api", () => ({
  getBankPayments: (year: number) => mocks.getBankPayments(year),
  getBankReceipts: (year: number) => mocks.getBankReceipts(year),
  getBankDailyDeposits: (year: number) => mocks.getBankDailyDeposits(year),
  confirmReconciliation: (matches: unknown) => mocks.confirmReconciliation(matches),
  previewReconciliation: (year: unknown) => mocks.previewReconciliation(year),
  getRecoEntry: (entityType: string, entityId: string) => mocks.getRecoEntry(entityType, entityId),
  undoBatch: (batchId: string) => mocks.undoBatch(batchId),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: mocks.logger,
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/lib/events", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/events")>()),
  emitWindowEvent: (name: string) => mocks.emitWindowEvent(name),
}));

import { DATA_CHANGED } from "@/lib/events";
import { logger } from "@/lib/logger";
import { queryWrapper } from "@/tests/queryWrapper";
import { ManualMatchDialog } from "./ManualMatchDialog";
import { MatchDetailDialog } from "./MatchDetailDialog";
import { ReconciliationPreviewDialog } from "./ReconciliationPreviewDialog";

/** Render options giving the dialogs a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });

const day = (d: string) => `${d}T00:00:00.000Z`;

function line(
  id: string,
  side: "Debit" | "Credit",
  amount: number,
  description: string,
  valueDate = "2025-03-10",
): StatementRow {
  return {
    statement: {
      id,
      date: day(valueDate),
      valueDate: day(valueDate),
      txnType: side,
      description,
      chequeNo: null,
      debit: side === "Debit" ? amount : null,
      credit: side === "Credit" ? amount : null,
      balance: null,
      importBatchId: "b1",
      sourceFile: "mar.xlsx",
    },
    link: null,
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const link = (statementId: string, batchId = "batch-1") => ({
  id: `l-${statementId}`,
  statementId,
  entityType: "BANK_PAYMENT",
  entityId: "p1",
  matchType: "MANUAL",
  amountDiff: 0,
  dateDiffDays: 0,
  bankRef: null,
  batchId,
  createdBy: "Ada",
  createdAt: day("2025-03-11"),
});

const receipt = (id: string, year: number, extra: Record<string, unknown> = {}) => ({
  id,
  year,
  slNo: id,
  party: `Party ${id}`,
  amount: 80,
  depDate: day("2025-03-09"),
  ...extra,
});

const YEARS = [2024, 2025];
const CREDIT = line("s-credit", "Credit", 80, "TT IN SUNRISE");
const DEBIT = line("s-debit", "Debit", 1250, "CHQ PAID 123");

const onMatched = vi.fn();
const onOpenChange = vi.fn();
const confirmButton = () => screen.getByRole("button", { name: "Confirm match" });
const candidateRows = () =>
  [...document.querySelectorAll("tr[data-candidate]")].map((row) => row.getAttribute("data-candidate"));

beforeEach(() => {
  vi.clearAllMocks();
  mocks.getBankPayments.mockResolvedValue([]);
  mocks.getBankReceipts.mockResolvedValue([]);
  mocks.getBankDailyDeposits.mockResolvedValue([]);
  mocks.undoBatch.mockResolvedValue({ success: true, undone: 1 });
});

/** Runs the "Undo" action of the last success toast. */
async function undoFromToast(message: string) {
  const call = mocks.toast.success.mock.calls.findLast(([text]) => text === message);
  expect(call?.[1]?.action?.label).toBe("Undo");
  await act(async () => call![1].action.onClick());
}

describe("the manual match", () => {
  const open = (row: StatementRow, linked: ReadonlySet<string> = new Set()) =>
    render(
      <ManualMatchDialog row={row} years={YEARS} linkedIds={linked} open onOpenChange={onOpenChange} onMatched={onMatched} />,
      withCache(),
    );

  it("asks for every year's receipts and deposits at once and lists receipts, then deposits, each kind's years in order", async () => {
    const replies = {
      "BANK_RECEIPT 2024": deferred<unknown[]>(),
      "BANK_RECEIPT 2025": deferred<unknown[]>(),
      "BANK_DEPOSIT 2024": deferred<unknown[]>(),
      "BANK_DEPOSIT 2025": deferred<unknown[]>(),
    };
    mocks.getBankReceipts.mockImplementation((year: number) => replies[`BANK_RECEIPT ${year}` as keyof typeof replies].promise);
    mocks.getBankDailyDeposits.mockImplementation(
      (year: number) => replies[`BANK_DEPOSIT ${year}` as keyof typeof replies].promise,
    );
    open(CREDIT);
    expect(screen.getByText("Match manually · 10/03/25 · 80.00")).toBeTruthy();
    expect(screen.getByText("TT IN SUNRISE — showing BR + BD only.")).toBeTruthy();
    expect(screen.getByText("Loading entries…")).toBeTruthy();
    // All four reads are out before any reply has come; no payment is asked for.
    expect(mocks.getBankReceipts.mock.calls).toEqual([[2024], [2025]]);
    expect(mocks.getBankDailyDeposits.mock.calls).toEqual([[2024], [2025]]);
    expect(mocks.getBankPayments).not.toHaveBeenCalled();

    await act(async () => {
      replies["BANK_DEPOSIT 2025"].resolve([
        { id: "d25", year: 2025, amount: 80, description: "Takings", date: day("2025-03-10") },
      ]);
      replies["BANK_RECEIPT 2025"].resolve([receipt("r25", 2025)]);
      replies["BANK_DEPOSIT 2024"].resolve([]);
    });
    expect(screen.getByText("Loading entries…")).toBeTruthy();
    await act(async () => replies["BANK_RECEIPT 2024"].resolve([receipt("r24", 2024)]));
    expect(candidateRows()).toEqual(["BANK_RECEIPT:r24", "BANK_RECEIPT:r25", "BANK_DEPOSIT:d25"]);
  });

  it("lists nothing and says why, once, when a read fails", async () => {
    mocks.getBankReceipts.mockImplementation(async (year: number) => [receipt(`r${year}`, year)]);
    mocks.getBankDailyDeposits.mockRejectedValue(new Error("Server busy"));
    open(CREDIT);
    await waitFor(() => expect(screen.getByText("No entries found.")).toBeTruthy());
    expect(mocks.toast.error.mock.calls).toEqual([["Server busy"]]);
    expect(logger.error).toHaveBeenCalledWith("[Query] get_bank_daily_deposits failed:", expect.any(Error));
  });

  it("shows the entries at once on the next opening, with a pushed change, without reading them again", async () => {
    mocks.getBankReceipts.mockImplementation(async (year: number) => [receipt(`r${year}`, year)]);
    const { wrapper } = queryWrapper();
    const dialog = (open: boolean, row = CREDIT) => (
      <ManualMatchDialog
        row={row}
        years={YEARS}
        linkedIds={new Set()}
        open={open}
        onOpenChange={onOpenChange}
        onMatched={onMatched}
      />
    );
    const view = render(dialog(true), { wrapper });
    await waitFor(() => expect(candidateRows()).toEqual(["BANK_RECEIPT:r2024", "BANK_RECEIPT:r2025"]));
    view.rerender(dialog(false));
    act(() => {
      window.dispatchEvent(
        new CustomEvent(DATA_CHANGED, {
          detail: { type: "BankReceipt", action: "create", data: receipt("r-new", 2025, { amount: 80 }) },
        }),
      );
    });
    view.rerender(dialog(true, line("s-other", "Credit", 80, "TT IN OTHER")));
    expect(screen.queryByText("Loading entries…")).toBeNull();
    expect(candidateRows()).toEqual(["BANK_RECEIPT:r2024", "BANK_RECEIPT:r2025", "BANK_RECEIPT:r-new"]);
    expect(mocks.getBankReceipts).toHaveBeenCalledTimes(YEARS.length);
    expect(mocks.getBankDailyDeposits).toHaveBeenCalledTimes(YEARS.length);
  });

  it("lists an entry linked elsewhere only with Show reconciled, and then blocks it", async () => {
    mocks.getBankReceipts.mockImplementation(async (year: number) => (year === 2025 ? [receipt("r1", 2025)] : []));
    open(CREDIT, new Set(["BANK_RECEIPT:r1"]));
    await waitFor(() => expect(screen.getByText("No entries found.")).toBeTruthy());
    fireEvent.click(screen.getByRole("checkbox", { name: "Show reconciled" }));
    const row = await screen.findByText("Party r1");
    expect(within(row.closest("tr")!).getByText("reco'd")).toBeTruthy();
    fireEvent.click(row);
    expect(screen.getByTestId("match-blocked").textContent).toBe("This entry is already reconciled to another statement line.");
    expect(confirmButton()).toHaveProperty("disabled", true);
  });

  it("needs the tick for a warned entry, clears it on another choice, and sends the match once", async () => {
    mocks.getBankReceipts.mockImplementation(async (year: number) =>
      year === 2025 ? [receipt("far", 2025, { amount: 68, depDate: day("2025-03-01") }), receipt("near", 2025)] : [],
    );
    const sent = deferred<unknown>();
    mocks.confirmReconciliation.mockReturnValue(sent.promise);
    open(CREDIT);
    fireEvent.click(await screen.findByText("Party far"));
    expect(screen.getByTestId("match-warnings").textContent).toContain("⚠ Amount differs by +12.00 AED (over ±10 AED).");
    expect(screen.getByTestId("match-warnings").textContent).toContain("⚠ Dates are 9 days apart (over 7 days).");
    expect(confirmButton()).toHaveProperty("disabled", true);
    const tick = () => screen.getByRole("checkbox", { name: "I understand — confirm anyway" });
    fireEvent.click(tick());
    expect(confirmButton()).toHaveProperty("disabled", false);

    // Choosing again (by keyboard) drops the tick.
    fireEvent.keyDown(screen.getByText("Party near").closest("tr")!, { key: "Enter" });
    fireEvent.keyDown(screen.getByText("Party far").closest("tr")!, { key: " " });
    expect(tick().getAttribute("aria-checked")).toBe("false");
    fireEvent.click(tick());

    fireEvent.click(confirmButton());
    fireEvent.click(confirmButton());
    expect(mocks.confirmReconciliation).toHaveBeenCalledTimes(1);
    expect(mocks.confirmReconciliation).toHaveBeenCalledWith([
      { statementId: "s-credit", entityType: "BANK_RECEIPT", entityId: "far", matchType: "MANUAL" },
    ]);
    expect(confirmButton()).toHaveProperty("disabled", true);
    await act(async () => sent.resolve({ confirmed: [link("s-credit")], batchId: "batch-1" }));
    expect(onMatched).toHaveBeenCalledTimes(1);
    expect(onOpenChange).toHaveBeenCalledWith(false);

    await undoFromToast("Manually reconciled");
    expect(mocks.undoBatch).toHaveBeenCalledWith("batch-1");
    expect(mocks.toast.success).toHaveBeenLastCalledWith("Undone (1 lines)");
    expect(mocks.emitWindowEvent).toHaveBeenCalledWith("ACTIVITY_REFRESH");
  });

  it("confirms only a chosen entry the search still shows", async () => {
    mocks.getBankReceipts.mockImplementation(async (year: number) =>
      year === 2025 ? [receipt("near", 2025), receipt("other", 2025)] : [],
    );
    open(CREDIT);
    fireEvent.click(await screen.findByText("Party near"));
    expect(confirmButton()).toHaveProperty("disabled", false);
    const search = screen.getByRole("textbox");
    fireEvent.change(search, { target: { value: "Party other" } });
    await waitFor(() => expect(candidateRows()).toEqual(["BANK_RECEIPT:other"]));
    expect(confirmButton()).toHaveProperty("disabled", true);
    fireEvent.click(confirmButton());
    expect(mocks.confirmReconciliation).not.toHaveBeenCalled();
    // Shown again, it is chosen again.
    fireEvent.change(search, { target: { value: "" } });
    await waitFor(() => expect(candidateRows()).toHaveLength(2));
    expect(confirmButton()).toHaveProperty("disabled", false);
  });

  it("stays open with the server's words when the confirmation fails, and says so when an undo fails", async () => {
    mocks.getBankPayments.mockImplementation(async (year: number) =>
      year === 2024 ? [{ id: "p1", year: 2024, favoredTo: "Gulf", amount: 1250, pvDate: day("2025-03-09") }] : [],
    );
    mocks.confirmReconciliation.mockRejectedValueOnce(new Error("The statement line is already reconciled"));
    open(DEBIT);
    fireEvent.click(await screen.findByText("Gulf"));
    fireEvent.click(confirmButton());
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("The statement line is already reconciled"));
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(confirmButton()).toHaveProperty("disabled", false);

    mocks.confirmReconciliation.mockResolvedValueOnce({ confirmed: [link("s-debit")], batchId: "batch-2" });
    fireEvent.click(confirmButton());
    await waitFor(() => expect(onMatched).toHaveBeenCalled());
    for (const [outcome, shown] of [
      [{ success: false, message: "Nothing to undo in this batch" }, "Nothing to undo in this batch"],
      [{ success: false }, "Undo failed"],
    ] as const) {
      mocks.undoBatch.mockResolvedValueOnce(outcome);
      await undoFromToast("Manually reconciled");
      expect(mocks.toast.error).toHaveBeenLastCalledWith(shown);
    }
  });
});

const AUTO: ReconciliationMatch[] = [
  {
    statementId: "s-debit",
    entityType: "BANK_PAYMENT",
    entityId: "p1",
    matchType: "AUTO_CHEQUE",
    amountDiff: 0,
    dateDiffDays: 1,
    bankRef: "123",
    entryDate: day("2025-03-09"),
    entrySlNo: "7",
    entryParty: "Gulf",
    entryAmount: 1250,
    entryChequeNo: "123",
    reason: "Same cheque number and amount",
  },
  {
    statementId: "s-credit",
    entityType: "BANK_RECEIPT",
    entityId: "r1",
    matchType: "AUTO_TRANSFER",
    amountDiff: 0,
    dateDiffDays: 0,
    bankRef: "INV-7",
    entryRef: "INV-7",
    entryParty: "Sunrise",
    entryAmount: 80,
    reason: "Same amount and reference INV-7, 0 days apart",
  },
];
const SHARED = line("s-shared", "Credit", 500, "TT IN SHARED");
const MANY = line("s-many", "Credit", 300, "TT IN MANY");
const CONFLICTS: ReconciliationMatch[] = [
  {
    statementId: "s-shared",
    entityType: "BANK_RECEIPT",
    entityId: "r9",
    matchType: "CONFLICT",
    amountDiff: 0,
    dateDiffDays: 2,
    entrySlNo: "9",
    entryParty: "Shared Co",
    entryAmount: 500,
    reason: "Several statement lines match this entry",
  },
  {
    statementId: "s-many",
    entityType: "BANK_RECEIPT",
    entityId: "",
    matchType: "CONFLICT",
    reason: "2 entries match: BR 3, BR 4",
  },
];
const PREVIEW = { auto: AUTO, conflicts: CONFLICTS, pending: [{ statementId: "x" }], ignorable: [] };

describe("the automatic-match preview", () => {
  const onConfirmed = vi.fn();
  const openPreview = () =>
    render(
      <ReconciliationPreviewDialog
        open
        onOpenChange={onOpenChange}
        rows={[DEBIT, CREDIT, SHARED, MANY]}
        years={YEARS}
        linkedIds={new Set()}
        onConfirmed={onConfirmed}
      />,
      withCache(),
    );
  const confirm = () => screen.getByRole("button", { name: /^Confirm/ });

  beforeEach(() => {
    mocks.previewReconciliation.mockResolvedValue(PREVIEW);
  });

  it("chooses every automatic match and confirms the chosen ones once, with their own types", async () => {
    openPreview();
    expect(screen.getByText("Matching…")).toBeTruthy();
    await screen.findByText("2 auto");
    expect(mocks.previewReconciliation).toHaveBeenCalledWith(null);
    expect(screen.getByText("2 selected · 0 unselected")).toBeTruthy();
    expect(screen.getByText("10/03/25 · Chq → BP #7 Gulf")).toBeTruthy();
    expect(screen.getByText("10/03/25 · Transfer → BR Sunrise")).toBeTruthy();
    expect(screen.getByTestId("preview-summary").textContent).toMatch(/^1 pending · 0 ignored\. /);
    expect(confirm().textContent).toBe("Confirm (2)");

    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(confirm()).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Select all" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select match 1" }));
    expect(screen.getByText("1 selected · 1 unselected")).toBeTruthy();

    const sent = deferred<unknown>();
    mocks.confirmReconciliation.mockReturnValue(sent.promise);
    fireEvent.click(confirm());
    fireEvent.click(confirm());
    expect(confirm()).toHaveProperty("disabled", true);
    expect(mocks.confirmReconciliation).toHaveBeenCalledTimes(1);
    expect(mocks.confirmReconciliation).toHaveBeenCalledWith([
      { statementId: "s-credit", entityType: "BANK_RECEIPT", entityId: "r1", matchType: "AUTO_TRANSFER" },
    ]);
    await act(async () => sent.resolve({ confirmed: [link("s-credit", "batch-9")], batchId: "batch-9" }));
    expect(onConfirmed).toHaveBeenCalledTimes(1);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    await undoFromToast("Reconciled 1 lines");
    expect(mocks.undoBatch).toHaveBeenCalledWith("batch-9");
  });

  it("confirms a conflict's candidate by hand, then reads the preview again and chooses all anew", async () => {
    openPreview();
    await screen.findByText("2 conflicts");
    fireEvent.click(screen.getByRole("checkbox", { name: "Select match 2" }));
    const shared = document.querySelector('[data-conflict="s-shared"]') as HTMLElement;
    expect(within(shared).getByText("Candidate: BR #9 Shared Co · Δ exact · 2d apart")).toBeTruthy();
    mocks.confirmReconciliation.mockResolvedValue({ confirmed: [link("s-shared")], batchId: "batch-3" });
    const reread = deferred<unknown>();
    mocks.previewReconciliation.mockReturnValueOnce(reread.promise);
    fireEvent.click(within(shared).getByRole("button", { name: "Use this candidate" }));
    await waitFor(() => expect(mocks.previewReconciliation).toHaveBeenCalledTimes(2));
    // While the preview is read again nothing shown can be confirmed.
    expect(screen.getByText("Matching…")).toBeTruthy();
    expect(confirm()).toHaveProperty("disabled", true);
    fireEvent.click(confirm());
    await act(async () => reread.resolve(PREVIEW));
    expect(mocks.confirmReconciliation).toHaveBeenCalledTimes(1);
    expect(mocks.confirmReconciliation).toHaveBeenCalledWith([
      { statementId: "s-shared", entityType: "BANK_RECEIPT", entityId: "r9", matchType: "MANUAL" },
    ]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Conflict resolved manually", expect.anything());
    expect(onConfirmed).toHaveBeenCalledTimes(1);
    expect(await screen.findByText("2 selected · 0 unselected")).toBeTruthy();
  });

  it("offers only the manual match for a conflict without a candidate, and opens its details without reading an entry", async () => {
    openPreview();
    await screen.findByText("2 conflicts");
    const many = document.querySelector('[data-conflict="s-many"]') as HTMLElement;
    expect(within(many).getByText("No single candidate — pick the right entry manually.")).toBeTruthy();
    expect(
      within(many)
        .getAllByRole("button")
        .map((button) => button.textContent),
    ).toEqual(["10/03/25 · TT IN MANY2 entries match: BR 3, BR 4", "Choose different…", "Details"]);
    fireEvent.click(within(many).getByRole("button", { name: "Details" }));
    const detail = await screen.findByText("Conflict · verify before confirming");
    const dialog = detail.closest('[role="dialog"]') as HTMLElement;
    expect(within(dialog).getByText("Preview — nothing written yet")).toBeTruthy();
    expect(mocks.getRecoEntry).not.toHaveBeenCalled();
    expect(mocks.logger.error).not.toHaveBeenCalled();

    fireEvent.click(within(dialog).getByRole("button", { name: "Choose different…" }));
    expect(await screen.findByText("Match manually · 10/03/25 · 300.00")).toBeTruthy();
    expect(mocks.getBankReceipts).toHaveBeenCalledTimes(YEARS.length);
  });

  it("reads the preview again after a pushed change, keeping the matches left out, and confirms nothing meanwhile", async () => {
    openPreview();
    await screen.findByText("2 auto");
    fireEvent.click(screen.getByRole("checkbox", { name: "Select match 1" }));
    expect(screen.getByText("1 selected · 1 unselected")).toBeTruthy();
    const reread = deferred<unknown>();
    mocks.previewReconciliation.mockReturnValueOnce(reread.promise);
    act(() => {
      window.dispatchEvent(new CustomEvent(DATA_CHANGED, { detail: { type: "BankStatement", action: "import", data: [] } }));
    });
    await waitFor(() => expect(mocks.previewReconciliation).toHaveBeenCalledTimes(2));
    expect(confirm()).toHaveProperty("disabled", true);
    const third = { ...AUTO[1], statementId: "s-third", entityId: "r3" };
    await act(async () => reread.resolve({ ...PREVIEW, auto: [...AUTO, third] }));
    expect(await screen.findByText("3 auto")).toBeTruthy();
    expect(screen.getByText("2 selected · 1 unselected")).toBeTruthy();
    expect(confirm()).toHaveProperty("disabled", false);
  });

  it("shows the earlier proposals at no later opening before they are read again", async () => {
    const { wrapper } = queryWrapper();
    const dialog = (open: boolean) => (
      <ReconciliationPreviewDialog
        open={open}
        onOpenChange={onOpenChange}
        rows={[DEBIT, CREDIT, SHARED, MANY]}
        years={YEARS}
        linkedIds={new Set()}
        onConfirmed={onConfirmed}
      />
    );
    const view = render(dialog(true), { wrapper });
    await screen.findByText("2 auto");
    view.rerender(dialog(false));
    const reread = deferred<unknown>();
    mocks.previewReconciliation.mockReturnValueOnce(reread.promise);
    view.rerender(dialog(true));
    expect(screen.getByText("Matching…")).toBeTruthy();
    expect(screen.queryByText("2 auto")).toBeNull();
    await act(async () => reread.resolve({ ...PREVIEW, auto: [AUTO[0]] }));
    expect(await screen.findByText("1 auto")).toBeTruthy();
    expect(mocks.previewReconciliation).toHaveBeenCalledTimes(2);
  });

  it("says why when the preview cannot be read", async () => {
    mocks.previewReconciliation.mockRejectedValue(new Error("Server busy"));
    openPreview();
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Server busy"));
    expect(confirm()).toHaveProperty("disabled", true);
  });
});

describe("the match detail", () => {
  const done: StatementRow = {
    ...DEBIT,
    link: { ...link("s-debit"), amountDiff: -2.5, dateDiffDays: 3, bankRef: "000123", entityType: "BANK_PAYMENT" },
  } as StatementRow;
  const logged = vi.spyOn(logger, "error").mockImplementation(() => undefined);

  it.each([
    ["reads the linked entry and shows what the link recorded", true],
    ["logs a failed read and shows the line alone", false],
  ])("%s", async (_name, found) => {
    if (found) mocks.getRecoEntry.mockResolvedValue({ id: "p1", pvNo: "PV-1", favoredTo: "Gulf", amount: 1252.5 });
    else mocks.getRecoEntry.mockRejectedValue(new Error("Bank payment not found"));
    render(<MatchDetailDialog row={done} open onOpenChange={onOpenChange} />, withCache());
    expect(screen.getByText("Loading entry…")).toBeTruthy();
    expect(mocks.getRecoEntry).toHaveBeenCalledWith("BANK_PAYMENT", "p1");
    await waitFor(() => expect(screen.queryByText("Loading entry…")).toBeNull());
    const meta = (label: string) => document.querySelector(`[data-entry-meta="${label}"]`)?.textContent;
    expect([meta("Match"), meta("Amount Δ"), meta("Date Δ"), meta("Bank ref")]).toEqual([
      "MatchManual",
      "Amount Δ−2.50 AED",
      "Date Δ3 days",
      "Bank ref000123",
    ]);
    expect(screen.getByText("Matched Payment")).toBeTruthy();
    expect(screen.getByRole("dialog", { description: "CHQ PAID 123" })).toBeTruthy();
    if (found) expect(screen.getByText("Payment entry")).toBeTruthy();
    else {
      expect(logged).toHaveBeenCalledWith("[Query] get_reco_entry failed:", expect.any(Error));
      expect(screen.getByText("No record data available.")).toBeTruthy();
    }
  });

  it("shows the entry read before at once on the next opening while reading it again, and reads it again when payments change", async () => {
    mocks.getRecoEntry.mockResolvedValue({ id: "p1", pvNo: "PV-1", favoredTo: "Gulf", amount: 1252.5 });
    const { wrapper } = queryWrapper();
    const view = render(<MatchDetailDialog row={done} open onOpenChange={onOpenChange} />, { wrapper });
    await screen.findByText("Payment entry");
    view.rerender(<MatchDetailDialog row={done} open={false} onOpenChange={onOpenChange} />);
    await waitFor(() => expect(screen.queryByText("Payment entry")).toBeNull());

    mocks.getRecoEntry.mockReturnValueOnce(new Promise(() => undefined));
    view.rerender(<MatchDetailDialog row={done} open onOpenChange={onOpenChange} />);
    expect(screen.getByText("Payment entry")).toBeTruthy();
    expect(screen.queryByText("Loading entry…")).toBeNull();
    expect(mocks.getRecoEntry).toHaveBeenCalledTimes(2);

    mocks.getRecoEntry.mockResolvedValue({ id: "p1", pvNo: "PV-1", favoredTo: "Gulf", amount: 1252.5 });
    // A push from the server (this file stands in for the page's own notices).
    act(() => {
      window.dispatchEvent(new CustomEvent(DATA_CHANGED, { detail: { type: "BankPayment", action: "update", id: "p1" } }));
    });
    await waitFor(() => expect(mocks.getRecoEntry).toHaveBeenCalledTimes(3));
  });
});
