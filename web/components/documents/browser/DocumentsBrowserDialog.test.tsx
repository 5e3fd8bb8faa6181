import "@/tests/domStubs";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { RecentDocument } from "@/lib/types";

const mocks = vi.hoisted(() => ({
  getRecentDocuments: vi.fn(),
  preview: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  getRecentDocuments: (...args: unknown[]) => mocks.getRecentDocuments(...args),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
}));
vi.mock("@/lib/api/connection", () => ({ getFileUrl: async (path: string) => `http://files/${path}` }));
vi.mock("../documentPreview", () => ({ openDocumentPreview: mocks.preview }));
vi.mock("sonner", () => ({ toast: mocks.toast }));
vi.mock("../thumbnails/PdfThumbnail", () => ({ PdfThumbnail: () => <span data-testid="pdf-thumbnail" /> }));

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { endSession, noteUserKnown } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import { afterGivenReplies } from "@/tests/untilShown";
import { DocumentsBrowserDialog, type DocumentsBrowserDialogProps } from "./DocumentsBrowserDialog";

const doc = (id: string, extra: Partial<RecentDocument> = {}): RecentDocument => ({
  id,
  filePath: `2025/${id}.png`,
  docType: "CHEQUE_COPY",
  entityId: `p-${id}`,
  originalName: `${id} scan.png`,
  mimeType: "image/png",
  fileSize: 2048,
  ...extra,
});

/** A reply the test settles when it likes. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function renderBrowser(props: Partial<DocumentsBrowserDialogProps> = {}) {
  const onOpenChange = vi.fn();
  const all: DocumentsBrowserDialogProps = { open: true, onOpenChange, entityType: "BANK_PAYMENT", mode: "browse", ...props };
  const view = render(<DocumentsBrowserDialog {...all} />, { wrapper: queryWrapper().wrapper });
  const rerender = (next: Partial<DocumentsBrowserDialogProps>) => view.rerender(<DocumentsBrowserDialog {...all} {...next} />);
  return { onOpenChange, rerender };
}

const cardNames = () => screen.queryAllByRole("button", { name: /^Preview / }).map((b) => b.getAttribute("aria-label"));

beforeEach(() => {
  mocks.getRecentDocuments.mockReset();
  mocks.preview.mockReset();
  mocks.toast.error.mockReset();
  mocks.toast.success.mockReset();
});

describe("looking through recent documents", () => {
  it("asks for the 50 latest of the kind and shows them in the order received, with names and sizes", async () => {
    mocks.getRecentDocuments.mockResolvedValue([
      doc("b"),
      doc("a", { originalName: null, fileSize: 0, filePath: "2025/03/PV-12.pdf", mimeType: "application/pdf" }),
    ]);
    renderBrowser({ entityType: "BANK_RECEIPT" });
    await waitFor(() => expect(cardNames()).toEqual(["Preview b scan.png", "Preview PV-12.pdf"]));
    expect(mocks.getRecentDocuments).toHaveBeenCalledWith("BANK_RECEIPT", 50);
    expect(screen.getByText("Select a document to attach.")).toBeTruthy();
    expect(screen.getByText("2.0 KB")).toBeTruthy();
    // A size of 0 is not shown: one size for two cards.
    expect(screen.getAllByText(/ KB$| B$/)).toHaveLength(1);
    // Without a pick callback no card offers "Attach".
    expect(screen.queryByRole("button", { name: /^Attach / })).toBeNull();
  });

  it("opens the preview over the shown documents at the clicked one, each naming its record", async () => {
    mocks.getRecentDocuments.mockResolvedValue([doc("a"), doc("b", { docType: "INVOICE" })]);
    renderBrowser({ entityType: "BANK_DEPOSIT" });
    fireEvent.click(await screen.findByRole("button", { name: "Preview b scan.png" }));
    expect(mocks.preview).toHaveBeenCalledTimes(1);
    expect(mocks.preview.mock.calls[0][0]).toMatchObject({
      documents: [
        { path: "2025/a.png", type: "CHEQUE_COPY", entityId: "p-a" },
        { path: "2025/b.png", type: "INVOICE", entityId: "p-b" },
      ],
      index: 1,
      entityType: "BANK_DEPOSIT",
    });
  });

  it("shows a document replaced in the preview under its new path", async () => {
    mocks.getRecentDocuments.mockResolvedValue([doc("a", { originalName: null })]);
    renderBrowser();
    fireEvent.click(await screen.findByRole("button", { name: "Preview a.png" }));
    const { onReplaced } = mocks.preview.mock.calls[0][0];
    act(() => onReplaced("2025/a.png", "2025/a-edited.png"));
    await waitFor(() => expect(cardNames()).toEqual(["Preview a-edited.png"]));
  });

  it("says so when there is nothing to show, and shows only the type asked for", async () => {
    mocks.getRecentDocuments.mockResolvedValue([doc("a"), doc("b", { docType: "INVOICE" })]);
    const { rerender } = renderBrowser({ docType: "TT_COPY" });
    expect(await screen.findByText("No recent documents found.")).toBeTruthy();
    expect(screen.getByText("Select a tt copy to attach.")).toBeTruthy();
    rerender({ open: false });
    rerender({ open: true, docType: "INVOICE" });
    await waitFor(() => expect(cardNames()).toEqual(["Preview b scan.png"]));
  });

  it("draws only the rows of cards near the view in a long list", async () => {
    mocks.getRecentDocuments.mockResolvedValue(Array.from({ length: 50 }, (_, index) => doc(`d${index}`)));
    renderBrowser();
    await screen.findByRole("button", { name: "Preview d0 scan.png" });
    const drawn = cardNames().length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(50);
    expect(drawn % 4).toBe(0);
  });
});

describe("loading at each opening", () => {
  it("keeps the list shown, with a spinner, until the new opening's answer; a failure keeps it and says why", async () => {
    mocks.getRecentDocuments.mockResolvedValueOnce([doc("a")]);
    const { rerender } = renderBrowser();
    await screen.findByRole("button", { name: "Preview a scan.png" });
    rerender({ open: false });
    const second = deferred<RecentDocument[]>();
    mocks.getRecentDocuments.mockReturnValueOnce(second.promise);
    rerender({ open: true });
    expect(screen.getByLabelText("Loading documents")).toBeTruthy();
    expect(cardNames()).toEqual(["Preview a scan.png"]);
    second.reject(new Error("socket closed"));
    await waitFor(() =>
      expect(mocks.toast.error).toHaveBeenCalledWith("Failed to load documents", { description: "socket closed" }),
    );
    await waitFor(() => expect(screen.queryByLabelText("Loading documents")).toBeNull());
    expect(cardNames()).toEqual(["Preview a scan.png"]);
    expect(mocks.getRecentDocuments).toHaveBeenCalledTimes(2);
  });

  it("shares a read still under way with the next opening, and shows no answer of an earlier opening over a later one", async () => {
    const first = deferred<RecentDocument[]>();
    const second = deferred<RecentDocument[]>();
    mocks.getRecentDocuments.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { rerender } = renderBrowser();
    rerender({ open: false });
    rerender({ open: true });
    first.resolve([doc("old")]);
    await waitFor(() => expect(cardNames()).toEqual(["Preview old scan.png"]));
    expect(mocks.getRecentDocuments).toHaveBeenCalledTimes(1);

    rerender({ open: false });
    rerender({ open: true });
    second.resolve([doc("new")]);
    await waitFor(() => expect(cardNames()).toEqual(["Preview new scan.png"]));
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });

  it("shows nothing of one user's documents to the next after sign-out", async () => {
    mocks.getRecentDocuments.mockResolvedValueOnce([doc("a")]);
    const { rerender } = renderBrowser();
    await waitFor(() => expect(cardNames()).toEqual(["Preview a scan.png"]));
    rerender({ open: false });
    act(() => endSession());
    // The session gate finds the next user signed in.
    act(() => noteUserKnown());

    const next = deferred<RecentDocument[]>();
    mocks.getRecentDocuments.mockReturnValueOnce(next.promise);
    rerender({ open: true });
    expect(cardNames()).toEqual([]);
    next.resolve([doc("b")]);
    await waitFor(() => expect(cardNames()).toEqual(["Preview b scan.png"]));
  });

  it("loads again while open when a shown document leaves its record, not for other changes", async () => {
    mocks.getRecentDocuments.mockResolvedValueOnce([doc("a"), doc("b")]);
    renderBrowser();
    await screen.findByRole("button", { name: "Preview a scan.png" });
    const change = (data: Record<string, unknown>) =>
      act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", data }));
    change({
      id: "p-a",
      documents: [
        { path: "2025/a.png", type: "CHEQUE_COPY" },
        { path: "x", type: "T" },
      ],
    });
    change({ id: "p-other", documents: [] });
    await afterGivenReplies();
    expect(mocks.getRecentDocuments).toHaveBeenCalledTimes(1);

    mocks.getRecentDocuments.mockResolvedValueOnce([doc("a2"), doc("b")]);
    change({ id: "p-a", documents: [{ path: "2025/a2.png", type: "CHEQUE_COPY" }] });
    await waitFor(() => expect(cardNames()).toEqual(["Preview a2 scan.png", "Preview b scan.png"]));
    expect(mocks.getRecentDocuments).toHaveBeenCalledTimes(2);
  });
});

describe("picking a document to attach", () => {
  it("hands over path and type once, confirms with the file's name and closes", async () => {
    mocks.getRecentDocuments.mockResolvedValue([doc("a"), doc("b")]);
    const onAttach = vi.fn();
    const { onOpenChange } = renderBrowser({ onAttach, docType: "CHEQUE_COPY" });
    const attach = await screen.findByRole("button", { name: "Attach b scan.png" });
    expect(screen.getByText("Select a cheque copy to attach.")).toBeTruthy();
    fireEvent.click(attach);
    fireEvent.click(attach);
    expect(onAttach.mock.calls).toEqual([[{ path: "2025/b.png", type: "CHEQUE_COPY" }]]);
    expect(mocks.toast.success.mock.calls).toEqual([["Document selected", { description: "b scan.png will be attached." }]]);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    // The pick does not also preview.
    expect(mocks.preview).not.toHaveBeenCalled();
  });

  it("offers no Attach on a document the caller already holds", async () => {
    mocks.getRecentDocuments.mockResolvedValue([doc("a"), doc("b")]);
    renderBrowser({ onAttach: vi.fn(), heldPaths: ["2025/a.png"] });
    await screen.findByRole("button", { name: "Attach b scan.png" });
    const cards = screen.getAllByRole("button", { name: /^Preview / }).map((b) => b.parentElement!);
    expect(within(cards[0]).queryByRole("button", { name: /^Attach / })).toBeNull();
    expect(within(cards[1]).getByRole("button", { name: "Attach b scan.png" })).toBeTruthy();
  });
});
