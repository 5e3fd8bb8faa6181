import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { TallyMatchItem, TallyMatchPreview, TallyMatchResult } from "@/lib/types";

const mocks = vi.hoisted(() => ({
  previewTallyMatch: vi.fn(),
  confirmTallyMatch: vi.fn(),
  toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() },
  posting: { current: { enabled: true } as { enabled: boolean } | null },
}));
vi.mock("@/lib/api", () => ({
  previewTallyMatch: (year: number) => mocks.previewTallyMatch(year),
  confirmTallyMatch: (request: unknown) => mocks.confirmTallyMatch(request),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() } }));
vi.mock("@/components/records/tally/tallyPostContext", () => ({ useTallyPost: () => mocks.posting.current }));

import { WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { queryWrapper } from "@/tests/queryWrapper";
import { CheckWithTallyButton } from "./CheckWithTallyButton";
import { TallyMatchDialog } from "./TallyMatchDialog";

function match(id: string, paymentType: string, amount: number): TallyMatchItem {
  return {
    receipt: {
      id,
      slNo: id.replace("r", ""),
      realizationDate: "2025-04-03T00:00:00.000Z",
      chequeNo: "000123",
      amount,
      updatedAt: "2025-04-01T08:00:00.000Z",
      receipt: { id, year: 2025, paymentType, favouredTo: "Sunrise Hypermarket" },
    },
    tier: "CHEQUE",
    evidence: { narrationChequeNo: "123", billNos: "INV-77", narrationSnippet: "Being CHQ NO. 123" },
    voucher: { voucherType: "Receipt", voucherNumber: `R-${id}`, voucherDate: "20250230", tallyMasterId: `M-${id}`, amount },
    changes: [
      { field: "party", before: "", after: "Sunrise Hypermarket", changed: true },
      { field: "chequeNo", before: "000123", after: "000123", changed: false },
    ],
    proposedFields: { party: "Sunrise Hypermarket", bankEntry: "Yes" },
    warnings: ["The voucher has no bankers date in Tally yet"],
  };
}

const PREVIEW: TallyMatchPreview = {
  matched: [match("r1", "CHEQUE", 100), match("r2", "TT", 50.5), match("r3", "cheque", 10)],
  notFound: [{ receipt: { id: "r9", slNo: "9" }, reason: "No Tally voucher", warnings: [] }],
  skipped: [],
  warnings: ["2 Tally receipt vouchers matched no receipt"],
};

const onApplied = vi.fn();
const onOpenChange = vi.fn();

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Render options giving the dialog a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });
const openDialog = () =>
  render(<TallyMatchDialog open onOpenChange={onOpenChange} year={2025} onApplied={onApplied} />, withCache());

const confirmButton = () => screen.getByRole("button", { name: /^Confirm \(/ });
const footer = () => screen.getByTestId("match-footer").textContent;

beforeEach(() => {
  vi.clearAllMocks();
  mocks.posting.current = { enabled: true };
  mocks.previewTallyMatch.mockResolvedValue(PREVIEW);
});

describe("the receipt check dialog", () => {
  it("reads the year's proposal, chooses every match and shows tiles, warnings, cells and totals", async () => {
    openDialog();
    expect(screen.getByText(/Exporting and matching 2025 Tally vouchers…/)).toBeTruthy();
    expect(confirmButton()).toHaveProperty("disabled", true);
    await screen.findByTestId("matched-table");
    expect(mocks.previewTallyMatch).toHaveBeenCalledWith(2025);
    expect(screen.getByText("Check with Tally · Bank Receipts 2025")).toBeTruthy();
    expect(footer()).toBe("3 of 3 matched receipts selected · AED 160.50");
    expect(confirmButton().textContent).toBe("Confirm (3)");
    expect(screen.getByRole("status").textContent).toBe("2 Tally receipt vouchers matched no receipt");
    const row = within(screen.getByTestId("matched-table").querySelector('[data-receipt-id="r1"]') as HTMLElement);
    expect(row.getByText("Receipt #1")).toBeTruthy();
    expect(row.getByText("Cheque")).toBeTruthy();
    expect(row.getByText("1 field unchanged")).toBeTruthy();
    // A 30 February voucher date shows as a dash.
    expect(row.getAllByText("—").length).toBeGreaterThan(0);
    expect(row.getByLabelText("1 warning")).toBeTruthy();
  });

  it("chooses by row and by Select all / Clear, and confirms the chosen rows in the preview's order", async () => {
    mocks.confirmTallyMatch.mockResolvedValue({ results: [{ status: "APPLIED" }, { status: "APPLIED" }], updatedRows: [] });
    openDialog();
    await screen.findByTestId("matched-table");
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(footer()).toBe("0 of 3 matched receipts selected · AED 0.00");
    expect(confirmButton()).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("checkbox", { name: "Select all matched receipts" }));
    expect(footer()).toBe("3 of 3 matched receipts selected · AED 160.50");
    fireEvent.click(screen.getByRole("checkbox", { name: "Select receipt 2" }));
    expect(footer()).toBe("2 of 3 matched receipts selected · AED 110.00");
    expect(screen.getByRole("button", { name: "Select all" })).toBeTruthy();
    fireEvent.click(confirmButton());
    await waitFor(() => expect(onApplied).toHaveBeenCalledWith([]));
    const sent = mocks.confirmTallyMatch.mock.calls[0][0] as {
      year: number;
      rows: { entityId: string; proposedFields: unknown }[];
    };
    expect(sent.year).toBe(2025);
    expect(sent.rows.map((row) => [row.entityId, row.proposedFields])).toEqual([
      ["r1", { party: "Sunrise Hypermarket", bankEntry: "Yes" }],
      ["r3", { party: "Sunrise Hypermarket", bankEntry: "Yes" }],
    ]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Applied 2 · skipped 0 · failed 0", undefined);
  });

  it("sends the confirm once, keeps the dialog open against Escape while it runs, then hands the rows over and closes", async () => {
    const reply = deferred<TallyMatchResult>();
    mocks.confirmTallyMatch.mockReturnValue(reply.promise);
    openDialog();
    await screen.findByTestId("matched-table");
    fireEvent.click(confirmButton());
    fireEvent.click(confirmButton());
    expect(mocks.confirmTallyMatch).toHaveBeenCalledTimes(1);
    expect(confirmButton()).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveProperty("disabled", true);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onOpenChange).not.toHaveBeenCalled();
    const rows = [{ id: "r1", year: 2025, bankEntry: "Yes" }];
    await act(async () =>
      reply.resolve({
        results: [{ status: "APPLIED" }, { status: "SKIPPED", reason: "Receipt #2 changed" }],
        updatedRows: rows,
      }),
    );
    expect(mocks.toast.warning).toHaveBeenCalledWith("Applied 1 · skipped 1 · failed 0", { description: "Receipt #2 changed" });
    expect(onApplied).toHaveBeenCalledWith(rows);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("keeps the dialog open with the same choice when the confirm fails", async () => {
    mocks.confirmTallyMatch.mockRejectedValue(new Error("Tally is not reachable"));
    openDialog();
    await screen.findByTestId("matched-table");
    fireEvent.click(screen.getByRole("checkbox", { name: "Select receipt 3" }));
    fireEvent.click(confirmButton());
    await waitFor(() =>
      expect(mocks.toast.error).toHaveBeenCalledWith("Could not apply Tally matches", {
        description: "Tally is not reachable",
      }),
    );
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(onApplied).not.toHaveBeenCalled();
    expect(confirmButton().textContent).toBe("Confirm (2)");
    expect(confirmButton()).toHaveProperty("disabled", false);
  });

  it("closes with an error toast when the proposal cannot be read", async () => {
    mocks.previewTallyMatch.mockRejectedValue(new Error("Posting to Tally is off in the settings"));
    openDialog();
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(mocks.toast.error).toHaveBeenCalledWith("Could not check receipts with Tally", {
      description: "Posting to Tally is off in the settings",
    });
  });

  it("without matches says so, offers no filter, sort or Select all, and cannot confirm", async () => {
    mocks.previewTallyMatch.mockResolvedValue({ matched: [], notFound: [], skipped: [], warnings: [] });
    openDialog();
    await screen.findByText("No unchecked receipts matched a Tally voucher.");
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(screen.queryByRole("button", { name: "Select all" })).toBeNull();
    expect(confirmButton().textContent).toBe("Confirm (0)");
    expect(confirmButton()).toHaveProperty("disabled", true);
    fireEvent.mouseDown(screen.getByRole("tab", { name: /Not found/ }), { button: 0 });
    expect(await screen.findByText("Every receipt found a Tally voucher.")).toBeTruthy();
  });

  it("drops a proposal that arrives after the dialog closed", async () => {
    const reply = deferred<TallyMatchPreview>();
    mocks.previewTallyMatch.mockReturnValue(reply.promise);
    const view = openDialog();
    view.rerender(<TallyMatchDialog open={false} onOpenChange={onOpenChange} year={2025} onApplied={onApplied} />);
    await act(async () => reply.resolve(PREVIEW));
    view.rerender(<TallyMatchDialog open onOpenChange={onOpenChange} year={2025} onApplied={onApplied} />);
    expect(screen.getByText(/Exporting and matching/)).toBeTruthy();
    expect(mocks.previewTallyMatch).toHaveBeenCalledTimes(2);
  });
});

describe("the proposal read again while open", () => {
  it("keeps the receipts left out and chooses the new matches", async () => {
    openDialog();
    await screen.findByTestId("matched-table");
    fireEvent.click(screen.getByRole("checkbox", { name: "Select receipt 2" }));
    expect(footer()).toBe("2 of 3 matched receipts selected · AED 110.00");
    mocks.previewTallyMatch.mockResolvedValue({ ...PREVIEW, matched: [...(PREVIEW.matched ?? []), match("r4", "TT", 5)] });
    act(() => emitWindowEvent(WS_RECONNECTED, { userResumed: true }));
    await waitFor(() => expect(footer()).toBe("3 of 4 matched receipts selected · AED 115.00"));
    expect(mocks.previewTallyMatch).toHaveBeenCalledTimes(2);
  });
});

describe("a year of thousands of matches", () => {
  it("draws only the rows near the view, keeps the whole count and confirms every chosen one", async () => {
    const many = Array.from({ length: 3000 }, (_, index) => match(`r${index + 1}`, "CHEQUE", index + 1));
    mocks.previewTallyMatch.mockResolvedValue({ ...PREVIEW, matched: many });
    mocks.confirmTallyMatch.mockResolvedValue({ results: [], updatedRows: [] });
    openDialog();
    const table = await screen.findByTestId("matched-table");
    const drawn = table.querySelectorAll("tbody tr[data-receipt-id]");
    expect(drawn.length).toBeGreaterThan(5);
    expect(drawn.length).toBeLessThan(60);
    const spacer = table.querySelector<HTMLElement>("tbody tr[aria-hidden]");
    expect(Number.parseFloat(spacer!.style.height)).toBeGreaterThan(0);
    expect(footer()).toContain("3000 of 3000");

    fireEvent.click(confirmButton());
    await waitFor(() => expect(mocks.confirmTallyMatch).toHaveBeenCalledTimes(1));
    expect(mocks.confirmTallyMatch.mock.calls[0][0].rows).toHaveLength(3000);
  });
});

describe("the Check with Tally button", () => {
  it.each([
    ["posting off", false, "ADMIN", null],
    ["a user", true, "USER", true],
    ["an administrator", true, "ADMIN", false],
  ])("with %s is %s", (_case, enabled, role, disabled) => {
    mocks.posting.current = { enabled };
    render(<CheckWithTallyButton year={2025} role={role} onApplied={onApplied} />, withCache());
    const button = screen.queryByRole("button", { name: "Check with Tally" });
    expect(button === null ? null : (button as HTMLButtonElement).disabled).toBe(disabled);
  });

  it("tells a user who is not an administrator why it is disabled", async () => {
    render(<CheckWithTallyButton year={2025} role="USER" onApplied={onApplied} />, withCache());
    fireEvent.focus(screen.getByRole("button", { name: "Check with Tally" }).parentElement as HTMLElement);
    expect((await screen.findByRole("tooltip")).textContent).toBe("Admins only");
  });

  it("opens the check for the page's year and takes the focus back when it closes", async () => {
    render(<CheckWithTallyButton year={2024} role="ADMIN" onApplied={onApplied} />, withCache());
    fireEvent.click(screen.getByRole("button", { name: "Check with Tally" }));
    await screen.findByText("Check with Tally · Bank Receipts 2024");
    expect(mocks.previewTallyMatch).toHaveBeenCalledWith(2024);
    await screen.findByTestId("matched-table");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "Check with Tally" })));
  });
});
