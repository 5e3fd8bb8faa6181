import "@/tests/domStubs";
import { act, cleanup, fireEvent, render as renderPlain, screen, type RenderOptions } from "@testing-library/react";
import type { QueryClient } from "@tanstack/react-query";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuditLogEntry } from "@/lib/types";

const server = vi.hoisted(() => ({
  history: {} as Record<string, AuditLogEntry[]>,
  fail: false,
  requests: [] as string[],
  undo: { success: true } as { success: true } | { success: false; message: string },
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast: toasts }));
vi.mock("@/lib/logger", () => ({ logger: { error: vi.fn(), info: vi.fn(), warn: vi.fn(), debug: vi.fn() } }));
vi.mock("@/components/documents/thumbnails", () => ({
  DocumentsDiff: ({ oldDocuments, newDocuments }: { oldDocuments: unknown; newDocuments: unknown }) => (
    <span data-testid="documents-diff">{JSON.stringify([oldDocuments, newDocuments])}</span>
  ),
}));
vi.mock("@/lib/api", () => ({
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  getAuditLogs: async (entityType: string, entityId: string) => {
    server.requests.push(`${entityType}-${entityId}`);
    if (server.fail) throw new Error("history is unavailable");
    return server.history[entityId] ?? [];
  },
  undoAction: vi.fn(async () => server.undo),
  redoAction: vi.fn(async () => server.undo),
}));

const { FieldHistoryPopover } = await import("./FieldHistoryPopover");
const { RecordHistoryScope } = await import("./RecordHistoryScope");
const { queryWrapper } = await import("@/tests/queryWrapper");
const { recordHistoryQuery } = await import("@/lib/queries");
const { endSession, noteUserKnown } = await import("@/lib/session");
const { DATA_CHANGED, emitWindowEvent } = await import("@/lib/events");
const { untilShown } = await import("@/tests/untilShown");

const change = (id: string, field: string, from: unknown, to: unknown): AuditLogEntry => ({
  id,
  entityType: "BANK_PAYMENT",
  entityId: "p1",
  action: "UPDATE",
  diff: { [field]: { old: from, new: to } },
  changedBy: "Pia",
  createdAt: "2025-03-07T10:00:00.000Z",
  isUndone: false,
});

/** Counts the draws of each cell's content. */
const drawn = new Map<string, number>();
function Content({ id, field }: { id: string; field: string }) {
  const key = `${id}-${field}`;
  drawn.set(key, (drawn.get(key) ?? 0) + 1);
  return <span data-testid={key}>{field}</span>;
}

function Row({ id, fields, disabled = false }: { id: string; fields: string[]; disabled?: boolean }) {
  return (
    <div data-testid={`row-${id}`}>
      <RecordHistoryScope entityType="BANK_PAYMENT" entityId={id} fields={fields} disabled={disabled}>
        {fields.map((field) => (
          <FieldHistoryPopover key={field} field={field}>
            <Content id={id} field={field} />
          </FieldHistoryPopover>
        ))}
      </RecordHistoryScope>
    </div>
  );
}

/** Renders inside the test's cache of server reads, shared by every render of the test. */
let wrapper: RenderOptions["wrapper"];
let client: QueryClient;
const render = (ui: ReactElement) => renderPlain(ui, { wrapper });

const wait = async (ms: number) => {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
};
const hasHistory = (id: string) => expect(cellOf(id).hasAttribute("data-history")).toBe(true);

const cellOf = (id: string) => screen.getByTestId(id).parentElement as HTMLElement;

beforeEach(() => {
  vi.useFakeTimers();
  ({ wrapper, client } = queryWrapper());
  server.history = { p1: [change("2", "ref", "a", "b"), change("1", "amount", 1, 2)] };
  server.fail = false;
  server.requests = [];
  server.undo = { success: true };
  drawn.clear();
  toasts.success.mockReset();
  toasts.error.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("loading a record's history", () => {
  it("asks once per record after the cell was shown 300 ms, however many cells it has", async () => {
    render(
      <>
        <Row id="p1" fields={["ref", "amount", "description"]} />
        <Row id="p2" fields={["ref", "amount"]} />
      </>,
    );
    await wait(299);
    expect(server.requests).toEqual([]);
    await wait(1);
    expect(server.requests.sort()).toEqual(["BANK_PAYMENT-p1", "BANK_PAYMENT-p2"]);
    await untilShown(() => hasHistory("p1-ref"));
    hasHistory("p1-amount");
    expect(cellOf("p1-description").hasAttribute("data-history")).toBe(false);
  });

  it("follows a record's history once for its row, and marks its cells without drawing their content again", async () => {
    render(<Row id="p1" fields={["ref", "amount", "description"]} />);
    const followers = () =>
      client
        .getQueryCache()
        .find({ queryKey: recordHistoryQuery("BANK_PAYMENT", "p1").queryKey })
        ?.getObserversCount();
    expect(followers()).toBe(1);
    await wait(300);
    await untilShown(() => hasHistory("p1-ref"));
    hasHistory("p1-amount");
    expect(followers()).toBe(1);
    expect(Object.fromEntries(drawn)).toEqual({ "p1-ref": 1, "p1-amount": 1, "p1-description": 1 });
  });

  it("asks nothing for a row taken down before the delay, for the flags or while disabled", async () => {
    const { unmount } = render(<Row id="p1" fields={["ref"]} />);
    await wait(100);
    unmount();
    render(
      <>
        <Row id="p2" fields={["pdcEntry", "bankEntry", "bankReconciled"]} />
        <Row id="p3" fields={["ref"]} disabled />
      </>,
    );
    await wait(1000);
    expect(server.requests).toEqual([]);
  });

  it("shows one error for a failed load, not one per cell or record, and asks again when the record changes", async () => {
    server.fail = true;
    render(
      <>
        <Row id="p1" fields={["ref", "amount", "description"]} />
        <Row id="p2" fields={["ref", "amount"]} />
      </>,
    );
    await wait(300);
    // One toast per failed request (not per cell), all under one id, so the user sees one.
    await untilShown(() => expect(toasts.error).toHaveBeenCalledTimes(2));
    expect(new Set(toasts.error.mock.calls.map((call) => call[1]?.id))).toEqual(new Set(["history-load-failed"]));
    expect(server.requests).toHaveLength(2);
    // The failed record is not retried by itself, but a change of it loads it again.
    await wait(1000);
    expect(server.requests).toHaveLength(2);
    server.fail = false;
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p1" }));
    await wait(300);
    await untilShown(() => hasHistory("p1-ref"));
    expect(server.requests).toEqual(["BANK_PAYMENT-p1", "BANK_PAYMENT-p2", "BANK_PAYMENT-p1"]);
  });

  it("loads again once when the record changes elsewhere, and not for another record", async () => {
    render(<Row id="p1" fields={["ref", "amount"]} />);
    await wait(300);
    await untilShown(() => hasHistory("p1-ref"));
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", id: "p2" }));
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "update", id: "p1" }));
    await wait(300);
    expect(server.requests).toEqual(["BANK_PAYMENT-p1"]);
    server.history.p1 = [change("3", "description", "x", "y"), ...server.history.p1];
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", data: { id: "p1" } }));
    await wait(300);
    await untilShown(() => expect(server.requests).toEqual(["BANK_PAYMENT-p1", "BANK_PAYMENT-p1"]));
  });
  it("shows nothing of one user's histories to the next after sign-out", async () => {
    const first = render(<Row id="p1" fields={["ref", "amount"]} />);
    await wait(300);
    await untilShown(() => hasHistory("p1-ref"));
    first.unmount();
    act(() => endSession());
    // The session gate finds the next user signed in.
    act(() => noteUserKnown());

    server.history = { p1: [change("9", "amount", 5, 6)] };
    render(<Row id="p1" fields={["ref", "amount"]} />);
    expect(document.querySelectorAll("[data-history]")).toHaveLength(0);
    await wait(300);
    await untilShown(() => hasHistory("p1-amount"));
    expect(cellOf("p1-ref").hasAttribute("data-history")).toBe(false);
    expect(server.requests).toEqual(["BANK_PAYMENT-p1", "BANK_PAYMENT-p1"]);
  });
});

describe("the popover", () => {
  it("opens for a pointer that rested on the cell before the history arrived", async () => {
    render(<Row id="p1" fields={["ref"]} />);
    fireEvent.pointerEnter(cellOf("p1-ref"));
    expect(screen.queryByText("History: ref")).toBeNull();
    await wait(300);
    await untilShown(() => expect(screen.getByText("History: ref")).toBeTruthy());
  });

  it("shows a change of the documents as the documents removed and added", async () => {
    const before = [{ path: "a.pdf", type: "INVOICE" }];
    const after = [{ path: "b.pdf", type: "INVOICE" }];
    server.history = { p1: [change("5", "documents", before, after)] };
    render(<Row id="p1" fields={["documents"]} />);
    await wait(300);
    await untilShown(() => hasHistory("p1-documents"));
    fireEvent.pointerEnter(cellOf("p1-documents"));
    await untilShown(() => expect(screen.getByTestId("documents-diff").textContent).toBe(JSON.stringify([before, after])));
  });

  it("lists the field's changes on hover and undoes the record's last change, or shows the server's refusal", async () => {
    render(<Row id="p1" fields={["ref"]} />);
    await wait(300);
    await untilShown(() => hasHistory("p1-ref"));
    fireEvent.pointerEnter(cellOf("p1-ref"));
    await untilShown(() => expect(screen.getByText("History: ref")).toBeTruthy());
    expect(screen.getByText("a")).toBeTruthy();
    expect(screen.getByText("b")).toBeTruthy();

    server.undo = { success: false, message: "Cannot undo: the bank payment no longer exists" };
    fireEvent.click(screen.getByRole("button", { name: "Undo last change" }));
    await untilShown(() => expect(toasts.error).toHaveBeenCalledWith("Cannot undo: the bank payment no longer exists"));
    expect(server.requests).toHaveLength(1);

    server.undo = { success: true };
    fireEvent.click(screen.getByRole("button", { name: "Undo last change" }));
    await untilShown(() => expect(toasts.success).toHaveBeenCalledWith("Action undone"));
    await wait(0);
    await untilShown(() => expect(server.requests).toHaveLength(2));
  });
});
