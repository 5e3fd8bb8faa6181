import "@/tests/domStubs";
import { act, fireEvent, render as renderPlain, screen, waitFor, within } from "@testing-library/react";
import { queryWrapper } from "@/tests/queryWrapper";
import { createRef, type ReactElement } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  calls: [] as [string, unknown[]][],
  files: new Map<string, { id: string; filePath: string }[]>(),
  failComplete: new Set<string>(),
  failRemove: false,
  toast: { success: vi.fn(), error: vi.fn() },
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
const record =
  (name: string) =>
  (...args: unknown[]) => {
    mocks.calls.push([name, args]);
  };
vi.mock("@/lib/api", () => ({
  createMobileUploadSession: async (...args: [string, string, string?]) => {
    record("create")(...args);
    return { id: `s-${args[1]}`, status: "PENDING" };
  },
  getMobileUploadFiles: async (id: string) => {
    record("files")(id);
    return mocks.files.get(id) ?? [];
  },
  deleteMobileUploadFile: async (id: string) => {
    record("delete")(id);
    if (mocks.failRemove) throw new Error("page is gone");
  },
  completeMobileUpload: async (id: string, names: string[]) => {
    record("complete")(id, names);
    if (mocks.failComplete.has(id)) throw new Error("refused");
  },
  cancelMobileUploadSession: async (id: string) => record("cancel")(id),
  getFileUrl: async (path: string) => `http://server/attachments/${path}`,
  getMobileServerUrl: () => "http://server",
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: mocks.logger,
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { DATA_CHANGED, WS_RECONNECTED, emitWindowEvent } from "@/lib/events";
import { forgetConnectionUser, noteUserKnown } from "@/lib/session";
import type { MobilePanelHandle } from "../attach/types";
import { MobileUploadPanel, type MobileUploadPanelProps } from "./MobileUploadPanel";

const TYPES = ["CHEQUE_COPY", "PAYMENT_VOUCHER", "INVOICE"];
const configs = TYPES.map((documentType) => ({
  mainType: "BANK_PAYMENT",
  documentType,
  namingFormat: null,
  isRequired: false,
  requiredFor: null,
}));
const callsOf = (name: string) => mocks.calls.filter(([n]) => n === name).map(([, args]) => args);

function renderPanel(props: Partial<MobileUploadPanelProps> = {}) {
  const handle = createRef<MobilePanelHandle>();
  const onPendingChange = vi.fn();
  const onUploadComplete = vi.fn();
  const all: MobileUploadPanelProps = {
    documentConfigs: configs,
    mainType: "BANK_PAYMENT",
    recordId: "p1",
    recordData: { pvNo: "88" },
    open: true,
    activeTab: "mobile",
    existingCounts: {},
    onPendingChange,
    onUploadComplete,
    ...props,
  };
  const view = render(<MobileUploadPanel ref={handle} {...all} />);
  const rerender = (change: Partial<MobileUploadPanelProps>) =>
    view.rerender(<MobileUploadPanel ref={handle} {...all} {...change} />);
  return { handle, onPendingChange, onUploadComplete, rerender };
}

const tile = (shownType: string) => screen.getByRole("group", { name: shownType });

/** The phone sends a page into a session and the server says so. */
async function landPage(sessionId: string, id: string, filePath = `f/${id}.jpg`) {
  mocks.files.set(sessionId, [...(mocks.files.get(sessionId) ?? []), { id, filePath }]);
  await act(async () => emitWindowEvent(DATA_CHANGED, { action: "attachment_uploaded", session_id: sessionId }));
}

/** Every render of a test shares one cache of server reads, as the page's components do. */
let wrapper: ReturnType<typeof queryWrapper>["wrapper"];
beforeEach(() => {
  wrapper = queryWrapper().wrapper;
});
const render = (ui: ReactElement) => renderPlain(ui, { wrapper });

beforeEach(() => {
  mocks.calls.length = 0;
  mocks.files.clear();
  mocks.failComplete.clear();
  mocks.failRemove = false;
  vi.clearAllMocks();
});

describe("phone panel sessions", () => {
  it("makes one session per type one after the other, and only refreshes them when the tab is shown again", async () => {
    const { rerender } = renderPanel({ activeTab: "desktop" });
    expect(callsOf("create")).toEqual([]);
    rerender({ activeTab: "mobile" });
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    expect(callsOf("create")).toEqual(TYPES.map((type) => ["BANK_PAYMENT", type, "p1"]));
    await waitFor(() => expect(within(tile("INVOICE")).getByText("WAITING")).toBeInTheDocument());
    expect(
      within(tile("PAYMENT VOUCHER"))
        .getByRole("button", { name: "Show QR code for PAYMENT VOUCHER" })
        .querySelector("[data-upload-address]"),
    ).toHaveAttribute("data-upload-address", "http://server/m-upload.html?sessionId=s-PAYMENT_VOUCHER");

    rerender({ activeTab: "desktop" });
    rerender({ activeTab: "mobile" });
    await waitFor(() => expect(callsOf("files")).toHaveLength(3));
    expect(callsOf("create")).toHaveLength(3);
  });

  it("makes sessions without a record id for a record not saved yet", async () => {
    renderPanel({ recordId: undefined });
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    expect(callsOf("create").map((args) => args[2])).toEqual([undefined, undefined, undefined]);
  });

  it("shows pages landing in its own sessions and ignores those of other dialogs", async () => {
    const { onPendingChange } = renderPanel();
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    await landPage("s-of-another-dialog", "x");
    expect(callsOf("files")).toEqual([]);
    await landPage("s-CHEQUE_COPY", "a");
    await landPage("s-CHEQUE_COPY", "b");
    await waitFor(() => expect(within(tile("CHEQUE COPY")).getByText("2 PAGES")).toBeInTheDocument());
    const previews = within(tile("CHEQUE COPY")).getAllByRole("button", { name: /^Preview CHEQUE COPY page/ });
    expect(previews[0].querySelector("img")?.getAttribute("src")).toMatch(/^http:\/\/server\/attachments\/f\/a\.jpg\?v=\d+$/);
    // The pending flag is passed on from an effect, which may run after the page is drawn.
    await waitFor(() => expect(onPendingChange).toHaveBeenLastCalledWith(true));
  });

  it("reads its sessions again after a reconnection once the user is known on the new connection, not before", async () => {
    renderPanel();
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    mocks.files.set("s-INVOICE", [{ id: "a", filePath: "f/a.jpg" }]);
    act(() => forgetConnectionUser());
    await act(async () => emitWindowEvent(WS_RECONNECTED, { userResumed: false }));
    expect(callsOf("files")).toEqual([]);

    act(() => noteUserKnown());
    await waitFor(() => expect(within(tile("INVOICE")).getByText("1 PAGE")).toBeInTheDocument());
    expect(callsOf("files")).toEqual(TYPES.map((type) => [`s-${type}`]));
  });

  it("shows the QR code again once the only page is removed, and keeps a page whose removal fails", async () => {
    const { onPendingChange } = renderPanel();
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    await landPage("s-INVOICE", "a");
    const invoice = tile("INVOICE");
    await waitFor(() => expect(within(invoice).getByText("1 PAGE")).toBeInTheDocument());

    mocks.failRemove = true;
    fireEvent.click(within(invoice).getByRole("button", { name: "Remove page" }));
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("page is gone"));
    expect(within(invoice).getByText("1 PAGE")).toBeInTheDocument();

    mocks.failRemove = false;
    fireEvent.click(within(invoice).getByRole("button", { name: "Remove page" }));
    await waitFor(() => expect(within(invoice).getByRole("button", { name: "Show QR code for INVOICE" })).toBeInTheDocument());
    expect(callsOf("delete")).toEqual([["a"], ["a"]]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Page removed");
    await waitFor(() => expect(onPendingChange).toHaveBeenLastCalledWith(false));
  });

  it("shows a type's code in Add a page and gives the focus back to its tile when done", async () => {
    renderPanel();
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    const opener = await screen.findByRole("button", { name: "Show QR code for INVOICE" });
    opener.focus();
    fireEvent.click(opener);
    const add = await screen.findByRole("dialog", { name: "Add a page" });
    expect(add).toHaveTextContent("Scan with your phone to add another INVOICE page.");
    expect(add.querySelector("[data-upload-address]")).toHaveAttribute(
      "data-upload-address",
      "http://server/m-upload.html?sessionId=s-INVOICE",
    );
    fireEvent.click(within(add).getByRole("button", { name: "Done" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Add a page" })).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it("counts the record's documents of a type without pages", async () => {
    renderPanel({ existingCounts: { CHEQUE_COPY: 2 } });
    await waitFor(() => expect(within(tile("CHEQUE COPY")).getByText("2 ON RECORD")).toBeInTheDocument());
  });
});

describe("phone panel finishing", () => {
  it("completes each session holding pages with the names of its pages and reports them", async () => {
    const { handle, onUploadComplete } = renderPanel();
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    await landPage("s-PAYMENT_VOUCHER", "a", "f/IMG_1.jpg");
    await landPage("s-PAYMENT_VOUCHER", "b", "g/IMG_2.png");
    await landPage("s-INVOICE", "c", "h/bill.pdf");
    await waitFor(() => expect(within(tile("INVOICE")).getByText("1 PAGE")).toBeInTheDocument());
    mocks.failComplete.add("s-INVOICE");

    let outcome: unknown;
    await act(async () => {
      outcome = await handle.current!.finalizeAllSessions();
    });
    expect(callsOf("complete")).toEqual([
      ["s-PAYMENT_VOUCHER", ["PV-88-p1.jpg", "PV-88-p2.png"]],
      ["s-INVOICE", ["88 INVOICE.pdf"]],
    ]);
    expect(outcome).toEqual([
      { type: "PAYMENT_VOUCHER", success: true },
      { type: "INVOICE", success: false, error: "refused" },
    ]);
    expect(onUploadComplete.mock.calls.map(([document]) => document)).toEqual([
      { path: "f/IMG_1.jpg", type: "PAYMENT_VOUCHER" },
      { path: "g/IMG_2.png", type: "PAYMENT_VOUCHER" },
    ]);
    expect(mocks.toast.success).toHaveBeenCalledWith("2 documents attached");
    expect(mocks.toast.error).toHaveBeenCalledWith("1 document type failed to attach");
    expect(handle.current!.hasPending()).toBe(true);
    await waitFor(() => expect(within(tile("PAYMENT VOUCHER")).queryByText("2 PAGES")).toBeNull());
  });

  it("cancels every session at Remove & Close, those without pages too, and forgets them", async () => {
    const { handle } = renderPanel();
    await waitFor(() => expect(callsOf("create")).toHaveLength(3));
    await landPage("s-CHEQUE_COPY", "a");
    await waitFor(() => expect(handle.current!.hasPending()).toBe(true));
    await act(async () => handle.current!.discardAllSessions());
    expect(callsOf("cancel")).toEqual(TYPES.map((type) => [`s-${type}`]));
    expect(handle.current!.hasPending()).toBe(false);
  });
});
