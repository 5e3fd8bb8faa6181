import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AutoAddCandidate, AutoAddPreview } from "@/lib/types";

const mocks = vi.hoisted(() => ({
  previewAutoAdd: vi.fn(),
  confirmAutoAdd: vi.fn(),
  getRecoEntry: vi.fn(),
  toast: { success: vi.fn(), error: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  previewAutoAdd: (entityType: string, year: number) => mocks.previewAutoAdd(entityType, year),
  confirmAutoAdd: (selection: unknown) => mocks.confirmAutoAdd(selection),
  getRecoEntry: (entityType: string, entityId: string) => mocks.getRecoEntry(entityType, entityId),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() } }));

import { queryWrapper } from "@/tests/queryWrapper";
import { AutoAddDialog, type AutoAddDialogProps } from "./AutoAddDialog";

function candidate(statementId: string, extra: Partial<AutoAddCandidate> = {}): AutoAddCandidate {
  return {
    statementId,
    bucket: "BP_TT",
    amount: 100,
    valueDate: "2025-03-02T00:00:00.000Z",
    description: `TT OUT ${statementId}`,
    chequeNo: null,
    bank: null,
    paymentType: "TT",
    favouredTo: `Party ${statementId}`,
    ref: null,
    bankRef: null,
    matchHint: null,
    reason: "Transfer — no entry has this date and amount",
    addable: true,
    ...extra,
  };
}

const PREVIEW: AutoAddPreview = {
  add: [
    candidate("a", { amount: 120.5, bucket: "BP_CHEQUE", chequeNo: "601" }),
    candidate("b", { matchHint: "BP #2 may be this" }),
  ],
  ignored: [
    candidate("x", { bucket: "IGNORE_CHARGE", addable: false, description: "SERVICE CHARGES" }),
    candidate("y", { reason: "Ignored in an earlier auto add", amount: 5 }),
  ],
  skipped: [
    {
      statementId: "s",
      valueDate: "2025-03-04T00:00:00.000Z",
      chequeNo: "77",
      description: "CHQ DEP 77",
      favouredTo: "Gulf",
      amount: 900,
      linkEntityType: "BANK_RECEIPT",
      linkEntityId: "r1",
      linkMatchType: "AUTO_CHEQUE",
      linkEntrySlNo: "14",
    },
  ],
};

const onOpenChange = vi.fn();
const onAdded = vi.fn();

/** Render options giving the dialog a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const props = (extra: Partial<AutoAddDialogProps> = {}): AutoAddDialogProps => ({
  open: true,
  onOpenChange,
  entityType: "BANK_PAYMENT",
  year: 2025,
  onAdded,
  ...extra,
});

const addButton = () => screen.getByRole("button", { name: /^Add selected \(/ });
const footer = () => screen.getByTestId("auto-add-footer").textContent;
const figure = (title: string) => screen.getByTestId(`figure-${title}`).textContent;
const rowOf = (table: string, id: string) =>
  within(screen.getByTestId(table).querySelector(`[data-statement-id="${id}"]`) as HTMLElement);

async function openLoaded(extra: Partial<AutoAddDialogProps> = {}) {
  const view = render(<AutoAddDialog {...props(extra)} />, withCache());
  await screen.findByTestId("auto-add-add-table");
  return view;
}

beforeEach(() => {
  vi.clearAllMocks();
  mocks.previewAutoAdd.mockResolvedValue(PREVIEW);
});

describe("auto add", () => {
  it("loads the side's lines, selects every proposed one and shows the figures, tabs and rows", async () => {
    render(<AutoAddDialog {...props()} />, withCache());
    expect(screen.getByText("Loading statement lines…")).toBeTruthy();
    expect(addButton()).toHaveProperty("disabled", true);
    await screen.findByTestId("auto-add-add-table");
    expect(mocks.previewAutoAdd).toHaveBeenCalledWith("BANK_PAYMENT", 2025);
    expect(screen.getByText("Auto add · Bank Payments")).toBeTruthy();
    expect(figure("Ready to add")).toBe("Ready to add2AED 220.50 available");
    expect(figure("Selected")).toBe("Selected2AED 220.50");
    expect(figure("Ignored")).toBe("Ignored2Kept out of this batch");
    expect(figure("Already matched")).toBe("Already matched1Matched in Bank Reconciliation");
    expect(screen.getByRole("tab", { name: "Add (2)" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Ignored (2)" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Already matched (1)" })).toBeTruthy();
    expect(footer()).toBe("2 of 2 lines selected · AED 220.50");
    expect(addButton().textContent).toBe("Add selected (2)");
    expect(screen.queryByRole("columnheader", { name: "Bank" })).toBeNull();
    const a = rowOf("auto-add-add-table", "a");
    expect(a.getByText("Cheque")).toBeTruthy();
    expect(a.getByText("02/03/25")).toBeTruthy();
    expect(a.getByText("601")).toBeTruthy();
    expect(a.getByText("120.50")).toBeTruthy();
    expect(a.getByText("Transfer — no entry has this date and amount")).toBeTruthy();
    expect(rowOf("auto-add-add-table", "b").getByTitle("BP #2 may be this")).toBeTruthy();
  });

  it("shows the bank column and the receipts title for receipts", async () => {
    await openLoaded({ entityType: "BANK_RECEIPT" });
    expect(screen.getByText("Auto add · Bank Receipts")).toBeTruthy();
    expect(screen.getByRole("columnheader", { name: "Bank" })).toBeTruthy();
  });

  it("moves lines between the views, keeps edits and sends the moves with the selected lines", async () => {
    mocks.confirmAutoAdd.mockResolvedValue({ added: [{ id: "n1" }, { id: "n2" }], matched: 2 });
    await openLoaded();
    fireEvent.change(rowOf("auto-add-add-table", "a").getByPlaceholderText("Reference"), { target: { value: "INV-9" } });
    fireEvent.change(rowOf("auto-add-add-table", "b").getByPlaceholderText("Optional"), { target: { value: "  " } });
    fireEvent.click(rowOf("auto-add-add-table", "b").getByRole("button", { name: "Ignore" }));
    expect(footer()).toBe("1 of 1 lines selected · AED 120.50");

    fireEvent.mouseDown(screen.getByRole("tab", { name: "Ignored (3)" }), { button: 0 });
    expect(rowOf("auto-add-ignored-table", "x").getByText("Not addable")).toBeTruthy();
    expect(rowOf("auto-add-ignored-table", "x").getByPlaceholderText("Optional")).toHaveProperty("disabled", true);
    expect(rowOf("auto-add-ignored-table", "y").getByPlaceholderText("Optional")).toHaveProperty("disabled", false);
    fireEvent.click(rowOf("auto-add-ignored-table", "y").getByRole("button", { name: "Add" }));
    expect(screen.getByRole("tab", { name: "Add (2)" })).toBeTruthy();
    expect(footer()).toBe("2 of 2 lines selected · AED 125.50");

    fireEvent.click(addButton());
    fireEvent.click(addButton());
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(mocks.confirmAutoAdd).toHaveBeenCalledTimes(1);
    expect(mocks.confirmAutoAdd).toHaveBeenCalledWith({
      adds: [
        { statementId: "a", bucket: "BP_CHEQUE", favouredTo: "Party a", ref: "INV-9", bankRef: null },
        { statementId: "y", bucket: "BP_TT", favouredTo: "Party y", ref: null, bankRef: null },
      ],
      ignoredStatementIds: ["b"],
      unignoredStatementIds: ["y"],
    });
    expect(mocks.toast.success).toHaveBeenCalledWith("Added 2 entries · 2 already existed");
    expect(onAdded).toHaveBeenCalledTimes(1);
  });

  it("keeps the dialog open on a failed add and allows another", async () => {
    const first = deferred<unknown>();
    mocks.confirmAutoAdd.mockReturnValueOnce(first.promise).mockResolvedValueOnce({ added: [{}], matched: 0 });
    await openLoaded();
    fireEvent.click(addButton());
    expect(addButton()).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveProperty("disabled", true);
    await act(async () => first.reject(new Error("Line is gone")));
    expect(mocks.toast.error).toHaveBeenCalledWith("Could not add entries", { description: "Line is gone" });
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(addButton()).toHaveProperty("disabled", false);
    fireEvent.click(addButton());
    await waitFor(() => expect(mocks.toast.success).toHaveBeenCalledWith("Added 1 entry"));
  });

  it("filters the view, and select all reads Clear and deselects only the shown lines", async () => {
    await openLoaded();
    const filter = screen.getByPlaceholderText("Filter by description, cheque, party or reference…");
    fireEvent.change(filter, { target: { value: " CHEQUE " } });
    expect(screen.getByTestId("auto-add-add-table").querySelectorAll("[data-statement-id]")).toHaveLength(1);
    expect(screen.getByRole("tab", { name: "Add (2)" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(footer()).toBe("1 of 2 lines selected · AED 100.00");
    fireEvent.click(screen.getByRole("button", { name: "Select all" }));
    expect(footer()).toBe("2 of 2 lines selected · AED 220.50");
    fireEvent.change(filter, { target: { value: "nothing like it" } });
    expect(screen.getByText("No qualifying lines here.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Select all" })).toHaveProperty("disabled", true);
  });

  it("cannot add with nothing selected, even after moves", async () => {
    await openLoaded();
    fireEvent.click(rowOf("auto-add-add-table", "a").getByRole("button", { name: "Ignore" }));
    fireEvent.click(rowOf("auto-add-add-table", "b").getByRole("checkbox"));
    expect(addButton().textContent).toBe("Add selected (0)");
    expect(addButton()).toHaveProperty("disabled", true);
  });

  it("closes with a toast when the preview fails, and drops a reply that comes after closing", async () => {
    mocks.previewAutoAdd.mockRejectedValueOnce(new Error("No statements"));
    render(<AutoAddDialog {...props()} />, withCache());
    await waitFor(() =>
      expect(mocks.toast.error).toHaveBeenCalledWith("Could not load auto add preview", { description: "No statements" }),
    );
    expect(onOpenChange).toHaveBeenCalledWith(false);

    const late = deferred<AutoAddPreview>();
    mocks.previewAutoAdd.mockReturnValueOnce(late.promise);
    const view = render(<AutoAddDialog {...props({ year: 2024 })} />, withCache());
    view.rerender(<AutoAddDialog {...props({ year: 2024, open: false })} />);
    view.rerender(<AutoAddDialog {...props({ year: 2024 })} />);
    await screen.findAllByTestId("auto-add-add-table");
    await act(async () => late.resolve({ add: [candidate("late")], ignored: [], skipped: [] }));
    expect(document.querySelector('[data-statement-id="late"]')).toBeNull();
  });

  it("opens a matched line's entry with its statement part, and closes it when the entry cannot be read", async () => {
    mocks.getRecoEntry.mockResolvedValueOnce({ id: "r1", slNo: "14", party: "Gulf", amount: 900 });
    await openLoaded();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Already matched (1)" }), { button: 0 });
    const row = rowOf("auto-add-matched-table", "s");
    expect(row.getByText("Matched in reconciliation")).toBeTruthy();
    fireEvent.click(row.getByTitle("Open matched entry preview"));
    expect(mocks.getRecoEntry).toHaveBeenCalledWith("BANK_RECEIPT", "r1");
    const preview = await screen.findByText("Matched in bank reconciliation");
    const dialog = within(preview.closest("[role=dialog]") as HTMLElement);
    expect(dialog.getByText("Auto · cheque")).toBeTruthy();
    const field = (key: string) => preview.closest("[role=dialog]")?.querySelector(`[data-entry-field="${key}"]`)?.textContent;
    expect(field("txnType")).toBe("SideCredit");
    expect(field("credit")).toMatch(/^Credit.*900\.00$/);
    await waitFor(() => expect(dialog.getByText("Gulf")).toBeTruthy());

    fireEvent.keyDown(preview, { key: "Escape" });
    mocks.getRecoEntry.mockRejectedValueOnce(new Error("Entry deleted"));
    fireEvent.click(rowOf("auto-add-matched-table", "s").getByTitle("Open matched entry preview"));
    await waitFor(() =>
      expect(mocks.toast.error).toHaveBeenCalledWith("Could not load matched entry", { description: "Entry deleted" }),
    );
    await waitFor(() => expect(screen.queryByText("Matched in bank reconciliation")).toBeNull());
  });

  it("asks before typed parties and references are dropped by Escape, and closes at once without them", async () => {
    const view = await openLoaded();
    const table = screen.getByTestId("auto-add-add-table");
    fireEvent.keyDown(table, { key: "Escape" });
    expect(onOpenChange).toHaveBeenCalledWith(false);
    onOpenChange.mockClear();
    view.unmount();

    await openLoaded();
    fireEvent.change(rowOf("auto-add-add-table", "a").getByPlaceholderText("Reference"), { target: { value: "INV-1" } });
    fireEvent.keyDown(screen.getByTestId("auto-add-add-table"), { key: "Escape" });
    expect(onOpenChange).not.toHaveBeenCalled();
    fireEvent.click(await screen.findByRole("button", { name: "Keep editing" }));
    await waitFor(() => expect(screen.queryByText("Discard changes?")).toBeNull());
    expect(rowOf("auto-add-add-table", "a").getByPlaceholderText("Reference")).toHaveProperty("value", "INV-1");
    fireEvent.keyDown(screen.getByTestId("auto-add-add-table"), { key: "Escape" });
    fireEvent.click(await screen.findByRole("button", { name: "Discard" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("draws only the rows near the view of a year of lines", async () => {
    const many = Array.from({ length: 5000 }, (_, i) => candidate(`l${i}`));
    mocks.previewAutoAdd.mockResolvedValue({ add: many, ignored: [], skipped: [] });
    await openLoaded();
    const drawn = screen.getByTestId("auto-add-add-table").querySelectorAll("[data-statement-id]").length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(100);
    expect(footer()).toBe("5000 of 5000 lines selected · AED 500,000.00");
  });
});
