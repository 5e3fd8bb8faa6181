import "@/tests/blobBytes";
import "@/tests/domStubs";
import { act, fireEvent, render as renderPlain, screen, waitFor, within } from "@testing-library/react";
import { queryWrapper } from "@/tests/queryWrapper";
import { useState, type ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DragDropEvent } from "@/lib/native";

const mocks = vi.hoisted(() => ({
  calls: [] as string[],
  getDocumentConfigs: vi.fn(),
  uploadFile: vi.fn(),
  attachDocumentToRecord: vi.fn(),
  deleteAttachment: vi.fn(),
  readFileBytes: vi.fn(),
  createMobileUploadSession: vi.fn((_mainType: string, subType: string) =>
    Promise.resolve({ id: `session-${subType}`, status: "PENDING" }),
  ),
  getMobileUploadFiles: vi.fn(() => Promise.resolve([])),
  drop: null as ((event: DragDropEvent) => void) | null,
  toast: { success: vi.fn(), error: vi.fn(), warning: vi.fn(), info: vi.fn() },
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  getDocumentConfigs: (...args: unknown[]) => mocks.getDocumentConfigs(...args),
  uploadFile: (...args: unknown[]) => mocks.uploadFile(...args),
  attachDocumentToRecord: (...args: unknown[]) => mocks.attachDocumentToRecord(...args),
  deleteAttachment: (...args: unknown[]) => mocks.deleteAttachment(...args),
  readFileBytes: (...args: unknown[]) => mocks.readFileBytes(...args),
  createMobileUploadSession: (...args: [string, string]) => mocks.createMobileUploadSession(...args),
  getMobileUploadFiles: () => mocks.getMobileUploadFiles(),
  getFileUrl: (path: string) => Promise.resolve(`http://server/attachments/${path}`),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: mocks.logger,
}));
vi.mock("@/lib/native", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/native")>()),
  onDragDropEvent: (handler: (event: DragDropEvent) => void) => {
    mocks.drop = handler;
    return Promise.resolve(() => {
      if (mocks.drop === handler) mocks.drop = null;
    });
  },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { DATA_CHANGED, onWindowEvent, type DataChange } from "@/lib/events";
import { AttachDocumentsDialog } from "./AttachDocumentsDialog";
import type { AttachDocumentsDialogProps } from "./types";

const TILE_WIDTH = 200;
const TYPES = ["CHEQUE_COPY", "PAYMENT_VOUCHER", "INVOICE", "OTHERS"];
const RECORD = { pvNo: "12", chequeNo: "55", paymentType: "CHEQUE", pvDate: "2025-03-01T00:00:00.000Z", amount: 100 };

type HarnessProps = Partial<AttachDocumentsDialogProps> & { onOpenChange: (open: boolean) => void };

function Harness({ onOpenChange, ...props }: HarnessProps) {
  const [open, setOpen] = useState(true);
  return (
    <AttachDocumentsDialog
      open={open}
      onOpenChange={(next) => {
        onOpenChange(next);
        setOpen(next);
      }}
      recordId="p1"
      mainType="BANK_PAYMENT"
      recordData={RECORD}
      {...props}
    />
  );
}

const file = (name: string, size = 3, type = "image/png") => new File(["x".repeat(size)], name, { type });

function tile(type: string) {
  return screen.getByRole("region", { name: type.replaceAll("_", " ") });
}

/** Answers the system picker the next pick opened. */
function choose(files: File[]) {
  const input = screen.getByTestId("attach-file-input");
  Object.defineProperty(input, "files", { value: files, configurable: true });
  fireEvent.change(input);
}

async function pickInto(type: string, files: File[]) {
  const target = tile(type);
  const add = within(target).queryByRole("button", { name: "Add another page" });
  fireEvent.click(add ?? within(target).getByText("Click to select file"));
  await act(async () => choose(files));
}

/** The dialog's one button ("Close", "Upload" or "Uploading..."). */
function finishButton() {
  return within(screen.getByTestId("attach-footer")).getByRole("button");
}

async function press(label: string) {
  expect(finishButton()).toHaveTextContent(label);
  await act(async () => {
    fireEvent.click(finishButton());
  });
}

let changes: DataChange[];
let stopListening: () => void;
let openChanges: ReturnType<typeof vi.fn>;

/** Every render of a test shares one cache of server reads, as the page's components do. */
let wrapper: ReturnType<typeof queryWrapper>["wrapper"];
beforeEach(() => {
  wrapper = queryWrapper().wrapper;
});
const render = (ui: ReactElement) => renderPlain(ui, { wrapper });

beforeEach(() => {
  mocks.calls = [];
  for (const fn of [
    mocks.getDocumentConfigs,
    mocks.uploadFile,
    mocks.attachDocumentToRecord,
    mocks.deleteAttachment,
    mocks.readFileBytes,
  ]) {
    fn.mockReset();
  }
  for (const fn of [...Object.values(mocks.toast), ...Object.values(mocks.logger)]) fn.mockReset();
  mocks.getDocumentConfigs.mockResolvedValue([]);
  let stored = 0;
  mocks.uploadFile.mockImplementation(async (name: string) => {
    mocks.calls.push(`upload ${name}`);
    return `2025/${++stored}-${name}`;
  });
  mocks.attachDocumentToRecord.mockImplementation(async (_type: string, _id: string, path: string, docType: string) => {
    mocks.calls.push(`attach ${path} as ${docType}`);
  });
  mocks.deleteAttachment.mockImplementation(async (_type: string, _id: string, path: string) => {
    mocks.calls.push(`detach ${path}`);
  });
  URL.createObjectURL = vi.fn((blob: Blob) => `blob:${(blob as File).name}`);
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const index = TYPES.indexOf(this.getAttribute("data-document-tile") ?? "");
    if (index < 0) return DOMRect.fromRect({ x: -1000, y: -1000, width: 0, height: 0 });
    return DOMRect.fromRect({ x: index * TILE_WIDTH, y: 0, width: TILE_WIDTH - 10, height: 150 });
  });
  changes = [];
  stopListening = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
  openChanges = vi.fn();
});

afterEach(() => {
  stopListening();
  vi.restoreAllMocks();
});

async function renderDialog(props: Partial<AttachDocumentsDialogProps> = {}) {
  render(<Harness onOpenChange={openChanges} {...props} />);
  await waitFor(() => expect(mocks.getDocumentConfigs).toHaveBeenCalledWith("BANK_PAYMENT"));
  await waitFor(() => expect(mocks.drop).not.toBeNull());
}

describe("attach dialog: picking and finishing", () => {
  it("uploads the pages picked into two types, attaches them with one batch and closes", async () => {
    const reported = vi.fn();
    await renderDialog({ onUploadComplete: reported });
    expect(finishButton()).toHaveTextContent("Close");
    await pickInto("CHEQUE_COPY", [file("front.png"), file("back.png")]);
    await pickInto("INVOICE", [file("bill.pdf", 3, "application/pdf")]);
    expect(within(tile("CHEQUE_COPY")).getByText("2 PAGES")).toBeInTheDocument();
    expect(within(tile("INVOICE")).getByText("1 PAGE")).toBeInTheDocument();
    await press("Upload");

    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls).toEqual([
      "upload CHQ-55-p1.png",
      "upload CHQ-55-p2.png",
      "upload 12 INVOICE.pdf",
      "attach 2025/1-CHQ-55-p1.png as CHEQUE_COPY",
      "attach 2025/2-CHQ-55-p2.png as CHEQUE_COPY",
      "attach 2025/3-12 INVOICE.pdf as INVOICE",
    ]);
    const batches = new Set(mocks.attachDocumentToRecord.mock.calls.map((call) => call[4]));
    expect(batches.size).toBe(1);
    expect([...batches][0]).toMatch(/^[0-9a-f-]{36}$/);
    expect(mocks.attachDocumentToRecord.mock.calls[0].slice(0, 2)).toEqual(["BANK_PAYMENT", "p1"]);
    expect(reported.mock.calls.map((call) => call[0])).toEqual([
      { path: "2025/1-CHQ-55-p1.png", type: "CHEQUE_COPY" },
      { path: "2025/2-CHQ-55-p2.png", type: "CHEQUE_COPY" },
      { path: "2025/3-12 INVOICE.pdf", type: "INVOICE" },
    ]);
  });

  it("numbers new pages after the stored ones of their type", async () => {
    await renderDialog({ recordData: { ...RECORD, documents: [{ path: "2025/c.png", type: "CHEQUE_COPY" }, "legacy.pdf"] } });
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument());
    await pickInto("CHEQUE_COPY", [file("a.png"), file("b.jpg")]);
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls).toEqual([
      "upload CHQ-55-p2.png",
      "upload CHQ-55-p3.jpg",
      "attach 2025/1-CHQ-55-p2.png as CHEQUE_COPY",
      "attach 2025/2-CHQ-55-p3.jpg as CHEQUE_COPY",
    ]);
  });

  it("keeps a page whose upload failed in its tile with the error and stays open; the rest is attached once", async () => {
    const reported = vi.fn();
    await renderDialog({ onUploadComplete: reported });
    await pickInto("CHEQUE_COPY", [file("a.png")]);
    await pickInto("INVOICE", [file("bill.png")]);
    mocks.uploadFile.mockImplementationOnce(async (name: string) => {
      mocks.calls.push(`upload ${name}`);
      return "2025/a.png";
    });
    mocks.uploadFile.mockImplementationOnce(async () => {
      throw new Error("disk full");
    });
    await press("Upload");

    await waitFor(() => expect(within(tile("INVOICE")).getByRole("alert")).toHaveTextContent("Not uploaded: disk full"));
    expect(mocks.toast.error).toHaveBeenCalledWith("Failed to upload INVOICE: disk full");
    expect(mocks.calls).toEqual(["upload CHQ-55.png", "attach 2025/a.png as CHEQUE_COPY"]);
    expect(openChanges).not.toHaveBeenCalledWith(false);
    expect(finishButton()).toHaveTextContent("Upload");
    expect(finishButton()).toBeEnabled();

    // The next press uploads only the failed page; the attached one is not attached again.
    mocks.calls = [];
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls).toEqual(["upload 12 INVOICE.png", "attach 2025/1-12 INVOICE.png as INVOICE"]);
    expect(reported).toHaveBeenCalledTimes(2);
  });

  it("attaches the replacement of a stored page before detaching the old one", async () => {
    const deleted = vi.fn();
    await renderDialog({
      recordData: { ...RECORD, documents: [{ path: "2025/old.png", type: "OTHERS" }] },
      onAttachmentDeleted: deleted,
    });
    await waitFor(() => expect(within(tile("OTHERS")).getByText("1 PAGE")).toBeInTheDocument());
    fireEvent.click(within(tile("OTHERS")).getByRole("button", { name: "Replace this page" }));
    await act(async () => choose([file("new.png")]));
    expect(finishButton()).toHaveTextContent("Upload");
    await press("Upload");

    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls).toEqual(["upload 12 OTHERS.png", "attach 2025/1-12 OTHERS.png as OTHERS", "detach 2025/old.png"]);
    expect(deleted).toHaveBeenCalledWith({ path: "2025/old.png", type: "OTHERS" });
  });

  it("keeps the replaced page attached when attaching its replacement fails", async () => {
    await renderDialog({ recordData: { ...RECORD, documents: [{ path: "2025/old.png", type: "OTHERS" }] } });
    await waitFor(() => expect(within(tile("OTHERS")).getByText("1 PAGE")).toBeInTheDocument());
    fireEvent.click(within(tile("OTHERS")).getByRole("button", { name: "Replace this page" }));
    await act(async () => choose([file("new.png")]));
    mocks.attachDocumentToRecord.mockRejectedValueOnce(new Error("record locked"));
    await press("Upload");

    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("record locked"));
    expect(mocks.deleteAttachment).not.toHaveBeenCalled();
    expect(openChanges).not.toHaveBeenCalledWith(false);
    // The uploaded replacement still waits for its attach: the button and a close request say so.
    await waitFor(() => expect(finishButton()).toHaveTextContent("Upload"));
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(await screen.findByRole("alertdialog")).toHaveTextContent("Pending Uploads");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Stay" })));

    mocks.calls = [];
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls).toEqual(["attach 2025/1-12 OTHERS.png as OTHERS", "detach 2025/old.png"]);
  });

  it("uploads without attaching for a record not saved yet and reports each page", async () => {
    const reported = vi.fn();
    await renderDialog({ recordId: undefined, onUploadComplete: reported });
    await pickInto("PAYMENT_VOUCHER", [file("pv.png")]);
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls).toEqual(["upload PV-12.png"]);
    expect(reported).toHaveBeenCalledWith({ path: "2025/1-PV-12.png", type: "PAYMENT_VOUCHER" });
  });

  it("names a picked picture without extension with its type's, so that it is stored as what it is", async () => {
    await renderDialog();
    await pickInto("CHEQUE_COPY", [file("scan", 3, "image/png"), file("....", 3, "image/jpeg")]);
    await pickInto("INVOICE", [file("statement", 3, "application/pdf")]);
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.calls.filter((call) => call.startsWith("upload "))).toEqual([
      "upload CHQ-55-p1.png",
      "upload CHQ-55-p2.jpg",
      "upload 12 INVOICE.pdf",
    ]);
  });

  it.each<[string, (files: File[]) => Promise<void>]>([
    ["picked", (files) => pickInto("CHEQUE_COPY", files)],
    [
      "dropped",
      async (files) => {
        const bytes = new Map<string, ArrayBuffer>();
        for (const f of files) bytes.set(`/home/u/${f.name}`, await f.arrayBuffer());
        mocks.readFileBytes.mockImplementation(async (path: string) => new Uint8Array(bytes.get(path)!));
        dragOver(20);
        await dropAt([...bytes.keys()], 20);
      },
    ],
  ])("types a %s file without extension or type by its first bytes, and names it so", async (_, add) => {
    await renderDialog();
    const png = new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13])], "scan");
    await add([png, new File(["plain words"], "notes")]);
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("2 PAGES")).toBeInTheDocument());
    await waitFor(() => expect(finishButton()).toHaveTextContent("Upload"));
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    // Bytes that show no picture or PDF leave the name as it was.
    expect(mocks.uploadFile.mock.calls.map(([name]) => name)).toEqual(["CHQ-55-p1.png", "CHQ-55-p2"]);
  });

  it("skips empty picked files", async () => {
    await renderDialog();
    await pickInto("INVOICE", [file("empty.png", 0), file("full.png")]);
    expect(within(tile("INVOICE")).getByText("1 PAGE")).toBeInTheDocument();
  });
});

describe("attach dialog: tiles and header", () => {
  const config = (documentType: string, isRequired = false, requiredFor: string | null = null) => ({
    mainType: "BANK_PAYMENT",
    documentType,
    namingFormat: null,
    isRequired,
    requiredFor,
  });

  it("shows a tile per configured type, marks the required ones and the record's facts", async () => {
    mocks.getDocumentConfigs.mockResolvedValue([
      config("CHEQUE_COPY", true, "cheque, tt"),
      config("PAYMENT_VOUCHER", true),
      config("INVOICE", true, "CASH"),
      config("OTHERS"),
      config("TT_COPY"),
    ]);
    await renderDialog();
    await waitFor(() => expect(screen.getByRole("region", { name: "TT COPY" })).toBeInTheDocument());
    const headings = screen.getAllByRole("heading", { level: 3 }).map((heading) => heading.textContent);
    expect(headings).toEqual(["CHEQUE COPY*", "PAYMENT VOUCHER*", "INVOICE", "OTHERS", "TT COPY"]);
    expect(tile("CHEQUE_COPY").parentElement).toHaveClass("grid-cols-3");
    const dialog = screen.getByRole("dialog");
    for (const text of ["Attach Documents", "BANK PAYMENT", "CHEQUE", "Reference12", "Chq No55", "Date01 Mar 2025"]) {
      expect(dialog).toHaveTextContent(text);
    }
  });

  it("keeps the entity type's own tiles when the configurations cannot be loaded", async () => {
    mocks.getDocumentConfigs.mockRejectedValue(new Error("offline"));
    await renderDialog();
    expect(screen.getAllByRole("heading", { level: 3 }).map((heading) => heading.textContent)).toEqual([
      "CHEQUE COPY",
      "PAYMENT VOUCHER",
      "INVOICE",
      "OTHERS",
    ]);
    expect(tile("CHEQUE_COPY").parentElement).toHaveClass("grid-cols-2");
  });

  it("shows the run as busy and ignores close requests until it ends", async () => {
    let stored: (path: string) => void = () => undefined;
    mocks.uploadFile.mockImplementationOnce(() => new Promise<string>((done) => (stored = done)));
    await renderDialog();
    await pickInto("INVOICE", [file("a.png")]);
    await press("Upload");
    expect(finishButton()).toHaveTextContent("Uploading...");
    expect(finishButton()).toBeDisabled();
    expect(screen.getByRole("tablist").parentElement).toHaveAttribute("inert");
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.queryByRole("alertdialog")).not.toBeInTheDocument();
    expect(openChanges).not.toHaveBeenCalled();
    await waitFor(() => expect(mocks.uploadFile).toHaveBeenCalled());
    await act(async () => stored("2025/a.png"));
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    expect(mocks.attachDocumentToRecord).toHaveBeenCalledTimes(1);
  });
});

describe("attach dialog: removing pages", () => {
  it("detaches a stored page at once after asking", async () => {
    const deleted = vi.fn();
    await renderDialog({
      recordData: { ...RECORD, documents: [{ path: "2025/c.png", type: "CHEQUE_COPY" }] },
      onAttachmentDeleted: deleted,
    });
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument());
    fireEvent.click(within(tile("CHEQUE_COPY")).getByRole("button", { name: "Remove page" }));
    const question = await screen.findByRole("alertdialog");
    expect(question).toHaveTextContent(
      "This detaches the page from the record now — the stored file is kept for audit history.",
    );
    await act(async () => fireEvent.click(within(question).getByRole("button", { name: "Remove" })));

    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("Click to select file")).toBeInTheDocument());
    expect(mocks.deleteAttachment).toHaveBeenCalledWith("BANK_PAYMENT", "p1", "2025/c.png");
    expect(mocks.deleteAttachment.mock.calls[0]).toHaveLength(3);
    expect(deleted).toHaveBeenCalledWith({ path: "2025/c.png", type: "CHEQUE_COPY" });
    expect(changes).toEqual([{ type: "BANK_PAYMENT" }]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Page removed");
  });

  it("keeps a stored page whose detach failed and shows the error", async () => {
    await renderDialog({ recordData: { ...RECORD, documents: [{ path: "2025/c.png", type: "CHEQUE_COPY" }] } });
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument());
    mocks.deleteAttachment.mockRejectedValueOnce(new Error("offline"));
    fireEvent.click(within(tile("CHEQUE_COPY")).getByRole("button", { name: "Remove page" }));
    await act(async () =>
      fireEvent.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Remove" })),
    );
    expect(mocks.toast.error).toHaveBeenCalledWith("offline");
    expect(mocks.logger.error).toHaveBeenCalledWith("Failed to delete attachment for CHEQUE_COPY:", expect.any(Error));
    expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument();
    expect(changes).toEqual([]);
  });

  it.each([
    ["a pending page", "p1", [] as unknown[]],
    ["a stored page of a record not saved yet", undefined, [{ path: "2025/c.png", type: "CHEQUE_COPY" }]],
  ])("takes %s out of its tile without a server call", async (_, recordId, documents) => {
    const deleted = vi.fn();
    await renderDialog({ recordId, recordData: { ...RECORD, documents }, onAttachmentDeleted: deleted });
    if (documents.length === 0) await pickInto("CHEQUE_COPY", [file("a.png")]);
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument());
    fireEvent.click(within(tile("CHEQUE_COPY")).getByRole("button", { name: "Remove page" }));
    const question = await screen.findByRole("alertdialog");
    const stored = documents.length > 0;
    expect(question).toHaveTextContent(
      stored
        ? "This detaches the page from the record now"
        : "The page has not been uploaded yet, so nothing on the record changes.",
    );
    await act(async () => fireEvent.click(within(question).getByRole("button", { name: "Remove" })));
    expect(within(tile("CHEQUE_COPY")).getByText("Click to select file")).toBeInTheDocument();
    expect(mocks.deleteAttachment).not.toHaveBeenCalled();
    expect(deleted).not.toHaveBeenCalled();
    expect(finishButton()).toHaveTextContent("Close");
  });
});

describe("attach dialog: closing with pending pages", () => {
  it("closes at once when nothing is pending", async () => {
    await renderDialog();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(openChanges).toHaveBeenCalledWith(false);
    expect(mocks.uploadFile).not.toHaveBeenCalled();
  });

  it.each([
    ["Stay", false, []],
    ["Remove & Close", true, []],
    ["Save & Close", true, ["upload CHQ-55.png", "attach 2025/1-CHQ-55.png as CHEQUE_COPY"]],
  ])("asks first; %s", async (answer, closes, calls) => {
    await renderDialog();
    await pickInto("CHEQUE_COPY", [file("a.png")]);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    const question = await screen.findByRole("alertdialog");
    expect(question).toHaveTextContent("Pending Uploads");
    expect(question).toHaveTextContent("You have pending file uploads. What would you like to do?");
    expect(openChanges).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(within(question).getByRole("button", { name: answer })));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).not.toBeInTheDocument());
    if (closes) await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    else expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(openChanges).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(mocks.calls).toEqual(calls);
  });
});

function dragOver(x: number, y = 50) {
  act(() => mocks.drop?.({ type: "over", position: { x, y } }));
}
async function dropAt(paths: string[], x: number, y = 50) {
  await act(async () => mocks.drop?.({ type: "drop", paths, position: { x, y } }));
}

describe("attach dialog: files dropped on the window", () => {
  it("adds the files dropped over a tile, read through the native side, skipping empty ones", async () => {
    mocks.readFileBytes.mockImplementation(async (path: string) =>
      path.endsWith("empty.png") ? new Uint8Array() : new Uint8Array([1, 2]),
    );
    await renderDialog();
    dragOver(2 * TILE_WIDTH + 20);
    await waitFor(() => expect(tile("INVOICE")).toHaveClass("ring-2"));
    expect(tile("CHEQUE_COPY")).toHaveClass("opacity-50");
    await dropAt(["/home/u/scan.PDF", "C:\\x\\empty.png"], 2 * TILE_WIDTH + 20);

    await waitFor(() => expect(within(tile("INVOICE")).getByText("1 PAGE")).toBeInTheDocument());
    expect(mocks.readFileBytes.mock.calls.map((call) => call[0])).toEqual(["/home/u/scan.PDF", "C:\\x\\empty.png"]);
    expect(tile("CHEQUE_COPY")).not.toHaveClass("opacity-50");
    expect(screen.getByRole("button", { name: /^Preview INVOICE page 1/ })).toBeInTheDocument();
    await press("Upload");
    await waitFor(() => expect(openChanges).toHaveBeenCalledWith(false));
    const [name, bytes] = mocks.uploadFile.mock.calls[0];
    expect([name, [...bytes]]).toEqual(["12 INVOICE.PDF", [1, 2]]);
  });

  it.each([
    ["outside every tile", 5 * TILE_WIDTH, ["/a.png"], "warning", "Hover over a document tile before dropping the file"],
    ["with only empty files", 20, ["/a.png", "/b.png"], "error", "File is empty — try again"],
  ])("a drop %s is refused with a message", async (_, x, paths, level, text) => {
    mocks.readFileBytes.mockResolvedValue(new Uint8Array());
    await renderDialog();
    dragOver(x);
    await dropAt(paths, x);
    await waitFor(() => expect(mocks.toast[level as "warning" | "error"]).toHaveBeenCalledWith(text));
    for (const type of TYPES) expect(within(tile(type)).getByText("Click to select file")).toBeInTheDocument();
  });

  it("shows a read failure, and the file being read at once, and answers a drop that arrives meanwhile", async () => {
    let finish: (bytes: Uint8Array) => void = () => undefined;
    mocks.readFileBytes.mockImplementationOnce(() => new Promise<Uint8Array>((done) => (finish = done)));
    mocks.readFileBytes.mockRejectedValueOnce("Failed to read file '/gone.png': No such file");
    await renderDialog();
    await dropAt(["/home/u/first scan.png"], 20);
    expect(screen.getByText("Reading first scan.png…")).toBeInTheDocument();
    await dropAt(["/second.png"], 20);
    expect(mocks.readFileBytes).toHaveBeenCalledTimes(1);
    expect(mocks.toast.info).toHaveBeenCalledWith("Still reading first scan.png — drop the next file once it is in");
    await act(async () => finish(new Uint8Array([7])));
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument());
    expect(screen.queryByText(/^Reading /)).toBeNull();

    await dropAt(["/gone.png"], 20);
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Failed to read file '/gone.png': No such file"));
    expect(mocks.logger.error).toHaveBeenCalledWith(
      "Error reading dropped file:",
      "Failed to read file '/gone.png': No such file",
    );
    expect(within(tile("CHEQUE_COPY")).getByText("1 PAGE")).toBeInTheDocument();
  });

  it("asks for each dropped file within the page limit, and keeps the others when one is refused", async () => {
    const refusal = "big.png is too large (60.0 MB); the limit is 50.0 MB";
    mocks.readFileBytes.mockImplementation(async (path: string) => {
      if (path === "/big.png") throw refusal;
      return new Uint8Array([1]);
    });
    await renderDialog();
    await dropAt(["/a.png", "/big.png", "/b.png"], 20);
    await waitFor(() => expect(within(tile("CHEQUE_COPY")).getByText("2 PAGES")).toBeInTheDocument());
    expect(mocks.readFileBytes.mock.calls).toEqual([
      ["/a.png", 50 * 1024 * 1024],
      ["/big.png", 50 * 1024 * 1024],
      ["/b.png", 50 * 1024 * 1024],
    ]);
    expect(mocks.toast.error.mock.calls).toEqual([[refusal]]);
  });

  it("ignores drops while the phone tab is shown", async () => {
    mocks.readFileBytes.mockResolvedValue(new Uint8Array([1]));
    await renderDialog();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "MOBILE SCAN" }));
    await waitFor(() => expect(screen.getByRole("tab", { name: "MOBILE SCAN" })).toHaveAttribute("data-state", "active"));
    await dropAt(["/a.png"], 20);
    expect(mocks.readFileBytes).not.toHaveBeenCalled();
    expect(await screen.findByRole("button", { name: "Show QR code for CHEQUE COPY" })).toBeVisible();
  });
});

describe("attach dialog: many pages", () => {
  it("shows three pages and +3 more of six, and lists all six in the pages dialog", async () => {
    await renderDialog();
    await pickInto(
      "OTHERS",
      ["1", "2", "3", "4", "5", "6"].map((n) => file(`p${n}.png`)),
    );
    const others = tile("OTHERS");
    expect(within(others).getByText("6 PAGES")).toBeInTheDocument();
    expect(within(others).getAllByRole("button", { name: /^Preview OTHERS page/ })).toHaveLength(3);
    const more = within(others).getByRole("button", { name: "Show all 6 pages of OTHERS" });
    expect(more).toHaveTextContent("+3more");
    fireEvent.click(more);
    const pages = await screen.findByRole("dialog", { name: "OTHERS" });
    expect(pages).toHaveTextContent("6 pages · in the order added");
    expect(
      within(pages)
        .getAllByRole("button", { name: /^Preview OTHERS page \d$/ })
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual([1, 2, 3, 4, 5, 6].map((n) => `Preview OTHERS page ${n}`));
  });
});
