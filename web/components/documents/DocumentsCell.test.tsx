import "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AttachedDocument, AttachDocumentsDialogProps } from "./attach";

const mocks = vi.hoisted(() => ({
  deleteAttachment: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn() },
  dialogs: [] as AttachDocumentsDialogProps[],
}));
vi.mock("@/lib/api", () => ({
  deleteAttachment: (...args: unknown[]) => mocks.deleteAttachment(...args),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
// The thumbnail stands in as a button naming its path; its remove control is a second button.
vi.mock("./thumbnails/FileThumbnail", () => ({
  FileThumbnail: ({
    file,
    onDelete,
    onKeyDown,
  }: {
    file: { path: string };
    onDelete?: () => void;
    onKeyDown?: (event: unknown) => void;
  }) => (
    <span data-testid="thumbnail">
      <button type="button" onKeyDown={onKeyDown}>
        {file.path}
      </button>
      {onDelete && (
        <button type="button" aria-label={`remove ${file.path}`} onClick={onDelete}>
          x
        </button>
      )}
    </span>
  ),
}));
vi.mock("./attach", () => ({
  AttachDocumentsDialog: (props: AttachDocumentsDialogProps) => {
    mocks.dialogs.push(props);
    return props.open ? <div role="dialog" aria-label="Attach Documents" /> : null;
  },
}));

import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { DocumentsCell } from "./DocumentsCell";

type Record_ = { id: string; documents?: unknown; files?: unknown };

let changes: DataChange[];
let stop: () => void;

beforeEach(() => {
  mocks.deleteAttachment.mockReset();
  mocks.toast.error.mockReset();
  mocks.toast.success.mockReset();
  mocks.dialogs.length = 0;
  changes = [];
  stop = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
});
afterEach(() => stop());

const shown = () => screen.queryAllByTestId("thumbnail").map((element) => element.querySelector("button")?.textContent);

function renderCell(record: Record_, extra: { getDocuments?: (record: Record_) => unknown; mainType?: string } = {}) {
  const view = render(
    <DocumentsCell
      row={{ original: record }}
      mainType={extra.mainType ?? "BANK_PAYMENT"}
      recordId={record.id}
      getDocuments={extra.getDocuments}
    />,
  );
  const rerender = (next: Record_) =>
    view.rerender(
      <DocumentsCell
        row={{ original: next }}
        mainType={extra.mainType ?? "BANK_PAYMENT"}
        recordId={next.id}
        getDocuments={extra.getDocuments}
      />,
    );
  return { ...view, rerender };
}

describe("the list shown", () => {
  it.each([
    ["no documents", undefined, []],
    ["an empty list", [], []],
    [
      "documents sorted by the payments' types, plain paths as generic ones last",
      ["plain.pdf", { path: "inv.pdf", type: "INVOICE" }, { path: "chq.png", type: "CHEQUE_COPY" }],
      ["chq.png", "inv.pdf", "plain.pdf"],
    ],
  ])("%s", (_name, documents, expected) => {
    renderCell({ id: "p1", documents });
    expect(shown()).toEqual(expected);
    expect(screen.queryByText("No docs") !== null).toBe(expected.length === 0);
  });

  it("reads the documents through the page's reader", () => {
    renderCell({ id: "p1", files: [{ path: "a.pdf", type: "OTHERS" }] }, { getDocuments: (record) => record.files });
    expect(shown()).toEqual(["a.pdf"]);
  });

  it("follows the record when a path or a type changes there", () => {
    const { rerender } = renderCell({ id: "p1", documents: [{ path: "a.pdf", type: "OTHERS" }] });
    rerender({
      id: "p1",
      documents: [
        { path: "a.pdf", type: "OTHERS" },
        { path: "b.pdf", type: "CHEQUE_COPY" },
      ],
    });
    expect(shown()).toEqual(["b.pdf", "a.pdf"]);
    rerender({ id: "p1", documents: [{ path: "b.pdf", type: "CHEQUE_COPY" }] });
    expect(shown()).toEqual(["b.pdf"]);
  });

  it("offers the upload button with the number of documents", () => {
    renderCell({ id: "p1", documents: [{ path: "a.pdf", type: "OTHERS" }, "b.pdf"] });
    expect(screen.getByRole("button", { name: "Upload attachments" })).toHaveTextContent("2");
  });

  it("offers no upload button for a table of another kind", () => {
    renderCell({ id: "p1", documents: [] }, { mainType: "BANK_STATEMENT" });
    expect(screen.queryByRole("button", { name: "Upload attachments" })).toBeNull();
  });
});

describe("removing a document", () => {
  const RECORD = {
    id: "p1",
    documents: [
      { path: "a.pdf", type: "CHEQUE_COPY" },
      { path: "b.pdf", type: "INVOICE" },
    ],
  };

  it.each([
    ["its remove control", () => fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }))],
    ["Delete on the thumbnail", () => fireEvent.keyDown(screen.getByRole("button", { name: "a.pdf" }), { key: "Delete" })],
    [
      "Backspace on the thumbnail",
      () => fireEvent.keyDown(screen.getByRole("button", { name: "a.pdf" }), { key: "Backspace" }),
    ],
  ])("asks first when asked by %s, and Cancel keeps it", (_name, ask) => {
    renderCell(RECORD);
    ask();
    expect(screen.getByRole("alertdialog", { name: "Remove attachment?" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveFocus();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(mocks.deleteAttachment).not.toHaveBeenCalled();
    expect(shown()).toEqual(["a.pdf", "b.pdf"]);
  });

  it("takes it off at once, then tells once the server removed it", async () => {
    let answer: (value: unknown) => void = () => undefined;
    mocks.deleteAttachment.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    renderCell(RECORD);
    fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(shown()).toEqual(["b.pdf"]);
    expect(mocks.deleteAttachment).toHaveBeenCalledWith("BANK_PAYMENT", "p1", "a.pdf");
    expect(mocks.toast.success).not.toHaveBeenCalled();
    await act(async () => answer(null));
    expect(mocks.toast.success).toHaveBeenCalledWith("Attachment removed");
    expect(changes).toEqual([{ type: "BANK_PAYMENT" }]);
  });

  it("shows No docs at once for the last one and puts the list back when the server refuses", async () => {
    let refuse: (reason: unknown) => void = () => undefined;
    mocks.deleteAttachment.mockReturnValue(new Promise((_resolve, reject) => (refuse = reject)));
    renderCell({ id: "p1", documents: [{ path: "a.pdf", type: "OTHERS" }] });
    fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(screen.getByText("No docs")).toBeInTheDocument();
    await act(async () => refuse(new Error("Attachment is locked")));
    expect(shown()).toEqual(["a.pdf"]);
    expect(mocks.toast.error).toHaveBeenCalledWith("Attachment is locked");
    expect(changes).toEqual([]);
  });

  it("brings back only the document whose removal the server refused, after another removal went through", async () => {
    const answers: { resolve: (value: unknown) => void; reject: (reason: unknown) => void }[] = [];
    mocks.deleteAttachment.mockImplementation(() => new Promise((resolve, reject) => answers.push({ resolve, reject })));
    const { rerender } = renderCell(RECORD);
    for (const path of ["a.pdf", "b.pdf"]) {
      fireEvent.click(screen.getByRole("button", { name: `remove ${path}` }));
      fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    }
    expect(shown()).toEqual([]);
    const [first, second] = answers;
    await act(async () => second.resolve(null));
    expect(changes).toEqual([{ type: "BANK_PAYMENT" }]);
    // The page reads the record again: the server holds a.pdf, whose removal is still on its way.
    rerender({ id: "p1", documents: [RECORD.documents[0]] });
    expect(shown()).toEqual([]);
    await act(async () => first.reject(new Error("Storage busy")));
    expect(shown()).toEqual(["a.pdf"]);
    expect(screen.getByRole("button", { name: "Upload attachments" })).toHaveTextContent("1");
    expect(mocks.toast.error).toHaveBeenCalledWith("Storage busy");
  });

  it("sends nothing for a record without an id", () => {
    render(<DocumentsCell row={{ original: { documents: ["a.pdf"] } }} mainType="BANK_PAYMENT" />);
    fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(mocks.deleteAttachment).not.toHaveBeenCalled();
    expect(shown()).toEqual(["a.pdf"]);
  });
});

describe("the attach dialog", () => {
  it("is created at the first use only, and what it reports joins or leaves the sorted list", () => {
    renderCell({ id: "p1", documents: [{ path: "inv.pdf", type: "INVOICE" }] });
    expect(mocks.dialogs).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Upload attachments" }));
    const props = mocks.dialogs.at(-1)!;
    expect(props).toMatchObject({ open: true, recordId: "p1", mainType: "BANK_PAYMENT" });
    const report = (document: AttachedDocument) => act(() => props.onUploadComplete?.(document));
    report({ path: "chq.png", type: "CHEQUE_COPY" });
    report({ path: "inv.pdf", type: "INVOICE" });
    expect(shown()).toEqual(["chq.png", "inv.pdf"]);
    act(() => props.onAttachmentDeleted?.({ path: "inv.pdf", type: "INVOICE" }));
    expect(shown()).toEqual(["chq.png"]);
    act(() => props.onOpenChange(false));
    expect(screen.queryByRole("dialog")).toBeNull();
    // Kept afterwards, closed.
    expect(mocks.dialogs.at(-1)).toMatchObject({ open: false });
  });
});
