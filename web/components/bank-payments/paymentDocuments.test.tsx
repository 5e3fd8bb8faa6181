import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createPortal } from "react-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AttachDocumentsDialogProps } from "@/components/documents/attach";

const mocks = vi.hoisted(() => ({
  createBankPayment: vi.fn(),
  updateBankPayment: vi.fn(),
  deleteAttachment: vi.fn(),
  logError: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn() },
  dialogs: [] as AttachDocumentsDialogProps[],
}));
vi.mock("@/lib/api", () => ({
  createBankPayment: (...args: unknown[]) => mocks.createBankPayment(...args),
  updateBankPayment: (...args: unknown[]) => mocks.updateBankPayment(...args),
  deleteAttachment: (...args: unknown[]) => mocks.deleteAttachment(...args),
  getNextSlNo: () => Promise.resolve(9),
  checkFieldUniqueness: () => Promise.resolve(true),
  recordFieldMemory: () => Promise.resolve(null),
  getFieldMemory: () => Promise.resolve([]),
  listTallyLedgers: () => Promise.resolve([]),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { info: vi.fn(), error: mocks.logError, debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("@/components/documents/thumbnails/FileThumbnail", () => ({
  FileThumbnail: ({ file, onDelete }: { file: { path: string }; onDelete?: () => void }) => (
    <span data-testid="thumbnail">
      {file.path}
      <button type="button" aria-label={`remove ${file.path}`} onClick={onDelete}>
        x
      </button>
    </span>
  ),
}));
// The dialog stands in as a button drawn outside the row, as the real dialog is.
vi.mock("@/components/documents/attach", () => ({
  AttachDocumentsDialog: (props: AttachDocumentsDialogProps) => {
    mocks.dialogs.push(props);
    return props.open ? createPortal(<button type="button">in the dialog</button>, document.body) : null;
  },
}));

import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { RecordsPageContext } from "@/components/records/page/RecordsPageContext";
import type { RowFormColumn } from "@/components/records/table/types";
import { BankPaymentRowForm } from "./BankPaymentRowForm";
import { normalizePayment, type PaymentRow } from "./paymentRules";
import { queryWrapper } from "@/tests/queryWrapper";

const YEAR = 2025;
const COLUMNS: RowFormColumn[] = ["slNo", "pvNo", "ref", "docs", "actions"].map((id) => ({ id, header: id, width: 120 }));
const TYPES = { slNo: { type: "number" }, pvNo: { type: "number" }, ref: { type: "text" }, docs: { type: "docs" } } as const;
const docs = (...paths: string[]) => paths.map((path) => ({ path, type: "OTHERS" }));
const STORED: PaymentRow = normalizePayment({
  id: "p1",
  year: YEAR,
  slNo: "1",
  paymentType: "CASH",
  pvNo: "5",
  ref: "R",
  narration: "Stored",
  documents: docs("a.pdf", "b.pdf"),
});

let changes: DataChange[];
let stop: () => void;

beforeEach(() => {
  for (const mock of [mocks.createBankPayment, mocks.updateBankPayment, mocks.deleteAttachment, mocks.logError])
    mock.mockReset();
  mocks.toast.error.mockReset();
  mocks.toast.success.mockReset();
  mocks.dialogs.length = 0;
  mocks.createBankPayment.mockImplementation(async (request: object) => ({ id: "new1", ...request }));
  mocks.updateBankPayment.mockImplementation(async (id: string, patch: object) => ({ ...STORED, id, ...patch }));
  changes = [];
  stop = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
});
afterEach(() => stop());

function renderForm(row?: PaymentRow) {
  const onSuccess = vi.fn();
  render(
    <RecordsPageContext.Provider value={{ rows: row ? [row] : [], year: YEAR }}>
      <table>
        <tbody>
          <BankPaymentRowForm
            initialData={row}
            rowIndex={0}
            columns={COLUMNS}
            columnTypes={TYPES}
            documentConfigs={[]}
            onSuccess={onSuccess}
            onCancel={vi.fn()}
          />
        </tbody>
      </table>
    </RecordsPageContext.Provider>,
    { wrapper: queryWrapper().wrapper },
  );
  return { onSuccess };
}

const shown = () => screen.queryAllByTestId("thumbnail").map((element) => element.firstChild?.textContent);
const attachButton = () => screen.getByRole("button", { name: "Upload attachments (Desktop/Mobile)" });
const openDialog = () => {
  fireEvent.click(attachButton());
  return mocks.dialogs.at(-1)!;
};

describe("the documents cell of the payment form", () => {
  it.each([
    [["a.pdf"], ["a.pdf"], null],
    [["a.pdf", "b.pdf", "c.pdf"], ["a.pdf", "b.pdf", "c.pdf"], null],
    [["a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"], ["a.pdf", "b.pdf", "c.pdf"], "+2"],
  ])("shows at most three of %j and the number of the others", (paths, expected, more) => {
    renderForm(normalizePayment({ ...STORED, documents: docs(...paths) }));
    expect(shown()).toEqual(expected);
    expect(screen.queryByText(/^\+\d+$/)?.textContent ?? null).toBe(more);
    expect(attachButton()).toHaveTextContent(String(paths.length));
  });

  it("removes a saved payment's document on the server and asks nothing when the form is then left", async () => {
    mocks.deleteAttachment.mockResolvedValue(null);
    const { onSuccess } = renderForm(STORED);
    fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }));
    expect(shown()).toEqual(["b.pdf"]);
    await waitFor(() => expect(mocks.toast.success).toHaveBeenCalledWith("Attachment removed"));
    expect(mocks.deleteAttachment).toHaveBeenCalledWith("BANK_PAYMENT", "p1", "a.pdf");
    expect(changes).toEqual([{ type: "BankPayment" }]);
    fireEvent.keyDown(screen.getByRole("textbox", { name: "ref" }), { key: "Escape" });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("puts the list back when the server refuses the removal", async () => {
    mocks.deleteAttachment.mockRejectedValue(new Error("Attachment is locked"));
    renderForm(STORED);
    fireEvent.click(screen.getByRole("button", { name: "remove b.pdf" }));
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Attachment is locked"));
    expect(shown()).toEqual(["a.pdf", "b.pdf"]);
    expect(mocks.logError).toHaveBeenCalledWith("Failed to remove attachment", expect.any(Error));
  });

  it("puts back only the refused document when another removal went through meanwhile", async () => {
    let refuse!: () => void;
    mocks.deleteAttachment.mockImplementation((_type: string, _id: string, path: string) =>
      path === "a.pdf"
        ? new Promise((_resolve, reject) => (refuse = () => reject(new Error("Storage busy"))))
        : Promise.resolve(null),
    );
    renderForm(STORED);
    fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }));
    fireEvent.click(screen.getByRole("button", { name: "remove b.pdf" }));
    await waitFor(() => expect(mocks.toast.success).toHaveBeenCalledWith("Attachment removed"));
    expect(shown()).toEqual([]);
    await act(async () => refuse());
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Storage busy"));
    // b.pdf is gone on the server: only a.pdf, whose removal was refused, comes back.
    expect(shown()).toEqual(["a.pdf"]);
    expect(attachButton()).toHaveTextContent("1");
  });

  it("takes a new payment's document out of the form only", () => {
    renderForm();
    const dialog = openDialog();
    act(() => dialog.onUploadComplete?.({ path: "up.pdf", type: "INVOICE" }));
    fireEvent.click(screen.getByRole("button", { name: "remove up.pdf" }));
    expect(shown()).toEqual([]);
    expect(mocks.deleteAttachment).not.toHaveBeenCalled();
  });

  it("creates a new payment with the uploaded documents when the dialog closes", async () => {
    const { onSuccess } = renderForm();
    const dialog = openDialog();
    expect(dialog).toMatchObject({ open: true, recordId: undefined, mainType: "BANK_PAYMENT" });
    act(() => {
      dialog.onUploadComplete?.({ path: "chq.png", type: "CHEQUE_COPY" });
      dialog.onUploadComplete?.({ path: "chq.png", type: "CHEQUE_COPY" });
      dialog.onUploadComplete?.({ path: "pv.pdf", type: "PAYMENT_VOUCHER" });
      dialog.onOpenChange(false);
    });
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.createBankPayment).toHaveBeenCalledTimes(1);
    expect(mocks.createBankPayment.mock.calls[0][0].documents).toEqual([
      { path: "chq.png", type: "CHEQUE_COPY" },
      { path: "pv.pdf", type: "PAYMENT_VOUCHER" },
    ]);
    expect(onSuccess).toHaveBeenCalledTimes(1);
  });

  it("closes a saved payment's form without an update when only its documents changed, raising them as its change", async () => {
    const { onSuccess } = renderForm(STORED);
    const dialog = openDialog();
    expect(dialog).toMatchObject({ recordId: "p1", recordData: expect.objectContaining({ pvNo: "5" }) });
    act(() => {
      dialog.onAttachmentDeleted?.({ path: "a.pdf", type: "OTHERS" });
      dialog.onUploadComplete?.({ path: "c.pdf", type: "OTHERS" });
      dialog.onOpenChange(false);
    });
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(changes).toEqual([
      { type: "BankPayment", action: "update", data: expect.objectContaining({ id: "p1", documents: docs("b.pdf", "c.pdf") }) },
    ]);
    expect(onSuccess).toHaveBeenCalledTimes(1);
  });

  it("leaves Shift+Tab in the open dialog to the dialog", () => {
    renderForm(STORED);
    openDialog();
    const inDialog = screen.getByRole("button", { name: "in the dialog" });
    // fireEvent answers false when a handler prevented the key's default.
    expect(fireEvent.keyDown(inDialog, { key: "Tab", shiftKey: true })).toBe(true);
    expect(fireEvent.keyDown(screen.getByRole("textbox", { name: "ref" }), { key: "Tab", shiftKey: true })).toBe(false);
  });

  it("disables the attach button with a spinner while a save runs", async () => {
    let answer: (value: unknown) => void = () => undefined;
    mocks.updateBankPayment.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    renderForm(STORED);
    const ref = screen.getByRole("textbox", { name: "ref" });
    fireEvent.change(ref, { target: { value: "R2" } });
    fireEvent.keyDown(ref, { key: "Enter" });
    await waitFor(() => expect(attachButton()).toBeDisabled());
    expect(attachButton()).toHaveAttribute("aria-busy", "true");
    answer({ ...STORED, ref: "R2" });
    await waitFor(() => expect(attachButton()).toBeEnabled());
  });
});
