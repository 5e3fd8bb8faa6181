import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  getFileUrl: vi.fn(async (path: string) => `http://srv/attachments/${path}`),
  uploadFile: vi.fn(),
  undoBatch: vi.fn(),
  toastSuccess: vi.fn(),
}));
vi.mock("@/lib/api/connection", () => ({
  getFileUrl: (path: string) => mocks.getFileUrl(path),
  uploadFile: (name: string, content: ArrayBuffer) => mocks.uploadFile(name, content),
}));
vi.mock("@/lib/api/documents", () => ({
  replaceDocument: vi.fn(async () => ({})),
  getDocumentsByPaths: vi.fn(async () => []),
}));
vi.mock("@/lib/api/settings", () => ({ undoBatch: (batchId: string) => mocks.undoBatch(batchId) }));
vi.mock("sonner", () => ({ toast: { success: mocks.toastSuccess, error: vi.fn() } }));
// The editor stands in as its Save Edits, which hands on the edited picture under the name it is saved as
// (the test environment's files cannot give their bytes).
const edited = () =>
  Object.assign(new File([], "scan.png", { type: "image/png" }), { arrayBuffer: async () => new ArrayBuffer(8) });
vi.mock("./ImageEditDialog", () => ({
  ImageEditDialog: ({ open, onSave }: { open: boolean; onSave: (file: File, name: string) => Promise<void> }) =>
    open ? (
      <button type="button" onClick={() => void onSave(edited(), "scan.png")}>
        Save Edits
      </button>
    ) : null,
}));

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { openDocumentPreview, registerDocumentPreviewHost } from "../documentPreview";
import { DocumentPreviewDialog } from "./DocumentPreviewDialog";
import { DocumentPreviewHost } from "./DocumentPreviewHost";

afterEach(() => {
  mocks.getFileUrl.mockClear();
  vi.unstubAllGlobals();
});

const files = [
  { path: "2026/one.docx", type: "INVOICE" },
  { path: "2026/two.docx", type: "INVOICE" },
  { path: "2026/three.docx", type: "INVOICE" },
];

const heading = () => screen.getByRole("heading").textContent;

describe("DocumentPreviewDialog", () => {
  it("opened at index 2 of three shows the third, reads 3 of 3, and Right wraps to the first", async () => {
    render(
      <DocumentPreviewDialog
        files={files}
        initialIndex={2}
        open
        onOpenChange={() => {}}
        entityType="BANK_PAYMENT"
        entityId="p1"
      />,
    );
    expect(heading()).toBe("three.docx");
    expect(screen.getByText("3 of 3")).toBeTruthy();
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(heading()).toBe("one.docx");
    fireEvent.keyDown(window, { key: "ArrowLeft" });
    expect(heading()).toBe("three.docx");
    // Each stored path is looked up once.
    await waitFor(() => expect(mocks.getFileUrl).toHaveBeenCalledTimes(3));
    await screen.findByRole("button", { name: "Open File" });
    expect(screen.getByText("Preview not available")).toBeTruthy();
  });

  it("leaves arrow keys typed into a field alone", () => {
    render(<DocumentPreviewDialog files={files} open onOpenChange={() => {}} />);
    const field = document.createElement("input");
    document.body.append(field);
    fireEvent.keyDown(field, { key: "ArrowRight" });
    expect(heading()).toBe("one.docx");
    field.remove();
  });

  it.each([
    ["a stored picture of a known record", { path: "a.png", type: "INVOICE" }, "BANK_PAYMENT", "p1", true],
    ["a stored picture without a record", { path: "a.png", type: "INVOICE" }, "BANK_PAYMENT", undefined, false],
    [
      "a stored picture without an entity type",
      { path: "a.png", type: "INVOICE", entityId: "p1" },
      undefined,
      undefined,
      false,
    ],
  ])("offers Edit image for %s: %s", async (_, file, entityType, entityId, offered) => {
    render(<DocumentPreviewDialog files={[file]} open onOpenChange={() => {}} entityType={entityType} entityId={entityId} />);
    await waitFor(() => expect(mocks.getFileUrl).toHaveBeenCalled());
    expect(screen.queryByRole("button", { name: /Edit image/ }) !== null).toBe(offered);
  });
  it("labels a strip square IMG when its picture cannot be loaded", async () => {
    render(<DocumentPreviewDialog files={["2026/gone.png", "2026/kept.png"]} open onOpenChange={() => {}} />);
    const square = screen.getByRole("button", { name: "gone.png" });
    await waitFor(() => expect(square.querySelector("img")).not.toBeNull());
    fireEvent.error(square.querySelector("img")!);
    expect(square.textContent).toBe("IMG");
    expect(screen.getByRole("button", { name: "kept.png" }).querySelector("img")).not.toBeNull();
  });
});

describe("the preview of a record's documents, changed elsewhere", () => {
  const changed = (documents: unknown[]) =>
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", data: { id: "p1", documents } }));

  it("drops the documents taken off the record, keeps the one shown, and closes when none is left", () => {
    const onOpenChange = vi.fn();
    render(
      <DocumentPreviewDialog
        files={files}
        initialIndex={1}
        open
        onOpenChange={onOpenChange}
        entityType="BANK_PAYMENT"
        entityId="p1"
        followRecord
      />,
    );
    changed([files[1], files[2]]);
    expect(screen.getByText("1 of 2")).toBeTruthy();
    expect(heading()).toBe("two.docx");
    expect(screen.queryByRole("button", { name: "one.docx" })).toBeNull();
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(heading()).toBe("three.docx");
    changed([files[1]]);
    expect(screen.getByText("1 of 1")).toBeTruthy();
    expect(heading()).toBe("two.docx");
    expect(onOpenChange).not.toHaveBeenCalled();
    changed([]);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it.each([
    ["its delete", { type: "BankPayment", action: "delete", id: "p1" }, true],
    ["a batch delete naming it", { type: "BankPayment", action: "batch_delete", ids: ["p1"] }, true],
    ["another record's delete", { type: "BankPayment", action: "delete", id: "p2" }, false],
  ])("closes on %s: %s", (_name, change, closes) => {
    const onOpenChange = vi.fn();
    render(
      <DocumentPreviewDialog
        files={files}
        open
        onOpenChange={onOpenChange}
        entityType="BANK_PAYMENT"
        entityId="p1"
        followRecord
      />,
    );
    act(() => emitWindowEvent(DATA_CHANGED, change));
    expect(onOpenChange.mock.calls).toEqual(closes ? [[false]] : []);
  });

  it.each([
    ["documents that belong to no record", {}],
    ["a panel's own pages beside a record", { entityType: "BANK_PAYMENT", entityId: "p1", disableEdit: true }],
  ])("follows nothing of %s", (_name, record) => {
    const onOpenChange = vi.fn();
    render(<DocumentPreviewDialog files={files} open onOpenChange={onOpenChange} {...record} />);
    changed([]);
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "delete", id: "p1" }));
    expect(screen.getByText("1 of 3")).toBeTruthy();
    expect(onOpenChange).not.toHaveBeenCalled();
  });
});

describe("a picture replaced in the preview", () => {
  it("is titled, and downloaded, under the stored file's name until its replacement is undone", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(new Blob(["gif"], { type: "image/gif" }))),
    );
    mocks.uploadFile.mockResolvedValue("9f2c/scan.png");
    mocks.undoBatch.mockResolvedValue({ success: true });
    render(
      <DocumentPreviewDialog
        files={[{ path: "2026/scan.gif", type: "CHEQUE_COPY" }]}
        open
        onOpenChange={() => {}}
        entityType="BANK_PAYMENT"
        entityId="p1"
      />,
    );
    const download = () => screen.getByRole("link", { name: "Download" }).getAttribute("download");
    await waitFor(() => expect(download()).toBe("scan.gif"));
    fireEvent.click(screen.getByRole("button", { name: /Edit image/ }));
    fireEvent.click(await screen.findByText("Save Edits"));

    await waitFor(() => expect(screen.queryByText("Save Edits")).toBeNull());
    expect(mocks.uploadFile).toHaveBeenCalledWith("scan.png", expect.anything());
    expect(heading()).toBe("scan.png");
    expect(download()).toBe("scan.png");
    expect(screen.getByRole("link", { name: "Download" }).getAttribute("href")).toBe("http://srv/attachments/9f2c/scan.png");

    const undo = mocks.toastSuccess.mock.calls[0][1].action.onClick as () => void;
    act(() => undo());
    await waitFor(() => expect(heading()).toBe("scan.gif"));
    await waitFor(() => expect(download()).toBe("scan.gif"));
  });
});

describe("openDocumentPreview", () => {
  it("opens the mounted host's preview at the asked document, and nothing once the host is gone", async () => {
    const { unmount } = render(<DocumentPreviewHost />);
    act(() => openDocumentPreview({ documents: files, index: 1, entityType: "BANK_PAYMENT", entityId: "p1" }));
    expect(await screen.findByText("2 of 3")).toBeTruthy();
    expect(heading()).toBe("two.docx");
    unmount();
    // A stale registration does not remove a newer one.
    const opened = vi.fn();
    const remove = registerDocumentPreviewHost(opened);
    openDocumentPreview({ documents: files, index: 0, entityType: "", entityId: undefined });
    expect(opened).toHaveBeenCalledTimes(1);
    remove();
    openDocumentPreview({ documents: files, index: 0, entityType: "", entityId: undefined });
    expect(opened).toHaveBeenCalledTimes(1);
  });
});
