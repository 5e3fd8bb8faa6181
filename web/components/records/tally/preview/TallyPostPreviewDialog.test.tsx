import "@/tests/domStubs";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const copyToClipboard = vi.hoisted(() => vi.fn());
vi.mock("@/lib/clipboard", () => ({ copyToClipboard: (text: string) => copyToClipboard(text) }));

import type { TallyPostPreview, TallyPostRecord } from "@/lib/types/tally";
import { COPIED_MS } from "./PreviewHistory";
import { TallyPostPreviewDialog, type TallyPostPreviewDialogProps } from "./TallyPostPreviewDialog";
import { CHARGE_AMOUNT_ERROR, OPEN_EDIT_ERROR, VOUCHER_DATE_ERROR } from "./voucherPreview";

const BANK_ENTRY: TallyPostPreview = {
  flagKind: "BANK_ENTRY",
  voucherType: "Payment",
  voucherNumber: "PV-7",
  date: "05/03/24",
  reference: "REF-1",
  narration: "Paid by cheque",
  lines: [
    { ledger: "Gulf Logistics FZE", amount: 1000, side: "Debit", editable: true, billType: "Agst Ref", billName: "INV-9" },
    { ledger: "TT charges", amount: 50, side: "Debit", editable: true },
    {
      ledger: "Emirates Bank",
      amount: 1050,
      side: "Credit",
      editable: false,
      bank: { transactionType: "Cheque", instrumentNumber: "000123", instrumentDate: "05-Mar-2024", bankName: "CBD" },
    },
  ],
  warnings: [],
};

const RECO: TallyPostPreview = {
  flagKind: "BANK_RECO",
  voucherType: "Payment",
  voucherNumber: "PV-7",
  date: "20240305",
  reference: "REF-1",
  narration: "Paid",
  lines: [],
};

const LOCAL_ONLY: TallyPostPreview = {
  flagKind: "BANK_ENTRY",
  voucherType: "Receipt",
  voucherNumber: null,
  date: "20240305",
  localOnly: true,
};

const HISTORY: TallyPostRecord[] = [
  {
    id: "h1",
    flagKind: "BANK_ENTRY",
    status: "failed",
    voucherNumber: null,
    updatedAt: "2024-03-05T10:00:00Z",
    error: "Ledger not found",
    responseXml: "<RESPONSE>Ledger not found</RESPONSE>",
    requestXml: "<ENVELOPE>sent</ENVELOPE>",
  },
  {
    id: "h2",
    flagKind: "PDC_ENTRY",
    status: "SUCCESS",
    voucherNumber: "12",
    updatedAt: "2024-03-01T09:00:00Z",
    responseXml: "<OK/>",
  },
];

function setup(props: Partial<TallyPostPreviewDialogProps> = {}) {
  const onClose = vi.fn();
  const onConfirm = vi.fn();
  const all: TallyPostPreviewDialogProps = {
    open: true,
    preview: BANK_ENTRY,
    isBusy: false,
    error: null,
    history: null,
    onClose,
    onConfirm,
    ...props,
  };
  const view = render(<TallyPostPreviewDialog {...all} />);
  const rerender = (next: Partial<TallyPostPreviewDialogProps>) => view.rerender(<TallyPostPreviewDialog {...all} {...next} />);
  return { onClose, onConfirm, rerender };
}

const field = (label: string) => screen.getByRole("group", { name: label });
const fieldValue = (label: string) => within(field(label)).getByTestId("field-value").textContent;
const confirmButton = () =>
  screen.getByRole("button", { name: /Confirm & post|Reapply Bank entry in VELK|Posting…|Reapplying…/ });
const alertText = () => screen.queryByRole("alert")?.textContent ?? null;

beforeEach(() => {
  copyToClipboard.mockReset().mockResolvedValue(true);
});
afterEach(() => {
  vi.useRealTimers();
});

describe("TallyPostPreviewDialog layout", () => {
  it("draws nothing without a preview", () => {
    setup({ preview: null });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows the voucher head, the party, the fields, the lines and the totals", () => {
    setup();
    expect(screen.getByRole("heading", { name: "Post bank entry to Tally" })).toBeInTheDocument();
    expect(screen.getByText("CHQ")).toBeInTheDocument();
    expect(screen.getByTestId("voucher-title")).toHaveTextContent("Payment · No. PV-7");
    expect(screen.getByText("Balanced")).toBeInTheDocument();
    expect(screen.getByTestId("party-line")).toHaveTextContent("Party A/cGulf Logistics FZEDr");
    expect(fieldValue("Date (YYYYMMDD)")).toBe("20240305");
    expect(fieldValue("Voucher no.")).toBe("PV-7");
    expect(fieldValue("Reference no.")).toBe("REF-1");
    expect(fieldValue("Narration")).toBe("Paid by cheque");
    expect(screen.getByTestId("voucher-line-1")).toHaveTextContent("Agst Ref INV-9");
    const bankLine = screen.getByTestId("voucher-line-3");
    expect(bankLine).toHaveTextContent("Bank allocation");
    expect(bankLine).toHaveTextContent("Cheque no.000123");
    expect(bankLine).toHaveTextContent("Chq date05-Mar-2024");
    expect(screen.getByTestId("voucher-totals")).toHaveTextContent("Total1,050.001,050.00");
  });

  it("a voucher without a number says Tally assigns it, and its field is empty", () => {
    setup({ preview: { ...BANK_ENTRY, voucherNumber: null } });
    expect(screen.getByTestId("voucher-title")).toHaveTextContent("Payment · number assigned by Tally");
    expect(fieldValue("Voucher no.")).toBe("Assigned by Tally");
    fireEvent.click(screen.getByRole("button", { name: "Edit Voucher no." }));
    const input = within(field("Voucher no.")).getByRole("textbox");
    expect(input).toHaveValue("");
    expect(input).toHaveAttribute("placeholder", "Assigned by Tally");
  });

  it("a reconciliation mark offers nothing to edit", () => {
    setup({ preview: RECO });
    expect(screen.getByRole("heading", { name: "Post bank reconciliation to Tally" })).toBeInTheDocument();
    expect(within(field("Date (YYYYMMDD)")).getByText("Fixed")).toBeInTheDocument();
    expect(within(field("Voucher no.")).getByText("Fixed")).toBeInTheDocument();
    for (const label of ["Reference no.", "Narration"]) {
      expect(within(field(label)).getByText("Not needed")).toBeInTheDocument();
      expect(within(field(label)).getByTestId("field-value")).toHaveAttribute(
        "title",
        expect.stringContaining("Reconciliation only updates"),
      );
    }
    expect(screen.queryByRole("button", { name: /^Edit/ })).toBeNull();
    expect(
      screen.getByText("Reconciliation updates an existing voucher. No new voucher lines are posted."),
    ).toBeInTheDocument();
    expect(screen.getByTestId("party-line")).toHaveTextContent("Reconciliation only--");
  });

  it("a reconciliation mark posts with no overrides, its date never tested", () => {
    const { onConfirm } = setup({ preview: { ...RECO, date: "05/03/24" } });
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith();
  });

  it("a receipt voucher's reference is fixed except for the bank entry", () => {
    setup({ preview: { ...BANK_ENTRY, flagKind: "PDC_ENTRY", voucherType: "Receipt" } });
    expect(screen.getByText("RCPT")).toBeInTheDocument();
    expect(within(field("Reference no.")).getByText("Fixed")).toBeInTheDocument();
  });

  it("shows the warnings and keeps a blocked preview from being confirmed", () => {
    setup({ preview: { ...BANK_ENTRY, warnings: ["Bank code XYZ has no Tally name"], willBeBlocked: true } });
    expect(screen.getByText("Bank code XYZ has no Tally name")).toBeInTheDocument();
    expect(confirmButton()).toBeDisabled();
  });

  it("while the post runs both buttons are off and the confirm reads Posting…", () => {
    setup({ isBusy: true });
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    expect(confirmButton()).toHaveTextContent("Posting…");
    expect(confirmButton()).toBeDisabled();
  });

  it("a reapply shows the recorded voucher and confirms with nothing", () => {
    const { onConfirm, rerender } = setup({ preview: LOCAL_ONLY });
    expect(screen.getByRole("heading", { name: "Reapply Bank entry in VELK" })).toBeInTheDocument();
    const box = screen.getByText("Recorded Tally voucher").parentElement!;
    expect(box).toHaveTextContent("Voucher typeReceipt");
    expect(box).toHaveTextContent("Voucher no.Not recorded");
    expect(box).toHaveTextContent("Recorded voucher date20240305");
    expect(screen.queryByRole("group", { name: "Narration" })).toBeNull();
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith();
    rerender({ isBusy: true });
    expect(confirmButton()).toHaveTextContent("Reapplying…");
  });
});

describe("TallyPostPreviewDialog fields", () => {
  it.each([
    ["Date (YYYYMMDD)", "20240306", { date: "20240306" }],
    ["Voucher no.", "PV-8", { date: "20240305", voucherNumber: "PV-8" }],
    ["Reference no.", "DEAL-2", { date: "20240305", reference: "DEAL-2" }],
  ])("%s: Edit, type, Save with Enter", (label, typed, overrides) => {
    const { onConfirm } = setup();
    fireEvent.click(screen.getByRole("button", { name: `Edit ${label}` }));
    const input = within(field(label)).getByRole("textbox");
    expect(input).toHaveFocus();
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(fieldValue(label)).toBe(typed);
    expect(screen.getByRole("button", { name: `Edit ${label}` })).toHaveFocus();
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith(overrides);
  });

  it.each(["Date (YYYYMMDD)", "Voucher no.", "Reference no.", "Narration"])(
    "%s: Escape and Cancel restore the value and keep the dialog open",
    (label) => {
      const { onClose } = setup();
      const before = fieldValue(label);
      for (const leave of ["escape", "cancel"] as const) {
        fireEvent.click(screen.getByRole("button", { name: `Edit ${label}` }));
        const input = within(field(label)).getByRole("textbox");
        fireEvent.change(input, { target: { value: "typed" } });
        if (leave === "escape") fireEvent.keyDown(input, { key: "Escape" });
        else fireEvent.click(within(field(label)).getByRole("button", { name: "Cancel" }));
        expect(fieldValue(label)).toBe(before);
        expect(screen.getByRole("button", { name: `Edit ${label}` })).toHaveFocus();
      }
      expect(onClose).not.toHaveBeenCalled();
      expect(screen.getByRole("dialog")).toBeInTheDocument();
    },
  );

  it("the narration saves with Ctrl+Enter or Cmd+Enter; Enter alone is a new line", () => {
    setup();
    fireEvent.click(screen.getByRole("button", { name: "Edit Narration" }));
    const area = within(field("Narration")).getByRole("textbox");
    expect(area.tagName).toBe("TEXTAREA");
    fireEvent.change(area, { target: { value: "Line one" } });
    fireEvent.keyDown(area, { key: "Enter" });
    expect(within(field("Narration")).getByRole("textbox")).toBeInTheDocument();
    fireEvent.keyDown(area, { key: "Enter", ctrlKey: true });
    expect(fieldValue("Narration")).toBe("Line one");
    fireEvent.click(screen.getByRole("button", { name: "Edit Narration" }));
    const again = within(field("Narration")).getByRole("textbox");
    fireEvent.change(again, { target: { value: "Line two" } });
    fireEvent.keyDown(again, { key: "Enter", metaKey: true });
    expect(fieldValue("Narration")).toBe("Line two");
  });

  it("Save without typing keeps the value", () => {
    const { onConfirm } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Edit Reference no." }));
    fireEvent.click(within(field("Reference no.")).getByRole("button", { name: "Save" }));
    expect(fieldValue("Reference no.")).toBe("REF-1");
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith({ date: "20240305" });
  });

  it.each(["20240230", "18991231", "5 March"])("the date %s stops the confirm with the date error", (typed) => {
    const { onConfirm } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Edit Date (YYYYMMDD)" }));
    fireEvent.change(within(field("Date (YYYYMMDD)")).getByRole("textbox"), { target: { value: typed } });
    fireEvent.click(within(field("Date (YYYYMMDD)")).getByRole("button", { name: "Save" }));
    fireEvent.click(confirmButton());
    expect(onConfirm).not.toHaveBeenCalled();
    expect(alertText()).toBe(VOUCHER_DATE_ERROR);
  });

  it("an editor left open stops the confirm so its text is not lost", () => {
    const { onConfirm } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Edit Narration" }));
    fireEvent.change(within(field("Narration")).getByRole("textbox"), { target: { value: "Not saved yet" } });
    fireEvent.click(confirmButton());
    expect(onConfirm).not.toHaveBeenCalled();
    expect(alertText()).toBe(OPEN_EDIT_ERROR);
    expect(within(field("Narration")).getByRole("textbox")).toHaveValue("Not saved yet");
  });

  it("Escape outside an editor and Cancel close the dialog", () => {
    const { onClose } = setup();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("edits are dropped when another preview is given", () => {
    const { rerender } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Edit Reference no." }));
    fireEvent.change(within(field("Reference no.")).getByRole("textbox"), { target: { value: "OLD" } });
    fireEvent.keyDown(within(field("Reference no.")).getByRole("textbox"), { key: "Enter" });
    expect(fieldValue("Reference no.")).toBe("OLD");
    rerender({ preview: { ...BANK_ENTRY, reference: "NEW" } });
    expect(fieldValue("Reference no.")).toBe("NEW");
  });
});

describe("TallyPostPreviewDialog lines", () => {
  const editLine = (n: number) => fireEvent.click(screen.getByRole("button", { name: `Edit line ${n}` }));
  const amountInput = (n: number) => screen.getByRole("textbox", { name: `Credit amount for line ${n}` });
  const ledgerInput = (n: number) => screen.getByRole("textbox", { name: `Ledger for line ${n}` });

  it.each(["0", "abc", "-", ""])("an amount of %j is not taken: the editor stays open and marked", (typed) => {
    setup();
    editLine(2);
    fireEvent.change(amountInput(2), { target: { value: typed } });
    expect(amountInput(2)).toHaveAttribute("aria-invalid", "true");
    fireEvent.keyDown(amountInput(2), { key: "Enter" });
    expect(amountInput(2)).toHaveValue(typed);
    fireEvent.click(within(screen.getByTestId("voucher-line-2")).getByRole("button", { name: "Save" }));
    expect(amountInput(2)).toBeInTheDocument();
  });

  it("an emptied ledger is not taken", () => {
    setup();
    editLine(2);
    fireEvent.change(ledgerInput(2), { target: { value: "  " } });
    fireEvent.keyDown(ledgerInput(2), { key: "Enter" });
    expect(ledgerInput(2)).toHaveAttribute("aria-invalid", "true");
  });

  it("a changed amount unbalances the voucher, which may still be posted with the line override", () => {
    const { onConfirm } = setup();
    editLine(2);
    expect(ledgerInput(2)).toHaveValue("TT charges");
    expect(amountInput(2)).toHaveValue("50");
    fireEvent.change(ledgerInput(2), { target: { value: " Bank charges " } });
    fireEvent.change(amountInput(2), { target: { value: "75." } });
    fireEvent.keyDown(amountInput(2), { key: "Enter" });
    const row = screen.getByTestId("voucher-line-2");
    expect(row).toHaveTextContent("Bank charges");
    expect(row).toHaveTextContent("75.00");
    expect(screen.getByText("Difference 25.00")).toBeInTheDocument();
    expect(screen.getByText(/Debit and credit differ by 25\.00\./)).toBeInTheDocument();
    expect(screen.getByTestId("voucher-totals")).toHaveTextContent("Total1,075.001,050.00");
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith({ date: "20240305", lines: [{ index: 1, ledger: "Bank charges", amount: 75 }] });
  });

  it("Escape in the amount input restores the line and keeps the dialog open", () => {
    const { onClose } = setup();
    editLine(2);
    fireEvent.change(amountInput(2), { target: { value: "99" } });
    fireEvent.keyDown(amountInput(2), { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: "Credit amount for line 2" })).toBeNull();
    expect(screen.getByTestId("voucher-line-2")).toHaveTextContent("50.00");
    expect(screen.getByRole("button", { name: "Edit line 2" })).toHaveFocus();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("an editable Credit line offers its ledger only", () => {
    const lines = [
      { ledger: "Party", amount: 10, side: "Debit" },
      { ledger: "Bank", amount: 10, side: "Credit", editable: true },
    ];
    const { onConfirm } = setup({ preview: { ...BANK_ENTRY, lines } });
    editLine(2);
    expect(screen.queryByRole("textbox", { name: "Credit amount for line 2" })).toBeNull();
    fireEvent.change(ledgerInput(2), { target: { value: "Other bank" } });
    fireEvent.keyDown(ledgerInput(2), { key: "Enter" });
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith({ date: "20240305", lines: [{ index: 1, ledger: "Other bank", amount: 10 }] });
  });

  it("an editable line previewed at 0 stops the confirm until it gets an amount", () => {
    const lines = [
      { ledger: "Charge", amount: 0, side: "Debit", editable: true },
      { ledger: "Bank", amount: 20, side: "Credit" },
    ];
    const { onConfirm } = setup({ preview: { ...BANK_ENTRY, date: "20240305", lines } });
    fireEvent.click(confirmButton());
    expect(alertText()).toBe(CHARGE_AMOUNT_ERROR);
    expect(onConfirm).not.toHaveBeenCalled();
    editLine(1);
    fireEvent.change(amountInput(1), { target: { value: "20" } });
    fireEvent.keyDown(amountInput(1), { key: "Enter" });
    fireEvent.click(confirmButton());
    expect(alertText()).toBeNull();
    expect(onConfirm).toHaveBeenCalledWith({ lines: [{ index: 0, ledger: "Charge", amount: 20 }] });
  });

  it("refuses a line amount too large to be held to the cent, saying so, and keeps the editor open", () => {
    const lines = [
      { ledger: "Charge", amount: 5, side: "Debit", editable: true },
      { ledger: "Bank", amount: 5, side: "Credit" },
    ];
    const { onConfirm } = setup({ preview: { ...BANK_ENTRY, date: "20240305", lines } });
    editLine(1);
    fireEvent.change(amountInput(1), { target: { value: "99999999999999.99" } });
    expect(amountInput(1)).toHaveAccessibleDescription("Amount is too large");
    fireEvent.keyDown(amountInput(1), { key: "Enter" });
    expect(amountInput(1)).toHaveValue("99999999999999.99");
    fireEvent.click(confirmButton());
    expect(onConfirm).not.toHaveBeenCalled();
  });
});

describe("TallyPostPreviewDialog history and errors", () => {
  const summary = () => screen.getByRole("button", { name: "What Tally said · last attempt per flag" });
  const isOpen = () => summary().getAttribute("aria-expanded") === "true";

  it("lists the last attempt per flag, closed while there is no error", () => {
    setup({ history: HISTORY });
    expect(isOpen()).toBe(false);
    expect(screen.queryByTestId("history-record")).toBeNull();
    fireEvent.click(summary());
    const [failed, posted] = screen.getAllByTestId("history-record");
    expect(failed).toHaveTextContent("bank entry");
    expect(failed).toHaveTextContent("FAILED");
    expect(failed).toHaveTextContent("Ledger not found");
    expect(failed).toHaveTextContent("2024-03-05T10:00:00Z");
    expect(within(failed).getByText("What VELK sent").closest("details")!.open).toBe(false);
    expect(posted).toHaveTextContent("PDC entry");
    expect(posted).toHaveTextContent("No. 12");
    expect(within(posted).queryByText("What VELK sent")).toBeNull();
  });

  it("a post error shows in the error box and opens the history, also when it comes later", () => {
    const { rerender } = setup({ history: HISTORY, error: "Tally returned FAILED with no reason" });
    expect(alertText()).toBe("Tally returned FAILED with no reason");
    expect(isOpen()).toBe(true);
    rerender({ history: HISTORY, error: null });
    fireEvent.click(summary());
    expect(isOpen()).toBe(false);
    rerender({ history: HISTORY, error: "Ledger not found" });
    expect(isOpen()).toBe(true);
  });

  it("the dialog's own input error stands before the post error", () => {
    setup({ error: "Server said no", preview: { ...BANK_ENTRY, date: "bad date" } });
    expect(alertText()).toBe("Server said no");
    fireEvent.click(confirmButton());
    expect(alertText()).toBe(VOUCHER_DATE_ERROR);
  });

  it("no history section when the history is empty", () => {
    setup({ history: [] });
    expect(screen.queryByRole("button", { name: "What Tally said · last attempt per flag" })).toBeNull();
  });

  it("copies a reply and reads Copied for two seconds; a failed copy reads Copy failed", async () => {
    vi.useFakeTimers();
    setup({ history: HISTORY });
    fireEvent.click(summary());
    const [failed, posted] = screen.getAllByTestId("history-record");
    await act(async () => {
      fireEvent.click(within(failed).getByRole("button", { name: "Copy" }));
    });
    expect(copyToClipboard).toHaveBeenCalledWith("<RESPONSE>Ledger not found</RESPONSE>");
    expect(within(failed).getByRole("button", { name: "Copied" })).toBeInTheDocument();
    expect(within(posted).getByRole("button", { name: "Copy" })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(COPIED_MS - 1));
    expect(within(failed).getByRole("button", { name: "Copied" })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(within(failed).getByRole("button", { name: "Copy" })).toBeInTheDocument();
    copyToClipboard.mockResolvedValue(false);
    await act(async () => {
      fireEvent.click(within(posted).getByRole("button", { name: "Copy" }));
    });
    expect(within(posted).getByRole("button", { name: "Copy failed" })).toBeInTheDocument();
    expect(within(failed).getByRole("button", { name: "Copy" })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(COPIED_MS));
    expect(within(posted).getByRole("button", { name: "Copy" })).toBeInTheDocument();
  });
});
