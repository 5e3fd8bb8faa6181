import "@/tests/domStubs";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AttachDocumentsDialogProps } from "@/components/documents/attach";

const mocks = vi.hoisted(() => ({
  deleteAttachment: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn() },
  dialogs: [] as AttachDocumentsDialogProps[],
}));
vi.mock("@/lib/api", () => ({
  deleteAttachment: (...args: unknown[]) => mocks.deleteAttachment(...args),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
// The thumbnail stands in as a button naming its path; its remove control is a second button.
vi.mock("@/components/documents/thumbnails", () => ({
  FileThumbnail: ({ file, onDelete }: { file: { path: string }; onDelete?: () => void }) => (
    <span data-testid="thumbnail">
      <button type="button">{file.path}</button>
      {onDelete && (
        <button type="button" aria-label={`remove ${file.path}`} onClick={onDelete}>
          x
        </button>
      )}
    </span>
  ),
}));
vi.mock("@/components/documents/attach", () => ({
  AttachDocumentsDialog: (props: AttachDocumentsDialogProps) => {
    mocks.dialogs.push(props);
    return props.open ? <div role="dialog" aria-label="Attach Documents" /> : null;
  },
}));

import { TooltipProvider } from "@/components/ui/tooltip";
import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { DocumentComplianceCell } from "./DocumentComplianceCell";

const shown = () => screen.queryAllByTestId("thumbnail").map((thumbnail) => thumbnail.textContent?.replace(/x$/, ""));

function cell(record: Record<string, unknown>, documentType: string, onWork = vi.fn()) {
  const view = render(
    <TooltipProvider>
      <DocumentComplianceCell record={record} entityType="BANK_PAYMENT" documentType={documentType} onWork={onWork} />
    </TooltipProvider>,
  );
  const again = (next: Record<string, unknown>) =>
    view.rerender(
      <TooltipProvider>
        <DocumentComplianceCell record={next} entityType="BANK_PAYMENT" documentType={documentType} onWork={onWork} />
      </TooltipProvider>,
    );
  return { ...view, again, onWork };
}

const DOCUMENTS = [
  { path: "a.pdf", type: "INVOICE" },
  { path: "b.pdf", type: "CHEQUE_COPY" },
  { path: "c.pdf", type: "INVOICE" },
];

afterEach(() => {
  vi.clearAllMocks();
  mocks.dialogs.length = 0;
});

describe("DocumentComplianceCell", () => {
  it.each<[string, string, unknown, string[], string | null]>([
    ["the documents of its type, in order", "INVOICE", DOCUMENTS, ["a.pdf", "c.pdf"], null],
    ["a red sign for a missing type", "PAYMENT_VOUCHER", DOCUMENTS, [], "Upload payment voucher"],
    ["a quiet upload for a missing OTHERS", "OTHERS", DOCUMENTS, [], "+ Upload"],
    ["a red sign when the documents are no list", "CHEQUE_COPY", "broken", [], "Upload cheque copy"],
  ])("shows %s", (_name, type, documents, paths, upload) => {
    cell({ id: "p1", documents }, type);
    expect(shown()).toEqual(paths);
    if (upload) expect(screen.getByRole("button", { name: upload })).toBeTruthy();
    else expect(screen.queryByRole("button", { name: /upload/i })).toBeNull();
  });

  it("follows the record's documents and takes what the attach dialog reports, once per path", () => {
    const { again, onWork } = cell({ id: "p1", documents: [] }, "INVOICE");
    fireEvent.click(screen.getByRole("button", { name: "Upload invoice" }));
    expect(onWork).toHaveBeenCalled();
    const dialog = mocks.dialogs.at(-1)!;
    expect(dialog).toMatchObject({ open: true, recordId: "p1", mainType: "BANK_PAYMENT" });
    act(() => dialog.onUploadComplete?.({ path: "n.pdf", type: "INVOICE" }));
    act(() => dialog.onUploadComplete?.({ path: "n.pdf", type: "INVOICE" }));
    act(() => dialog.onUploadComplete?.({ path: "v.pdf", type: "PAYMENT_VOUCHER" }));
    expect(shown()).toEqual(["n.pdf"]);
    act(() => dialog.onAttachmentDeleted?.({ path: "n.pdf", type: "INVOICE" }));
    expect(shown()).toEqual([]);

    again({ id: "p1", documents: DOCUMENTS });
    expect(shown()).toEqual(["a.pdf", "c.pdf"]);
  });

  it("keeps the focused square when its document is replaced in place", () => {
    const { again } = cell({ id: "p1", documents: DOCUMENTS }, "INVOICE");
    screen.getByRole("button", { name: "c.pdf" }).focus();
    again({ id: "p1", documents: [DOCUMENTS[0], DOCUMENTS[1], { path: "c2.pdf", type: "INVOICE" }] });
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "c2.pdf" }));
  });

  it("removes a document at once after the question, and raises the local change on success", async () => {
    const changes: DataChange[] = [];
    const stop = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
    mocks.deleteAttachment.mockResolvedValue(null);
    cell({ id: "p1", documents: DOCUMENTS }, "INVOICE");
    fireEvent.click(screen.getByRole("button", { name: "remove a.pdf" }));
    expect(screen.getByRole("alertdialog", { name: "Remove attachment?" })).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Remove" })));
    expect(shown()).toEqual(["c.pdf"]);
    expect(mocks.deleteAttachment.mock.calls).toEqual([["BANK_PAYMENT", "p1", "a.pdf"]]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Attachment removed");
    expect(changes).toEqual([{ type: "BANK_PAYMENT" }]);
    stop();
  });

  it("puts a document back when its removal fails", async () => {
    mocks.deleteAttachment.mockRejectedValue(new Error("Record is locked"));
    cell({ id: "p1", documents: DOCUMENTS }, "INVOICE");
    fireEvent.click(screen.getByRole("button", { name: "remove c.pdf" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Remove" })));
    expect(shown()).toEqual(["a.pdf", "c.pdf"]);
    expect(mocks.toast.error).toHaveBeenCalledWith("Record is locked");
  });
});
