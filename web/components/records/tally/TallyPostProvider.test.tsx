import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { TallyPostRecord } from "@/lib/types";

const mocks = vi.hoisted(() => ({
  getTallySettings: vi.fn(),
  tallyPreviewPost: vi.fn(),
  tallyPost: vi.fn(),
  tallyRevertReconciliation: vi.fn(),
  getTallyPost: vi.fn(),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
  toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() },
  /** What the stand-in preview's confirm hands over. */
  overrides: { current: undefined as Record<string, unknown> | undefined },
}));
vi.mock("@/lib/api", () => ({
  getTallySettings: () => mocks.getTallySettings(),
  tallyPreviewPost: (request: unknown) => mocks.tallyPreviewPost(request),
  tallyPost: (request: unknown) => mocks.tallyPost(request),
  tallyRevertReconciliation: (request: unknown) => mocks.tallyRevertReconciliation(request),
  getTallyPost: (entityType: string, entityId: string) => mocks.getTallyPost(entityType, entityId),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: mocks.logger,
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
// The preview dialog has its own tests; here it only shows what it was given.
vi.mock("./preview/TallyPostPreviewDialog", () => ({
  TallyPostPreviewDialog: (props: {
    open: boolean;
    preview: { narration?: string } | null;
    isBusy: boolean;
    error: string | null;
    history: TallyPostRecord[] | null;
    onClose: () => void;
    onConfirm: (overrides?: Record<string, unknown>) => void;
  }) =>
    props.open && props.preview ? (
      <div role="dialog" aria-label="Voucher preview">
        <p>{props.preview.narration}</p>
        <p data-testid="preview-error">{props.error ?? ""}</p>
        <p data-testid="preview-history">{(props.history ?? []).map((post) => post.status).join(",")}</p>
        <p data-testid="preview-busy">{String(props.isBusy)}</p>
        <button onClick={() => props.onConfirm(mocks.overrides.current)}>Confirm & post</button>
        <button onClick={props.onClose}>Cancel</button>
      </div>
    ) : null,
}));

import { DATA_CHANGED, emitWindowEvent } from "@/lib/events";
import { FLAG_CASES } from "@/tests/flagCases";
import { hintOf } from "@/tests/hints";
import { TallyFlagCell } from "./TallyFlagCell";
import { logger } from "@/lib/logger";
import { queryWrapper } from "@/tests/queryWrapper";
import { TallyPostProvider } from "./TallyPostProvider";

/** Render options giving the page a cache of server reads of this test's own. */
const withCache = () => ({ wrapper: queryWrapper().wrapper });
import { renderTableCell } from "../table/renderTableCell";

const onRowUpdate = vi.fn();
const cheque = { id: "p1", paymentType: "TT", pvDate: "2025-03-01T00:00:00.000Z", bankEntry: "" };
const REQUEST = { entityType: "BANK_PAYMENT", entityId: "p1", flagKind: "BANK_ENTRY" };
const PREVIEW = { flagKind: "BANK_ENTRY", narration: "TT Issued to Gulf", lines: [], willBeBlocked: false };

function Page({ row = cheque, flagKind = "BANK_ENTRY" as const, value = row.bankEntry as unknown }) {
  return (
    <TallyPostProvider onRowUpdate={onRowUpdate}>
      <TallyFlagCell
        entityType="BANK_PAYMENT"
        entityId={String(row.id)}
        flagKind={flagKind}
        value={value}
        row={row}
        isPending={false}
        fallback={<span>plain box</span>}
      />
    </TallyPostProvider>
  );
}

async function shown(ui = <Page />) {
  const view = render(ui, withCache());
  await screen.findByRole("checkbox", { name: "Bank entry" });
  return view;
}

const box = () => screen.getByRole("checkbox", { name: "Bank entry", hidden: true }) as HTMLInputElement;
const button = () => screen.getByRole("button", { name: /^Bank entry:/, hidden: true });
const tooltip = () => hintOf(box());

/** A promise the test settles. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  vi.clearAllMocks();
  mocks.overrides.current = undefined;
  mocks.getTallySettings.mockResolvedValue({ enabled: true });
  mocks.tallyPreviewPost.mockResolvedValue(PREVIEW);
  mocks.getTallyPost.mockResolvedValue([{ id: "h1", flagKind: "BANK_ENTRY", status: "FAILED" }]);
});

describe("posting on and off", () => {
  it.each<[string, () => void, string]>([
    ["off in the settings", () => mocks.getTallySettings.mockResolvedValue({ enabled: false }), "plain box"],
    ["settings without the switch", () => mocks.getTallySettings.mockResolvedValue({}), "plain box"],
    ["the settings cannot be read", () => mocks.getTallySettings.mockRejectedValue(new Error("offline")), "plain box"],
  ])("shows the plain box when %s", async (_name, arrange, text) => {
    arrange();
    const { client, wrapper } = queryWrapper();
    render(<Page />, { wrapper });
    // The settings read has ended, and the page shows what it made of them.
    await waitFor(() => {
      expect(mocks.getTallySettings).toHaveBeenCalled();
      expect(client.isFetching()).toBe(0);
    });
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole("checkbox")).toBeNull();
  });

  it("logs a settings failure", async () => {
    const logged = vi.spyOn(logger, "error").mockImplementation(() => undefined);
    mocks.getTallySettings.mockRejectedValue(new Error("offline"));
    render(<Page />, withCache());
    await waitFor(() => expect(logged).toHaveBeenCalledWith("[Query] get_tally_settings failed:", expect.any(Error)));
  });

  it("reads the settings again at every change of key tally, and only then", async () => {
    mocks.getTallySettings.mockResolvedValue({ enabled: false });
    render(<Page />, withCache());
    await screen.findByText("plain box");
    mocks.getTallySettings.mockResolvedValue({ enabled: true });
    await act(async () => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", data: { id: "p1" } }));
    expect(mocks.getTallySettings).toHaveBeenCalledTimes(1);
    await act(async () => emitWindowEvent(DATA_CHANGED, { key: "tally" }));
    await screen.findByRole("checkbox", { name: "Bank entry" });
    expect(mocks.getTallySettings).toHaveBeenCalledTimes(2);

    mocks.getTallySettings.mockResolvedValue({ enabled: false });
    await act(async () => emitWindowEvent(DATA_CHANGED, { key: "tally" }));
    await screen.findByText("plain box");
  });

  it("shows the plain box without a posting context", () => {
    render(
      <TallyFlagCell
        entityType="BANK_PAYMENT"
        entityId="p1"
        flagKind="BANK_ENTRY"
        value=""
        row={cheque}
        isPending={false}
        fallback={<span>plain box</span>}
      />,
    );
    expect(screen.getByText("plain box")).toBeTruthy();
  });
});

describe("the flag cell", () => {
  it.each(FLAG_CASES)("reads the stored value %j as set: %s", async (value, set) => {
    await shown(<Page value={value} />);
    expect(box().checked).toBe(set);
    expect(tooltip()).toBe(set ? "Uncheck to revert in Tally" : "Post to Tally");
  });

  it("cannot be ticked while a reason holds, and says why", async () => {
    await shown(<Page row={{ ...cheque, pvDate: "" }} />);
    expect(box().disabled).toBe(true);
    expect(tooltip()).toBe("Add the PV date first");
    expect((button() as HTMLButtonElement).disabled).toBe(true);
  });

  it("keeps clicks from the row", async () => {
    const rowClick = vi.fn();
    render(
      <div onClick={rowClick}>
        <Page />
      </div>,
      withCache(),
    );
    fireEvent.click(await screen.findByRole("checkbox", { name: "Bank entry" }));
    expect(rowClick).not.toHaveBeenCalled();
  });
});

describe("asking for the preview", () => {
  it.each<[string, string[] | undefined, string]>([
    ["its guard errors", ["Add the ledger", "Sync first"], "Add the ledger · Sync first"],
    ["no guard errors", undefined, "This entry cannot be posted yet"],
  ])("a refused preview opens nothing and toasts %s", async (_name, guardErrors, text) => {
    mocks.tallyPreviewPost.mockResolvedValue({ ...PREVIEW, willBeBlocked: true, guardErrors });
    await shown();
    await act(async () => fireEvent.click(box()));
    expect(mocks.toast.error).toHaveBeenCalledWith(text);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(box().disabled).toBe(false);
    expect(mocks.getTallyPost).not.toHaveBeenCalled();
  });

  it("marks the flag busy while asked, then opens the preview with the record's history", async () => {
    const answer = deferred<typeof PREVIEW>();
    mocks.tallyPreviewPost.mockReturnValue(answer.promise);
    await shown();
    fireEvent.click(box());
    expect(box().disabled).toBe(true);
    expect(mocks.tallyPreviewPost).toHaveBeenCalledWith(REQUEST);
    await act(async () => answer.resolve(PREVIEW));
    const dialog = await screen.findByRole("dialog", { name: "Voucher preview" });
    expect(within(dialog).getByText("TT Issued to Gulf")).toBeTruthy();
    await waitFor(() => expect(within(dialog).getByTestId("preview-history").textContent).toBe("FAILED"));
    expect(mocks.getTallyPost).toHaveBeenCalledWith("BANK_PAYMENT", "p1");
    expect(box().disabled).toBe(false);
    expect(mocks.tallyPost).not.toHaveBeenCalled();
  });

  it("keeps the history as it was when it cannot be read", async () => {
    mocks.getTallyPost.mockRejectedValue(new Error("offline"));
    await shown();
    await act(async () => fireEvent.click(box()));
    expect(screen.getByTestId("preview-history").textContent).toBe("");
  });

  it("puts a failed preview request under the flag and in a toast, until the next request", async () => {
    mocks.tallyPreviewPost.mockRejectedValueOnce(new Error("Tally is not reachable"));
    await shown();
    await act(async () => fireEvent.click(box()));
    expect(mocks.toast.error).toHaveBeenCalledWith("Tally is not reachable");
    expect(tooltip()).toBe("Tally is not reachable");
    expect(hintOf(button())).toBe("Tally is not reachable");
    expect(box().checked).toBe(false);
    await act(async () => fireEvent.click(box()));
    expect(tooltip()).toBe("Post to Tally");
  });
});

describe("two previews asked for before either answers", () => {
  const second = { ...cheque, id: "p2" };
  const PREVIEWS = { p1: { ...PREVIEW, narration: "First payment" }, p2: { ...PREVIEW, narration: "Second payment" } };

  it.each<[string, ("p1" | "p2")[]]>([
    ["the first answering first", ["p1", "p2"]],
    ["the second answering first", ["p2", "p1"]],
  ])("shows only the one asked for last, %s, so the earlier never replaces it", async (_order, answerOrder) => {
    const answers = { p1: deferred<typeof PREVIEW>(), p2: deferred<typeof PREVIEW>() };
    mocks.tallyPreviewPost.mockImplementation((request: { entityId: "p1" | "p2" }) => answers[request.entityId].promise);
    render(
      <TallyPostProvider onRowUpdate={onRowUpdate}>
        {[cheque, second].map((row) => (
          <TallyFlagCell
            key={row.id}
            entityType="BANK_PAYMENT"
            entityId={row.id}
            flagKind="BANK_ENTRY"
            value=""
            row={row}
            isPending={false}
            fallback={<span>plain box</span>}
          />
        ))}
      </TallyPostProvider>,
      withCache(),
    );
    await waitFor(() => expect(screen.getAllByRole("checkbox", { name: "Bank entry" })).toHaveLength(2));
    const [first, last] = screen.getAllByRole("checkbox", { name: "Bank entry" });
    fireEvent.click(first);
    fireEvent.click(last);
    for (const id of answerOrder) {
      await act(async () => answers[id].resolve(PREVIEWS[id]));
      // The first preview never opens, not even for a moment before the second answers.
      expect(screen.queryByText("First payment")).toBeNull();
    }
    const dialog = await screen.findByRole("dialog", { name: "Voucher preview" });
    expect(within(dialog).getByText("Second payment")).toBeTruthy();
    expect(
      screen.getAllByRole("checkbox", { name: "Bank entry", hidden: true }).map((box) => box.hasAttribute("disabled")),
    ).toEqual([false, false]);
  });
});

describe("the flag cell's hints", () => {
  it.each([
    ["box", box],
    ["button", button],
  ])("close when the %s's click opens the voucher preview", async (_control, control) => {
    await shown();
    fireEvent.pointerMove(control().parentElement!);
    await waitFor(() => expect(screen.getByRole("tooltip").textContent).toBe("Post to Tally"));
    await act(async () => fireEvent.click(control()));
    await screen.findByRole("dialog", { name: "Voucher preview" });
    expect(screen.queryByRole("tooltip")).toBeNull();
  });
});

describe("posting from the preview", () => {
  const row = { id: "p1", bankEntry: "Yes" };
  it.each<
    [
      string,
      Record<string, unknown>,
      { toast: ["success" | "warning" | "error", string]; closes: boolean; rowUpdate: boolean; cell: string; dialog: string },
    ]
  >([
    [
      "SUCCESS",
      { status: "SUCCESS", voucherNumber: "PV-7", ledgerRow: row },
      {
        toast: ["success", "Posted to Tally as voucher PV-7"],
        closes: true,
        rowUpdate: true,
        cell: "Post to Tally",
        dialog: "",
      },
    ],
    [
      "EXISTS",
      { status: "EXISTS", voucherNumber: "12", ledgerRow: row },
      { toast: ["success", "Tally already has voucher 12"], closes: true, rowUpdate: true, cell: "Post to Tally", dialog: "" },
    ],
    [
      "REVERTED",
      { status: "REVERTED", voucherNumber: "12" },
      {
        toast: ["success", "Removed from Tally (voucher 12)"],
        closes: true,
        rowUpdate: false,
        cell: "Post to Tally",
        dialog: "",
      },
    ],
    [
      "MATCHED_REVERTED",
      { status: "MATCHED_REVERTED", ledgerRow: row },
      {
        toast: ["success", "VELK flag cleared; voucher stays in Tally"],
        closes: true,
        rowUpdate: true,
        cell: "Post to Tally",
        dialog: "",
      },
    ],
    [
      "RECON_WRITE_UNSUPPORTED",
      { status: "RECON_WRITE_UNSUPPORTED", ledgerRow: row },
      {
        toast: ["warning", "This Tally build cannot accept reconciliation marks"],
        closes: false,
        rowUpdate: false,
        cell: "Post to Tally",
        dialog: "Tally returned RECON_WRITE_UNSUPPORTED with no reason",
      },
    ],
    [
      "a refusal",
      { status: "FAILED", error: "Ledger Bank X does not exist", ledgerRow: row },
      {
        toast: ["error", "Ledger Bank X does not exist"],
        closes: false,
        rowUpdate: false,
        cell: "Ledger Bank X does not exist",
        dialog: "Ledger Bank X does not exist",
      },
    ],
  ])("%s", async (_name, result, expected) => {
    mocks.tallyPost.mockResolvedValue(result);
    mocks.overrides.current = { narration: "Edited" };
    await shown();
    await act(async () => fireEvent.click(box()));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Confirm & post" })));

    expect(mocks.tallyPost).toHaveBeenCalledWith({ ...REQUEST, overrides: { narration: "Edited" } });
    const [kind, text] = expected.toast;
    expect(mocks.toast[kind]).toHaveBeenCalledWith(text);
    expect(screen.queryByRole("dialog") === null).toBe(expected.closes);
    if (!expected.closes) expect(screen.getByTestId("preview-error").textContent).toBe(expected.dialog);
    expect(onRowUpdate.mock.calls).toEqual(expected.rowUpdate ? [[row]] : []);
    expect(tooltip()).toBe(expected.cell);
    // The history is read again after the post.
    expect(mocks.getTallyPost).toHaveBeenCalledTimes(2);
    expect(box().disabled).toBe(false);
  });

  it("posts without overrides when the preview gave none", async () => {
    mocks.tallyPost.mockResolvedValue({ status: "SUCCESS", voucherNumber: "1" });
    await shown();
    await act(async () => fireEvent.click(box()));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Confirm & post" })));
    expect(mocks.tallyPost).toHaveBeenCalledWith(REQUEST);
  });

  it("keeps the preview open with a failed post's error, ignores closing while posting, and leaves the flag", async () => {
    const answer = deferred<unknown>();
    mocks.tallyPost.mockReturnValue(answer.promise);
    await shown();
    await act(async () => fireEvent.click(box()));
    fireEvent.click(screen.getByRole("button", { name: "Confirm & post" }));
    expect(screen.getByTestId("preview-busy").textContent).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.getByRole("dialog")).toBeTruthy();
    await act(async () => answer.reject(new Error("Connection refused")));
    expect(screen.getByTestId("preview-error").textContent).toBe("Connection refused");
    expect(screen.getByTestId("preview-busy").textContent).toBe("false");
    expect(mocks.toast.error).toHaveBeenCalledWith("Connection refused");
    expect(tooltip()).toBe("Connection refused");
    expect(box().checked).toBe(false);
    expect(onRowUpdate).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("a set flag", () => {
  const setRow = { ...cheque, bankEntry: "Yes" };

  it("posts again at once from its button, without a preview", async () => {
    mocks.tallyPost.mockResolvedValue({ status: "EXISTS", voucherNumber: "12" });
    await shown(<Page row={setRow} />);
    expect(hintOf(button())).toBe("Re-check in Tally");
    await act(async () => fireEvent.click(button()));
    expect(mocks.tallyPreviewPost).not.toHaveBeenCalled();
    expect(mocks.tallyPost).toHaveBeenCalledWith(REQUEST);
    expect(mocks.toast.success).toHaveBeenCalledWith("Tally already has voucher 12");
  });

  it("asks before taking a posting back, with texts that follow the last post", async () => {
    mocks.getTallyPost.mockResolvedValue([{ id: "h1", flagKind: "BANK_ENTRY", status: "MATCHED", voucherNumber: "88" }]);
    await shown(<Page row={setRow} />);
    expect(tooltip()).toBe("Uncheck to revert in Tally");
    await act(async () => fireEvent.click(box()));
    expect(mocks.tallyPost).not.toHaveBeenCalled();
    expect(mocks.tallyPreviewPost).not.toHaveBeenCalled();
    const dialog = await screen.findByRole("alertdialog");
    await within(dialog).findByText("Clear bank entry in VELK?");
    expect(within(dialog).getByTestId("revert-voucher").textContent).toBe("Voucher 88 · bank entry");
  });

  it("drops a history that comes after another confirmation was opened", async () => {
    const first = deferred<TallyPostRecord[]>();
    const second = deferred<TallyPostRecord[]>();
    mocks.getTallyPost.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    await shown(<Page row={setRow} />);
    await act(async () => fireEvent.click(box()));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await act(async () => fireEvent.click(box()));
    await act(async () => first.resolve([{ id: "h1", flagKind: "BANK_ENTRY", status: "MATCHED" }]));
    expect(screen.getByText("Delete the bank entry from Tally?")).toBeTruthy();
    await act(async () => second.resolve([{ id: "h2", flagKind: "BANK_ENTRY", status: "MATCHED_REVERTED" }]));
    expect(screen.getByText("Bank entry already cleared in VELK")).toBeTruthy();
  });

  it.each<[string, () => void, { closes: boolean; error: string | null; cell: string; rowUpdate: boolean }]>([
    [
      "a revert that goes through closes and updates the row",
      () =>
        mocks.tallyRevertReconciliation.mockResolvedValue({
          status: "REVERTED",
          voucherNumber: "12",
          ledgerRow: { id: "p1", bankEntry: "" },
        }),
      { closes: true, error: null, cell: "Uncheck to revert in Tally", rowUpdate: true },
    ],
    [
      "a refused revert keeps the confirmation with its error",
      () => mocks.tallyRevertReconciliation.mockResolvedValue({ status: "LOCKED", error: "Voucher is locked" }),
      { closes: false, error: "Voucher is locked", cell: "Voucher is locked", rowUpdate: false },
    ],
    [
      "a failed revert request keeps the confirmation with its error",
      () => mocks.tallyRevertReconciliation.mockRejectedValue(new Error("Connection refused")),
      { closes: false, error: "Connection refused", cell: "Connection refused", rowUpdate: false },
    ],
  ])("%s", async (_name, arrange, expected) => {
    arrange();
    mocks.getTallyPost.mockResolvedValue([]);
    await shown(<Page row={setRow} />);
    await act(async () => fireEvent.click(box()));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Delete from Tally" })));
    expect(mocks.tallyRevertReconciliation).toHaveBeenCalledWith(REQUEST);
    expect(screen.queryByRole("alertdialog") === null).toBe(expected.closes);
    if (expected.error) {
      expect(screen.getByRole("alert").textContent).toBe(expected.error);
      expect(mocks.toast.error).toHaveBeenCalledWith(expected.error);
    }
    expect(tooltip()).toBe(expected.cell);
    expect(box().checked).toBe(true);
    expect(onRowUpdate).toHaveBeenCalledTimes(expected.rowUpdate ? 1 : 0);
  });

  it("shows the busy label and ignores closing while the revert runs", async () => {
    const answer = deferred<unknown>();
    mocks.tallyRevertReconciliation.mockReturnValue(answer.promise);
    mocks.getTallyPost.mockResolvedValue([]);
    await shown(<Page row={setRow} />);
    await act(async () => fireEvent.click(box()));
    fireEvent.click(screen.getByRole("button", { name: "Delete from Tally" }));
    const busy = screen.getByRole("button", { name: "Reverting…" }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(true);
    expect(box().disabled).toBe(true);
    fireEvent.keyDown(screen.getByRole("alertdialog"), { key: "Escape" });
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    await act(async () => answer.resolve({ status: "REVERTED" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(mocks.toast.success).toHaveBeenCalledWith("Removed from Tally");
  });
});

describe("the table's flag columns", () => {
  it.each<[string, string | undefined, string | undefined, string]>([
    ["without an entity in its meta, posts as the table's records", undefined, "BANK_RECEIPT", "BANK_RECEIPT"],
    ["the meta's entity comes first", "BANK_PAYMENT", "BANK_RECEIPT", "BANK_PAYMENT"],
    ["without either, posts as payments", undefined, undefined, "BANK_PAYMENT"],
  ])("%s", async (_name, tallyEntity, tableEntity, posted) => {
    const record = { id: "r9", realizationDate: "2025-03-01T00:00:00.000Z", pvDate: "2025-03-01T00:00:00.000Z", bankEntry: "" };
    const meta = {
      type: "checkbox" as const,
      tallyFlag: "BANK_ENTRY" as const,
      tallyEntity: tallyEntity as "BANK_PAYMENT" | undefined,
    };
    render(
      <TallyPostProvider>
        {renderTableCell(
          {
            value: "",
            record,
            columnId: "bankEntry",
            column: { accessorKey: "bankEntry", header: "BANK ENTRY", meta },
            entityType: tableEntity,
          },
          meta,
        )}
      </TallyPostProvider>,
      withCache(),
    );
    const flag = await screen.findByRole("checkbox", { name: "Bank entry" });
    await act(async () => fireEvent.click(flag));
    expect(mocks.tallyPreviewPost).toHaveBeenCalledWith({ entityType: posted, entityId: "r9", flagKind: "BANK_ENTRY" });
  });
});
