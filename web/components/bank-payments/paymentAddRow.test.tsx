import "@/tests/domStubs";
import { afterAnswerOf, type } from "@/tests/formTyping";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { createPortal } from "react-dom";
import { useEffect, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AttachDocumentsDialogProps } from "@/components/documents/attach";

const mocks = vi.hoisted(() => ({
  createBankPayment: vi.fn(),
  updateBankPayment: vi.fn(),
  getNextSlNo: vi.fn(),
  checkFieldUniqueness: vi.fn(),
  dialogs: [] as AttachDocumentsDialogProps[],
  toast: { error: vi.fn(), success: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  createBankPayment: (...args: unknown[]) => mocks.createBankPayment(...args),
  updateBankPayment: (...args: unknown[]) => mocks.updateBankPayment(...args),
  getNextSlNo: (...args: unknown[]) => mocks.getNextSlNo(...args),
  checkFieldUniqueness: (...args: unknown[]) => mocks.checkFieldUniqueness(...args),
  recordFieldMemory: () => Promise.resolve(null),
  getFieldMemory: () => Promise.resolve([]),
  listTallyLedgers: () => Promise.resolve([]),
  saveTablePreferences: () => Promise.resolve(null),
  canUserDeleteRecord: () => Promise.resolve(true),
  getAuditLogs: async () => [],
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("@/components/connection", () => ({
  useWs: () => ({ status: { connected: true, url: null, error: null, state: "connected" }, ready: true }),
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));
// The dialog stands in as a button drawn outside the row, as the real dialog is.
vi.mock("@/components/documents/attach", () => ({
  AttachDocumentsDialog: (props: AttachDocumentsDialogProps) => {
    mocks.dialogs.push(props);
    return props.open ? createPortal(<button type="button">in the dialog</button>, document.body) : null;
  },
}));

import { keepUnsavedRowForSignIn, keptRowFor, noteSignedInUser, dropKeptRow } from "@/lib/keptRow";
import { DATA_CHANGED, emitWindowEvent, mergeRecordChange, onWindowEvent, type DataChange } from "@/lib/events";
import { resetFocusTrackingForTests } from "@/components/records/editing/inputFocusUtils";
import { RecordsPageContext } from "@/components/records/page/RecordsPageContext";
import { DataTable } from "@/components/records/table/DataTable";
import type { RecordColumn } from "@/components/records/table/types";
import { queryWrapper } from "@/tests/queryWrapper";
import { stubTableLayout } from "@/tests/tableLayout";
import { afterGivenReplies, untilShown } from "@/tests/untilShown";
import { BankPaymentRowForm } from "./BankPaymentRowForm";
import { normalizePayment, type PaymentRow } from "./paymentRules";

const YEAR = 2025;
const DELETION = {
  kind: "bankPayment",
  message: "This bank payment was deleted by another user; what you typed was not saved.",
} as const;
const COLUMNS: RecordColumn<PaymentRow>[] = [
  { accessorKey: "slNo", header: "SL NO", meta: { type: "number" } },
  { accessorKey: "chequeNo", header: "CHEQUE", meta: { type: "text" } },
  { accessorKey: "ref", header: "Ref", meta: { type: "text" } },
  { accessorKey: "description", header: "DESCRIPTION", meta: { type: "text" } },
  { accessorKey: "amount", header: "AMOUNT", meta: { type: "number" } },
  { accessorKey: "status", header: "STATUS", meta: { type: "select" } },
  { accessorKey: "pdcEntry", header: "PDC", meta: { type: "checkbox" } },
  { accessorKey: "narration", header: "NARRATION", meta: { type: "text" } },
];
const STORED: PaymentRow = normalizePayment({ id: "p1", year: YEAR, slNo: "1", amount: 40, ref: "kept", narration: "N" });

let changes: DataChange[];
let stopListening: () => void;
let restoreLayout: () => void;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
  vi.spyOn(document, "hasFocus").mockImplementation(() => true);
  resetFocusTrackingForTests();
  restoreLayout = stubTableLayout({ container: 500, header: 40, row: 36 });
  for (const mock of [mocks.createBankPayment, mocks.updateBankPayment, mocks.getNextSlNo, mocks.checkFieldUniqueness])
    mock.mockReset();
  mocks.dialogs.length = 0;
  mocks.getNextSlNo.mockResolvedValue(2);
  mocks.checkFieldUniqueness.mockResolvedValue(true);
  mocks.updateBankPayment.mockImplementation(async (id: string, patch: object) => ({ ...made, id, ...patch }));
  changes = [];
  stopListening = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
});

afterEach(() => {
  stopListening();
  act(() => dropKeptRow());
  restoreLayout();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The record the create answers with. */
let made: PaymentRow;

/** The table of a payments page: its rows follow the changes raised, as the page's do. */
function PaymentsTable() {
  const [rows, setRows] = useState<readonly PaymentRow[]>([STORED]);
  useEffect(
    () => onWindowEvent(DATA_CHANGED, (change) => setRows((current) => mergeRecordChange(current, change, "bankPayment"))),
    [],
  );
  return (
    <RecordsPageContext.Provider value={{ rows, year: YEAR, deletion: DELETION }}>
      <button type="button">outside</button>
      <DataTable<PaymentRow>
        columns={COLUMNS}
        data={rows}
        inlineAddRow={BankPaymentRowForm}
        tableId="bank-payments"
        entityType="BANK_PAYMENT"
      />
    </RecordsPageContext.Provider>
  );
}

const form = () => document.querySelector("tr[data-row-form]") as HTMLTableRowElement;
const cellOf = (id: string) => form().querySelector(`td[data-column-id="${id}"]`) as HTMLElement;
const input = (id: string) => cellOf(id).querySelector("input") as HTMLInputElement;
/** The rows the table draws for a record, apart from a row form. */
const recordRows = (id: string) => document.querySelectorAll(`tbody tr[data-row-id="${id}"]:not([data-row-form])`);

/**
 * Adds a payment by Enter and types on into REF while its create is under
 * way; the create's answer comes with the text typed since, so the row stays.
 */
async function createWhileTypingOn() {
  render(<PaymentsTable />, { wrapper: queryWrapper().wrapper });
  // The delete right the table asks for when drawn.
  await afterGivenReplies();
  fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
  await afterAnswerOf(mocks.getNextSlNo);
  let answer: () => void = () => undefined;
  mocks.createBankPayment.mockImplementationOnce(
    (request: object) =>
      new Promise((resolve) => {
        answer = () => {
          made = normalizePayment({ ...request, id: "new1" });
          resolve(made);
        };
      }),
  );
  type(input("amount"), "12");
  fireEvent.keyDown(input("amount"), { key: "Enter" });
  await untilShown(() => expect(mocks.createBankPayment).toHaveBeenCalledTimes(1));
  type(input("ref"), "typed");
  answer();
  await untilShown(() => expect(changes.map((change) => change.action)).toEqual(["create"]));
  await afterGivenReplies();
  expect(input("ref").value).toBe("typed");
  expect(document.activeElement).toBe(input("ref"));
}

describe("the add row whose create went through while the user typed on", () => {
  it("is the created record's row form: the record is drawn once, and leaving saves the text to it", async () => {
    await createWhileTypingOn();
    expect(recordRows("new1")).toHaveLength(0);
    expect(recordRows("p1")).toHaveLength(1);
    expect(form().getAttribute("data-row-form")).toBe("edit");
    expect(form().getAttribute("data-row-id")).toBe("new1");

    act(() => screen.getByRole("button", { name: "outside" }).focus());
    await untilShown(() => expect(form()).toBeNull());
    expect(mocks.updateBankPayment.mock.calls).toEqual([["new1", { ref: "typed" }]]);
    expect(recordRows("new1")).toHaveLength(1);
    expect(mocks.createBankPayment).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => void, object]>([
    [
      "a ticked flag",
      () => {
        const box = within(cellOf("pdcEntry")).getByRole("checkbox");
        act(() => box.focus());
        fireEvent.click(box);
      },
      { pdcEntry: "Yes", status: "COMPLETED" },
    ],
    [
      "a chosen status",
      () => {
        const trigger = within(cellOf("status")).getByRole("combobox");
        act(() => trigger.focus());
        fireEvent.keyDown(trigger, { key: "Enter" });
        fireEvent.click(screen.getByRole("option", { name: "CANCELLED" }));
      },
      { status: "CANCELLED" },
    ],
  ])("saves %s at once, as the record's row form does, and stays open", async (_name, change, patch) => {
    await createWhileTypingOn();
    change();
    await untilShown(() =>
      expect(mocks.updateBankPayment.mock.calls).toEqual([
        ["new1", { ref: "typed" }],
        ["new1", patch],
      ]),
    );
    await afterGivenReplies();
    expect(form()).not.toBeNull();
  });

  it("follows another user's change of the record, and writes the user's change over it", async () => {
    await createWhileTypingOn();
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update", data: { ...made, amount: 99 } }));
    await untilShown(() => expect(input("amount").value).toBe("99"));
    expect(input("ref").value).toBe("typed");
    // The amount typed back to what the create stored is a change over what the server holds now.
    type(input("amount"), "12");
    act(() => screen.getByRole("button", { name: "outside" }).focus());
    await untilShown(() => expect(form()).toBeNull());
    expect(mocks.updateBankPayment.mock.calls).toEqual([
      ["new1", { ref: "typed" }],
      ["new1", { amount: 12 }],
    ]);
  });

  it("links documents attached in it to the created record", async () => {
    await createWhileTypingOn();
    fireEvent.click(within(cellOf("docs")).getByRole("button"));
    expect(mocks.dialogs.at(-1)).toMatchObject({ open: true, recordId: "new1" });
  });

  it("checks a unique value left in it against the other records, not against the record itself", async () => {
    await createWhileTypingOn();
    type(input("chequeNo"), "5");
    act(() => input("ref").focus());
    await untilShown(() => expect(mocks.checkFieldUniqueness).toHaveBeenCalled());
    expect(mocks.checkFieldUniqueness.mock.calls.at(-1)).toEqual(["BANK_PAYMENT", "chequeNo", "000005", YEAR, "new1"]);
  });

  it("keeps its unsaved text over a return to the sign-in page as a change of the record, not as a new row", async () => {
    noteSignedInUser("u1");
    await createWhileTypingOn();
    act(() => keepUnsavedRowForSignIn());
    act(() => noteSignedInUser("u1"));
    expect(keptRowFor("BANK_PAYMENT")).toEqual({ entityType: "BANK_PAYMENT", recordId: "new1", changes: { ref: "typed" } });
  });

  it("goes when the record is deleted elsewhere, saying what was not saved", async () => {
    await createWhileTypingOn();
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "delete", id: "new1" }));
    await untilShown(() => expect(form()).toBeNull());
    expect(mocks.toast.error).toHaveBeenCalledWith(DELETION.message);
    expect(recordRows("new1")).toHaveLength(0);
  });
});

describe("a flag ticked, a status chosen or a field left while the add row's create is under way", () => {
  /** Adds a payment by Enter, makes `change` while its create is under way, then answers the create (or refuses it). */
  async function changeWhileCreating(change: () => void | Promise<void>, refused = false) {
    render(<PaymentsTable />, { wrapper: queryWrapper().wrapper });
    fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
    await afterAnswerOf(mocks.getNextSlNo);
    let answer: () => void = () => undefined;
    mocks.createBankPayment.mockImplementationOnce(
      (request: object) =>
        new Promise((resolve, reject) => {
          answer = () => {
            if (refused) return reject(new Error("Database is locked"));
            made = normalizePayment({ ...request, id: "new1" });
            resolve(made);
          };
        }),
    );
    type(input("amount"), "80");
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    await untilShown(() => expect(mocks.createBankPayment).toHaveBeenCalledTimes(1));
    await change();
    answer();
    await afterGivenReplies();
  }

  const tickFlag = () => {
    const box = within(cellOf("pdcEntry")).getByRole("checkbox");
    act(() => box.focus());
    fireEvent.click(box);
  };
  const chooseStatus = () => {
    const trigger = within(cellOf("status")).getByRole("combobox");
    act(() => trigger.focus());
    fireEvent.keyDown(trigger, { key: "Enter" });
    fireEvent.click(screen.getByRole("option", { name: "CANCELLED" }));
  };

  /** Types into the reference and clicks outside the row. */
  const leaveReference = () => {
    type(input("ref"), "LOST1");
    act(() => screen.getByRole("button", { name: "outside" }).focus());
  };
  /** Types a description (a field whose leave saves after a pause in a saved row) and clicks outside the row. */
  const leaveDescription = async () => {
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    type(description, "Office rent");
    act(() => screen.getByRole("button", { name: "outside" }).focus());
    // The field reports its leave a moment after its blur.
    await act(() => vi.advanceTimersByTimeAsync(300));
  };

  it.each<[string, () => void | Promise<void>, object]>([
    ["a ticked flag", tickFlag, { pdcEntry: "Yes", status: "COMPLETED" }],
    ["a chosen status", chooseStatus, { status: "CANCELLED" }],
    ["a reference typed and left", leaveReference, { ref: "LOST1" }],
    ["a description typed and left", leaveDescription, { description: "Office rent" }],
  ])("saves %s to the created record once it is made; the row then closes as the Enter asked", async (_name, change, patch) => {
    await changeWhileCreating(change);
    await untilShown(() => expect(mocks.updateBankPayment.mock.calls).toEqual([["new1", patch]]));
    await untilShown(() => expect(form()).toBeNull());
    expect(mocks.createBankPayment).toHaveBeenCalledTimes(1);
    expect(mocks.createBankPayment.mock.calls[0][0]).not.toMatchObject(patch);
    expect(changes.map((change) => change.action)).toEqual(["create", "update"]);
    expect(recordRows("new1")).toHaveLength(1);
  });

  it("sends nothing more when the create is refused: the row stays a new row with the flag, which the next Enter creates", async () => {
    await changeWhileCreating(tickFlag, true);
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(form().getAttribute("data-row-form")).toBe("new");
    expect(within(cellOf("pdcEntry")).getByRole("checkbox").getAttribute("data-state")).toBe("checked");
    mocks.createBankPayment.mockImplementationOnce(async (request: object) => {
      made = normalizePayment({ ...request, id: "new1" });
      return made;
    });
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    await untilShown(() => expect(form()).toBeNull());
    expect(mocks.createBankPayment.mock.calls[1][0]).toMatchObject({ pdcEntry: "Yes", status: "COMPLETED" });
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
  });
});

describe("the add row whose create went through with nothing typed since", () => {
  it("closes with its create, and the record is drawn as a row", async () => {
    render(<PaymentsTable />, { wrapper: queryWrapper().wrapper });
    await afterGivenReplies();
    fireEvent.click(screen.getByRole("button", { name: "Add Record" }));
    await afterAnswerOf(mocks.getNextSlNo);
    mocks.createBankPayment.mockImplementationOnce(async (request: object) => {
      made = normalizePayment({ ...request, id: "new1" });
      return made;
    });
    type(input("amount"), "12");
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    await untilShown(() => expect(form()).toBeNull());
    expect(recordRows("new1")).toHaveLength(1);
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
  });
});
