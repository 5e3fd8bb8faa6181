import "@/tests/domStubs";
import { advance, afterAnswerOf, type } from "@/tests/formTyping";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  createBankPayment: vi.fn(),
  updateBankPayment: vi.fn(),
  getNextSlNo: vi.fn(),
  checkFieldUniqueness: vi.fn(),
  recordFieldMemory: vi.fn(),
  toast: { error: vi.fn(), success: vi.fn() },
}));
vi.mock("@/lib/api", () => ({
  createBankPayment: (...args: unknown[]) => mocks.createBankPayment(...args),
  updateBankPayment: (...args: unknown[]) => mocks.updateBankPayment(...args),
  getNextSlNo: (...args: unknown[]) => mocks.getNextSlNo(...args),
  checkFieldUniqueness: (...args: unknown[]) => mocks.checkFieldUniqueness(...args),
  recordFieldMemory: (...args: unknown[]) => mocks.recordFieldMemory(...args),
  getFieldMemory: () => Promise.resolve([]),
  listTallyLedgers: () => Promise.resolve([]),
  formatError: (failure: unknown) => (failure instanceof Error ? failure.message : String(failure)),
  logger: { info: vi.fn(), error: vi.fn(), debug: vi.fn(), warn: vi.fn() },
}));
vi.mock("sonner", () => ({ toast: mocks.toast }));

import { DATA_CHANGED, emitWindowEvent, onWindowEvent, type DataChange } from "@/lib/events";
import { requestLeave } from "@/lib/leaveGuard";
import { resetFocusTrackingForTests } from "@/components/records/editing/inputFocusUtils";
import { DELAYED_SAVE_MS } from "@/components/records/form/RecordRowForm";
import { RecordsPageContext } from "@/components/records/page/RecordsPageContext";
import type { RowFormColumn } from "@/components/records/table/types";
import type { DocumentConfig, PageConfig } from "@/lib/types";
import { BankPaymentRowForm } from "./BankPaymentRowForm";
import { normalizePayment, type PaymentRow } from "./paymentRules";
import { queryWrapper } from "@/tests/queryWrapper";
import { afterGivenReplies, untilShown } from "@/tests/untilShown";

const YEAR = 2025;
const COLUMN_IDS = [
  "select",
  "slNo",
  "paymentType",
  "pvNo",
  "pvDate",
  "chequeNo",
  "ref",
  "favoredTo",
  "description",
  "amount",
  "realizedDate",
  "status",
  "pdcEntry",
  "bankReconciled",
  "narration",
  "actions",
];
const COLUMNS: RowFormColumn[] = COLUMN_IDS.map((id) => ({ id, header: id, width: 120 }));
const TYPES = Object.fromEntries(
  COLUMN_IDS.map((id) => [
    id,
    { type: /Date$/.test(id) ? "date" : ["pdcEntry", "bankReconciled"].includes(id) ? "checkbox" : "text" },
  ]),
) as Record<string, { type: "date" | "checkbox" | "text" }>;

const STORED: PaymentRow = normalizePayment({
  id: "p1",
  year: YEAR,
  slNo: "4",
  paymentType: "TT",
  pvNo: "41",
  pvDate: "2025-03-01T00:00:00.000Z",
  chequeNo: "77",
  favoredTo: "Gulf Traders",
  description: "Rent",
  amount: 500,
  status: "PENDING",
  bankReconciled: "Yes",
  realizedDate: "2025-03-04T00:00:00.000Z",
  narration: "Stored narration",
});

const DELETION = {
  kind: "bankPayment",
  message: "This bank payment was deleted by another user; what you typed was not saved.",
} as const;

let changes: DataChange[];
let stopListening: () => void;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "Date"] });
  vi.spyOn(document, "hasFocus").mockImplementation(() => true);
  resetFocusTrackingForTests();
  for (const mock of [
    mocks.createBankPayment,
    mocks.updateBankPayment,
    mocks.getNextSlNo,
    mocks.checkFieldUniqueness,
    mocks.recordFieldMemory,
  ]) {
    mock.mockReset();
  }
  mocks.toast.error.mockReset();
  mocks.toast.success.mockReset();
  mocks.getNextSlNo.mockResolvedValue(17);
  mocks.checkFieldUniqueness.mockResolvedValue(true);
  mocks.recordFieldMemory.mockResolvedValue(null);
  mocks.updateBankPayment.mockImplementation(async (id: string, patch: object) => ({ ...STORED, id, ...patch }));
  mocks.createBankPayment.mockImplementation(async (request: object) => ({ id: "new1", ...request }));
  changes = [];
  stopListening = onWindowEvent(DATA_CHANGED, (change) => changes.push(change));
});

afterEach(() => {
  stopListening();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

interface FormSetUp {
  documentConfigs?: DocumentConfig[];
  pageConfig?: PageConfig | null;
}

function renderForm(
  row?: PaymentRow,
  requiredFields: Record<string, string[]> = {},
  leaveScope?: object,
  { documentConfigs = [], pageConfig }: FormSetUp = {},
) {
  const onSuccess = vi.fn();
  const onCancel = vi.fn();
  const page = (shown: PaymentRow | undefined) => (
    <RecordsPageContext.Provider value={{ rows: row ? [STORED] : [], year: YEAR, deletion: DELETION }}>
      <button type="button">outside</button>
      <table>
        <tbody>
          <BankPaymentRowForm
            initialData={shown}
            rowIndex={row ? 0 : 3}
            columns={COLUMNS}
            columnTypes={TYPES}
            documentConfigs={documentConfigs}
            pageConfig={pageConfig}
            requiredFields={requiredFields}
            onSuccess={onSuccess}
            onCancel={onCancel}
            leaveScope={leaveScope}
          />
        </tbody>
      </table>
    </RecordsPageContext.Provider>
  );
  const view = render(page(row), { wrapper: queryWrapper().wrapper });
  /** The row as the table shows it after a change, given to the open form as the page does. */
  const showRow = (shown: PaymentRow) => view.rerender(page(shown));
  const form = view.container.querySelector("tr[data-row-form]") as HTMLTableRowElement;
  const cellOf = (id: string) => form.querySelector(`td[data-column-id="${id}"]`) as HTMLElement;
  const input = (id: string) => cellOf(id).querySelector("input") as HTMLInputElement;
  return {
    ...view,
    form,
    cellOf,
    input,
    showRow,
    onSuccess,
    onCancel,
    outside: screen.getByRole("button", { name: "outside" }),
  };
}

describe("leaving fields of an existing row", () => {
  it("saves the changed field when another field of the row takes the focus, and stays open", async () => {
    const { input, onSuccess } = renderForm(STORED);
    type(input("ref"), "INV-9");
    act(() => input("pvNo").focus());
    await untilShown(() => expect(mocks.toast.success).toHaveBeenCalledWith("Saved"));
    expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1);
    expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { ref: "INV-9" });
    expect(changes).toEqual([
      { type: "BankPayment", action: "update", data: expect.objectContaining({ id: "p1", ref: "INV-9" }) },
    ]);
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("closes without sending anything when an unchanged row is left", async () => {
    const { input, outside, onSuccess } = renderForm(STORED);
    act(() => input("ref").focus());
    act(() => outside.focus());
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
  });

  it("keeps the stored status and cheque number of a reconciled row, and pads the cheque number only once edited", async () => {
    const { input, cellOf } = renderForm(STORED);
    expect(within(cellOf("status")).getByRole("combobox")).toHaveTextContent("PENDING");
    expect(input("chequeNo").value).toBe("000077");
    type(input("chequeNo"), "5");
    act(() => input("ref").focus());
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { chequeNo: "000005" }));
    expect(input("chequeNo").value).toBe("000005");
    expect(mocks.checkFieldUniqueness).toHaveBeenCalledWith("BANK_PAYMENT", "chequeNo", "000005", YEAR, "p1");
    expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { chequeNo: "000005" });
  });

  it("marks a taken PV number and neither saves nor closes", async () => {
    mocks.checkFieldUniqueness.mockResolvedValue(false);
    const { input, outside, onSuccess } = renderForm(STORED);
    type(input("pvNo"), "-12");
    expect(input("pvNo").value).toBe("12");
    act(() => outside.focus());
    await untilShown(() => expect(screen.getAllByText("PV no. already exists").length).toBeGreaterThan(0));
    await afterGivenReplies();
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("sends a second edit made while the first is under way once it ends, with only what is new", async () => {
    let answer: (value: unknown) => void = () => undefined;
    mocks.updateBankPayment.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const { input } = renderForm(STORED);
    type(input("ref"), "A");
    act(() => input("pvNo").focus());
    type(input("pvNo"), "42");
    act(() => input("ref").focus());
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalled());
    await afterGivenReplies();
    expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1);
    answer({ ...STORED, ref: "A" });
    await untilShown(() =>
      expect(mocks.updateBankPayment.mock.calls).toEqual([
        ["p1", { ref: "A" }],
        ["p1", { pvNo: "42" }],
      ]),
    );
  });

  it("puts a refused unique value on its field without a toast and stays open", async () => {
    mocks.updateBankPayment.mockRejectedValue(new Error("UNIQUE constraint failed: bank_payments.pvNo"));
    const { input, onSuccess } = renderForm(STORED);
    type(input("ref"), "X");
    fireEvent.keyDown(input("ref"), { key: "Enter" });
    await untilShown(() => expect(screen.getAllByText("PV no. already exists").length).toBeGreaterThan(0));
    await afterGivenReplies();
    expect(mocks.toast.error).not.toHaveBeenCalled();
    expect(onSuccess).not.toHaveBeenCalled();
  });
});

describe("the payment changed on the server while its form is open", () => {
  type View = ReturnType<typeof renderForm>;
  const statusShown = (view: View) => within(view.cellOf("status")).getByRole("combobox").textContent;
  const picker = (view: View, field: string) => within(view.cellOf(field)).getByRole("combobox") as HTMLInputElement;
  /** The form's row follows each save's answer, as the page gives it; stops with the returned function. */
  const followAnswers = (view: View) =>
    onWindowEvent(DATA_CHANGED, (change) => {
      if (change.action === "update") view.showRow(normalizePayment(change.data as Record<string, unknown>));
    });

  it("shows another user's change in every field the user left alone; what the user typed stays, and is all the save sends", async () => {
    const view = renderForm(STORED);
    type(view.input("ref"), "INV-9");
    act(() =>
      view.showRow({
        ...STORED,
        amount: 777.25,
        pvDate: "2025-03-09T00:00:00.000Z",
        favoredTo: "Desert Supplies",
        status: "CANCELLED",
        ref: "From the other user",
      }),
    );
    expect(view.input("amount").value).toBe("777.25");
    expect(view.input("pvDate").value).toBe("09/03/25");
    expect(picker(view, "favoredTo").value).toBe("Desert Supplies");
    expect(statusShown(view)).toContain("CANCELLED");
    expect(view.input("ref").value).toBe("INV-9");
    expect(document.activeElement).toBe(view.input("ref"));

    fireEvent.keyDown(view.input("ref"), { key: "Enter" });
    await untilShown(() => expect(view.onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.updateBankPayment.mock.calls).toEqual([["p1", { ref: "INV-9" }]]);
  });

  it("shows the server's value again after an undo of a saved field; leaving then sends nothing", async () => {
    const view = renderForm(STORED);
    const following = followAnswers(view);
    try {
      type(view.input("amount"), "7");
      act(() => view.input("ref").focus());
      await untilShown(() => expect(changes).toHaveLength(1));
      expect(mocks.updateBankPayment.mock.calls).toEqual([["p1", { amount: 7 }]]);
      expect(view.input("amount").value).toBe("7");
      // Ctrl+Z: the server holds the amount as it was, and says so.
      act(() => view.showRow(STORED));
      expect(view.input("amount").value).toBe("500");
      act(() => view.outside.focus());
      await untilShown(() => expect(view.onSuccess).toHaveBeenCalledTimes(1));
      expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1);
    } finally {
      following();
    }
  });

  it("keeps what was typed during a save over its answer, and another user's change made meanwhile over the values it sent", async () => {
    let server: PaymentRow = STORED;
    let answer: () => void = () => undefined;
    mocks.updateBankPayment.mockImplementationOnce(
      (_id: string, patch: object) => new Promise((resolve) => (answer = () => resolve((server = { ...server, ...patch })))),
    );
    mocks.updateBankPayment.mockImplementation(async (_id: string, patch: object) => (server = { ...server, ...patch }));
    const view = renderForm(STORED);
    const following = followAnswers(view);
    try {
      type(view.input("amount"), "7");
      act(() => view.input("ref").focus());
      await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1));
      // Another user cancels the payment while the amount's save runs; the server holds both when it answers.
      server = { ...server, status: "CANCELLED" };
      act(() => view.showRow(server));
      expect(statusShown(view)).toContain("CANCELLED");
      type(view.input("ref"), "INV-3");
      answer();
      await untilShown(() => expect(changes).toHaveLength(1));
      await afterGivenReplies();
      expect(view.input("amount").value).toBe("7");
      expect(view.input("ref").value).toBe("INV-3");
      expect(statusShown(view)).toContain("CANCELLED");

      act(() => view.outside.focus());
      await untilShown(() => expect(view.onSuccess).toHaveBeenCalledTimes(1));
      expect(mocks.updateBankPayment.mock.calls).toEqual([
        ["p1", { amount: 7 }],
        ["p1", { ref: "INV-3" }],
      ]);
    } finally {
      following();
    }
  });
});

describe("a save asked for while another runs", () => {
  /** The first update waits for `answer`; the others are answered at once. */
  function holdFirstUpdate() {
    const held = { answer: (_value: unknown) => undefined as void };
    mocks.updateBankPayment.mockImplementationOnce(() => new Promise((resolve) => (held.answer = resolve)));
    return held;
  }

  it("sends, when its turn comes, the fields left before it and not the one still being typed; leaving that one saves it", async () => {
    const first = holdFirstUpdate();
    const { input, onSuccess } = renderForm(STORED);
    type(input("ref"), "INV-9");
    act(() => input("chequeNo").focus());
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1));
    // Two more leaves while the first save runs: both wait, as one save.
    type(input("chequeNo"), "78");
    act(() => input("pvNo").focus());
    type(input("pvNo"), "42");
    act(() => input("amount").focus());
    await untilShown(() => expect(mocks.checkFieldUniqueness).toHaveBeenCalledWith("BANK_PAYMENT", "pvNo", "42", YEAR, "p1"));
    await afterGivenReplies();
    // The amount is typed and not left when the first save's answer comes.
    fireEvent.change(input("amount"), { target: { value: "3" } });
    fireEvent.change(input("amount"), { target: { value: "31" } });
    first.answer({ ...STORED, ref: "INV-9" });
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(2));
    await afterGivenReplies();
    expect(mocks.updateBankPayment.mock.calls).toEqual([
      ["p1", { ref: "INV-9" }],
      ["p1", { chequeNo: "000078", pvNo: "42" }],
    ]);
    expect(input("amount").value).toBe("31");
    expect(document.activeElement).toBe(input("amount"));
    // The amount still counts as changed: its leave saves it.
    act(() => input("ref").focus());
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(3));
    expect(mocks.updateBankPayment.mock.calls[2]).toEqual(["p1", { amount: 31 }]);
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("from the delayed save, sends what the row held when it came due, not what is typed in the row since", async () => {
    const first = holdFirstUpdate();
    const { cellOf, input, outside, onSuccess } = renderForm(STORED);
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    type(input("ref"), "INV-9");
    act(() => description.focus());
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1));
    fireEvent.change(description, { target: { value: "Office rent" } });
    act(() => outside.focus());
    // The user is in another window when the delayed save comes due: it waits for the first save, and closes nothing.
    await advance(250);
    const windowFocus = vi.spyOn(document, "hasFocus").mockImplementation(() => false);
    await advance(DELAYED_SAVE_MS);
    windowFocus.mockImplementation(() => true);
    await afterGivenReplies();
    expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1);
    // Back in the row, typing in the amount when the first save's answer comes.
    type(input("amount"), "31");
    first.answer({ ...STORED, ref: "INV-9" });
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(2));
    await afterGivenReplies();
    expect(mocks.updateBankPayment.mock.calls[1]).toEqual(["p1", { description: "Office rent" }]);
    act(() => input("ref").focus());
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(3));
    expect(mocks.updateBankPayment.mock.calls[2]).toEqual(["p1", { amount: 31 }]);
    expect(onSuccess).not.toHaveBeenCalled();
  });
});

describe("a save asked when CHEQUE was left, which waits for the uniqueness check", () => {
  type View = ReturnType<typeof renderForm>;
  /** The payment as the server holds it: each save's answer carries every save before it. */
  let server: PaymentRow;
  const saveOnServer = (patch: object) => (server = { ...server, ...patch });
  const flagBox = (view: View) => within(view.cellOf("pdcEntry")).getByRole("checkbox");
  /** The user clicks the PDC flag: the focus moves to its box, then the click ticks or unticks it. */
  const clickFlag = (view: View) => {
    act(() => flagBox(view).focus());
    fireEvent.click(flagBox(view));
  };

  it.each<[string, (view: View) => Promise<void>, unknown[][]]>([
    [
      "with nothing saved meanwhile, it sends the cheque",
      async (view) => {
        type(view.input("chequeNo"), "301");
        act(() => view.input("ref").focus());
      },
      [["p1", { chequeNo: "000301" }]],
    ],
    [
      "with a flag ticked and saved meanwhile, it does not send the flag's old value back",
      async (view) => {
        type(view.input("chequeNo"), "301");
        clickFlag(view);
        await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1));
      },
      // The flag's save carries every change the row holds, the cheque with it: nothing is left to send after the check.
      [["p1", { chequeNo: "000301", pdcEntry: "Yes", status: "COMPLETED" }]],
    ],
    [
      "asked while the flag's save ran, and the flag unticked and saved after, it does not tick the flag again",
      async (view) => {
        let flagSaved: (value: unknown) => void = () => undefined;
        mocks.updateBankPayment.mockImplementationOnce(
          (_id: string, patch: object) => new Promise((resolve) => (flagSaved = () => resolve(saveOnServer(patch)))),
        );
        clickFlag(view);
        await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1));
        type(view.input("chequeNo"), "301");
        act(() => view.input("ref").focus());
        await untilShown(() => expect(mocks.checkFieldUniqueness).toHaveBeenCalled());
        flagSaved(undefined);
        await untilShown(() => expect(changes).toHaveLength(1));
        clickFlag(view);
        await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(2));
      },
      // Leaving REF for the flag saves the cheque; the flag's own save follows.
      [
        ["p1", { pdcEntry: "Yes", status: "COMPLETED" }],
        ["p1", { chequeNo: "000301" }],
        ["p1", { pdcEntry: "" }],
      ],
    ],
  ])("%s", async (_name, meanwhile, sent) => {
    // The cheque's check answers when the test says; PV NO, left as the form opens there, is answered at once.
    let checked: (free: boolean) => void = () => undefined;
    mocks.checkFieldUniqueness.mockImplementation((_entity: string, field: string) =>
      field === "chequeNo" ? new Promise((resolve) => (checked = resolve)) : Promise.resolve(true),
    );
    server = STORED;
    mocks.updateBankPayment.mockImplementation(async (_id: string, patch: object) => saveOnServer(patch));
    const view = renderForm(STORED);
    // The form's row follows each save's answer, as the table gives it.
    const following = onWindowEvent(DATA_CHANGED, (change) => {
      if (change.action === "update") view.showRow(normalizePayment(change.data as Record<string, unknown>));
    });
    try {
      await meanwhile(view);
      await untilShown(() =>
        expect(mocks.checkFieldUniqueness).toHaveBeenCalledWith("BANK_PAYMENT", "chequeNo", "000301", YEAR, "p1"),
      );
      checked(true);
      await untilShown(() => expect(mocks.updateBankPayment.mock.calls).toEqual(sent));
      await afterGivenReplies();
      expect(mocks.updateBankPayment.mock.calls).toEqual(sent);
      expect(view.input("chequeNo").value).toBe("000301");
      expect(view.onSuccess).not.toHaveBeenCalled();
    } finally {
      following();
    }
  });
});

describe("the required documents", () => {
  const REQUIRED: DocumentConfig[] = [
    { mainType: "BANK_PAYMENT", documentType: "CHEQUE_COPY", isRequired: true, requiredFor: "CHEQUE,TT" },
    { mainType: "BANK_PAYMENT", documentType: "PAYMENT_VOUCHER", isRequired: true, requiredFor: null },
  ];
  const WITH_VOUCHER = normalizePayment({ ...STORED, documents: [{ path: "pv.pdf", type: "PAYMENT_VOUCHER" }] });

  it.each([
    ["a new cheque payment", undefined, "Missing required documents: CHEQUE COPY, PAYMENT VOUCHER"],
    ["an edited TT payment holding its voucher", WITH_VOUCHER, "Missing required documents: CHEQUE COPY"],
  ])("refuse the save of %s and name the missing types", async (_name, row, message) => {
    const { input, onSuccess } = renderForm(row, {}, undefined, { documentConfigs: REQUIRED });
    type(input("ref"), "INV-1");
    fireEvent.keyDown(input("ref"), { key: "Enter" });
    await untilShown(() => expect(mocks.toast.error).toHaveBeenCalledWith(message));
    await afterGivenReplies();
    expect(mocks.createBankPayment).not.toHaveBeenCalled();
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it.each([
    ["the page configuration allows saving without them", STORED, { allowSavingWithoutDocs: true }],
    [
      "the record holds them",
      normalizePayment({
        ...STORED,
        documents: [
          { path: "pv.pdf", type: "PAYMENT_VOUCHER" },
          { path: "c.pdf", type: "CHEQUE_COPY" },
        ],
      }),
      null,
    ],
  ])("let the save through when %s", async (_name, row, pageConfig) => {
    const { input, onSuccess } = renderForm(row, {}, undefined, { documentConfigs: REQUIRED, pageConfig });
    type(input("ref"), "INV-2");
    fireEvent.keyDown(input("ref"), { key: "Enter" });
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { ref: "INV-2" });
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });
});

describe("the delayed save", () => {
  it("saves 5 seconds after the description was left, closing when the focus went outside the row", async () => {
    const { cellOf, outside, onSuccess } = renderForm(STORED);
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    type(description, "Office rent");
    act(() => outside.focus());
    await advance(200 + DELAYED_SAVE_MS - 100);
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    await advance(100);
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { description: "Office rent" });
    expect(mocks.recordFieldMemory).toHaveBeenCalledWith({
      tableId: "bank-payments",
      columnId: "description",
      value: "Office rent",
      linkedColumnId: "favoredTo",
      linkedValue: "Gulf Traders",
    });
  });

  it.each([
    ["pending when the form goes away", 200 + 1000],
    ["not yet started (the field was only just left)", 50],
  ])("is sent at once when the form goes away with a save %s", async (_name, wait) => {
    const { cellOf, outside, unmount } = renderForm(STORED);
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    type(description, "Office rent");
    act(() => outside.focus());
    await advance(wait);
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    unmount();
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalled());
    await afterGivenReplies();
    expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1);
    expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { description: "Office rent" });
    await advance(DELAYED_SAVE_MS);
    await afterGivenReplies();
    expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1);
  });
});

describe("the payment deleted by another user while its form is open", () => {
  const deleted = { type: "BankPayment", action: "delete", id: "p1" };
  it.each([
    { name: "a delayed save owed", typed: true, left: true, change: deleted, lost: true },
    { name: "a field being typed in", typed: true, left: false, change: deleted, lost: true },
    {
      name: "a batch delete naming it",
      typed: true,
      left: true,
      change: { type: "BANK_PAYMENT", action: "batch_delete", ids: ["p0", "p1"] },
      lost: true,
    },
    { name: "nothing typed", typed: false, left: true, change: deleted, lost: false },
  ])("saves nothing more; with $name the user is told once", async ({ typed, left, change, lost }) => {
    const { cellOf, outside, unmount } = renderForm(STORED);
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    act(() => description.focus());
    if (typed) type(description, "Office rent");
    if (left) act(() => outside.focus());
    act(() => emitWindowEvent(DATA_CHANGED, change));
    // The delayed save comes due before the page drops the row, and then the row goes.
    await advance(200 + DELAYED_SAVE_MS);
    unmount();
    await afterGivenReplies();
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(mocks.toast.error.mock.calls).toEqual(lost ? [[DELETION.message]] : []);
  });

  it.each([
    ["another payment deleted", { type: "BankPayment", action: "delete", id: "p2" }],
    ["a receipt of the same id deleted", { type: "BankReceipt", action: "delete", id: "p1" }],
    ["the payment updated", { type: "BankPayment", action: "update", data: { ...STORED, ref: "X" } }],
  ])("goes on saving when %s", async (_name, change) => {
    const { cellOf, outside, unmount } = renderForm(STORED);
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    type(description, "Office rent");
    act(() => outside.focus());
    act(() => emitWindowEvent(DATA_CHANGED, change));
    unmount();
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { description: "Office rent" }));
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });
});

describe("the delayed save while the user types in another field of the row", () => {
  const TEXT = "Catering for staff event";
  /** Leaves the payee for the description and types the text there key by key, 300 ms apart (over 7 s). */
  async function typeDescriptionSlowly() {
    const view = renderForm(STORED);
    const combo = (id: string) => within(view.cellOf(id)).getByRole("combobox") as HTMLInputElement;
    act(() => combo("favoredTo").focus());
    act(() => combo("description").focus());
    for (let length = 1; length <= TEXT.length; length += 1) {
      fireEvent.change(combo("description"), { target: { value: TEXT.slice(0, length) } });
      await advance(300);
    }
    return { ...view, description: combo("description") };
  }

  it.each([
    [
      "leaving the row saves the whole text 5 s later and closes",
      async ({ outside }: Awaited<ReturnType<typeof typeDescriptionSlowly>>) => {
        act(() => outside.focus());
        await advance(200 + DELAYED_SAVE_MS);
      },
      { saved: true, closed: true },
    ],
    [
      "Enter saves the whole text at once",
      async ({ description }: Awaited<ReturnType<typeof typeDescriptionSlowly>>) => {
        fireEvent.keyDown(description, { key: "Enter" });
      },
      { saved: true, closed: true },
    ],
    [
      "Escape and Discard send nothing",
      async ({ description }: Awaited<ReturnType<typeof typeDescriptionSlowly>>) => {
        fireEvent.keyDown(description, { key: "Escape" });
        await untilShown(() => expect(screen.getByRole("button", { name: "Discard" })).toBeInTheDocument());
        fireEvent.click(screen.getByRole("button", { name: "Discard" }));
        await advance(DELAYED_SAVE_MS);
      },
      { saved: false, closed: true },
    ],
  ])("sends nothing while typing; then %s", async (_name, finish, expected) => {
    const view = await typeDescriptionSlowly();
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(mocks.toast.success).not.toHaveBeenCalled();
    expect(view.description.value).toBe(TEXT);
    await finish(view);
    // The form closes either way; what it sent is checked once it has.
    await untilShown(() => expect(expected.saved ? view.onSuccess : view.onCancel).toHaveBeenCalled());
    await afterGivenReplies();
    if (expected.saved) {
      expect(mocks.updateBankPayment.mock.calls).toEqual([["p1", { description: TEXT }]]);
      expect(mocks.recordFieldMemory).toHaveBeenCalledWith(
        expect.objectContaining({ value: TEXT, linkedValue: "Gulf Traders" }),
      );
      expect(view.onSuccess).toHaveBeenCalledTimes(1);
    } else {
      expect(mocks.updateBankPayment).not.toHaveBeenCalled();
      expect(mocks.recordFieldMemory).not.toHaveBeenCalledWith(expect.objectContaining({ linkedColumnId: "favoredTo" }));
      expect(view.onCancel).toHaveBeenCalledTimes(1);
    }
  });

  it("waits while the focus is back in a field of the row, and runs once it leaves the row", async () => {
    const { cellOf, input, outside } = renderForm(STORED);
    const description = within(cellOf("description")).getByRole("combobox") as HTMLInputElement;
    type(description, "Office rent");
    act(() => outside.focus());
    await advance(200 + DELAYED_SAVE_MS - 1000);
    // Back into the row before the time is up: typing there goes on as long as it takes.
    type(input("ref"), "INV");
    await advance(DELAYED_SAVE_MS * 2);
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    fireEvent.change(input("ref"), { target: { value: "INV-7" } });
    act(() => outside.focus());
    // The plain field's leave saves the row at once, with both.
    await untilShown(() =>
      expect(mocks.updateBankPayment.mock.calls).toEqual([["p1", { description: "Office rent", ref: "INV-7" }]]),
    );
  });
});

describe("flags", () => {
  it("saves a ticked flag of an existing row at once, with its status, without closing", async () => {
    const { cellOf, onSuccess } = renderForm(STORED);
    fireEvent.click(within(cellOf("pdcEntry")).getByRole("checkbox"));
    await untilShown(() =>
      expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { pdcEntry: "Yes", status: "COMPLETED" }),
    );
    await afterGivenReplies();
    expect(onSuccess).not.toHaveBeenCalled();
  });
});

describe("leaving the row from a ticked flag", () => {
  it.each<[string, boolean, boolean]>([
    ["out of the row after its save: the row closes", false, true],
    ["out of the row while its save runs: the row closes once it ends", true, true],
    ["to another field of the row: the row stays open", false, false],
  ])("%s, sending nothing more", async (_name, held, outOfRow) => {
    let answer: () => void = () => undefined;
    if (held) {
      mocks.updateBankPayment.mockImplementationOnce(
        (id: string, patch: object) => new Promise((resolve) => (answer = () => resolve({ ...STORED, id, ...patch }))),
      );
    }
    const { cellOf, input, outside, onSuccess } = renderForm(STORED);
    const box = within(cellOf("pdcEntry")).getByRole("checkbox");
    act(() => box.focus());
    fireEvent.click(box);
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledTimes(1));
    if (!held) await untilShown(() => expect(mocks.toast.success).toHaveBeenCalledWith("Saved"));
    act(() => (outOfRow ? outside : input("ref")).focus());
    answer();
    await afterGivenReplies();
    expect(onSuccess).toHaveBeenCalledTimes(outOfRow ? 1 : 0);
    expect(mocks.updateBankPayment.mock.calls).toEqual([["p1", { pdcEntry: "Yes", status: "COMPLETED" }]]);
  });
});

describe("cancelling", () => {
  it("asks before dropping changes; Discard closes and sends nothing, also when the form goes away", async () => {
    const { input, onCancel, unmount } = renderForm(STORED);
    type(input("ref"), "changed");
    fireEvent.keyDown(input("ref"), { key: "Escape" });
    await untilShown(() =>
      expect(screen.getByRole("alertdialog")).toHaveTextContent("You have unsaved changes. What would you like to do?"),
    );
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    await untilShown(() => expect(onCancel).toHaveBeenCalledTimes(1));
    unmount();
    await advance(DELAYED_SAVE_MS);
    await afterGivenReplies();
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
  });

  it("saves and closes from the question", async () => {
    const { input, onSuccess } = renderForm(STORED);
    type(input("ref"), "changed");
    fireEvent.keyDown(input("ref"), { key: "Escape" });
    await untilShown(() => expect(screen.getByRole("button", { name: "Save & Close" })).toBeInTheDocument());
    fireEvent.click(screen.getByRole("button", { name: "Save & Close" }));
    await untilShown(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { ref: "changed" });
  });

  it("closes a new row at once when only its serial number came", async () => {
    const { form, onCancel } = renderForm();
    await afterAnswerOf(mocks.getNextSlNo);
    fireEvent.keyDown(form, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});

describe("leaving the row by another way (a page, the year, sign-out, another row)", () => {
  it.each([
    { answer: "Stay", leaves: false, closedBy: null, creates: 0 },
    { answer: "Discard", leaves: true, closedBy: "onCancel", creates: 0 },
    { answer: "Save & Close", leaves: true, closedBy: "onSuccess", creates: 1 },
  ] as const)("asks about a new row's typed values; $answer", async ({ answer, leaves, closedBy, creates }) => {
    const view = renderForm();
    await afterAnswerOf(mocks.getNextSlNo);
    type(view.input("pvNo"), "42");
    act(() => view.outside.focus());
    const leave = vi.fn();
    act(() => requestLeave(leave));
    expect(screen.getByRole("alertdialog")).toHaveTextContent("You have unsaved changes. What would you like to do?");
    expect(leave).not.toHaveBeenCalled();
    // The question holds the focus, on its safest answer.
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Stay" }));

    fireEvent.click(screen.getByRole("button", { name: answer }));
    await untilShown(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    if (closedBy) await untilShown(() => expect(view[closedBy]).toHaveBeenCalled());
    await afterGivenReplies();
    expect(leave).toHaveBeenCalledTimes(leaves ? 1 : 0);
    expect(mocks.createBankPayment).toHaveBeenCalledTimes(creates);
    for (const close of ["onSuccess", "onCancel"] as const)
      expect(view[close]).toHaveBeenCalledTimes(close === closedBy ? 1 : 0);
    if (answer === "Stay") {
      expect(view.input("pvNo").value).toBe("42");
      // Back in the field the user was in, not where the way out was taken: the closed
      // question hands the focus back on a timer of no delay.
      await advance(0);
      await untilShown(() => expect(document.activeElement).toBe(view.input("pvNo")));
      // Asked again at the next way out.
      act(() => requestLeave(leave));
      expect(screen.getByRole("alertdialog")).toBeInTheDocument();
    }
  });

  it("lets the page go at once when nothing would be lost", async () => {
    const fresh = renderForm();
    await afterAnswerOf(mocks.getNextSlNo);
    const leave = vi.fn();
    act(() => requestLeave(leave));
    expect(leave).toHaveBeenCalledTimes(1);
    fresh.unmount();

    // An edit the save on leaving takes: it is saved as the row goes, without a question.
    const edited = renderForm(STORED);
    type(edited.input("ref"), "saved on the way");
    act(() => requestLeave(leave));
    expect(leave).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    edited.unmount();
    await untilShown(() => expect(mocks.updateBankPayment).toHaveBeenCalledWith("p1", { ref: "saved on the way" }));
  });

  it("asks about an edit the save would refuse, and only for a leave of the page or of this edit", async () => {
    const scope = {};
    const { input } = renderForm(STORED, { ref: ["TT"] }, scope);
    type(input("pvNo"), "42");
    const leave = vi.fn();
    act(() => requestLeave(leave, {}));
    expect(leave).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alertdialog")).toBeNull();

    act(() => requestLeave(leave, scope));
    expect(leave).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Save & Close" }));
    await afterGivenReplies();
    // The save is refused, so the way out is not taken.
    expect(mocks.updateBankPayment).not.toHaveBeenCalled();
    expect(leave).toHaveBeenCalledTimes(1);
  });
});

describe("the row's buttons", () => {
  it.each(["Save", "Cancel"])("Escape on %s cancels at once, also while its tooltip is open", async (name) => {
    const { cellOf, onCancel } = renderForm(STORED);
    const button = within(cellOf("actions")).getByRole("button", { name });
    act(() => button.focus());
    await untilShown(() => expect(screen.getByRole("tooltip")).toBeInTheDocument());
    fireEvent.keyDown(button, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe("adding a payment", () => {
  it("creates once however often Enter is pressed while the create is under way", async () => {
    let answer: (value: unknown) => void = () => undefined;
    mocks.createBankPayment.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const { input, onSuccess, cellOf } = renderForm();
    await afterAnswerOf(mocks.getNextSlNo);
    expect(cellOf("slNo")).toHaveTextContent("4");
    type(input("amount"), "12");
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    act(() => input("ref").focus());
    await untilShown(() => expect(mocks.createBankPayment).toHaveBeenCalled());
    await afterGivenReplies();
    expect(mocks.createBankPayment).toHaveBeenCalledTimes(1);
    expect(mocks.createBankPayment.mock.calls[0][0]).toMatchObject({
      slNo: "17",
      amount: 12,
      year: YEAR,
      narration: "Fill missing fields to generate narration",
    });
    answer({ id: "new1", year: YEAR, amount: 12 });
    await untilShown(() => expect(onSuccess).toHaveBeenCalled());
    fireEvent.keyDown(input("amount"), { key: "Enter" });
    await afterGivenReplies();
    expect(mocks.createBankPayment).toHaveBeenCalledTimes(1);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(changes).toEqual([{ type: "BankPayment", action: "create", data: { id: "new1", year: YEAR, amount: 12 } }]);
  });

  it("keeps the focus in a required empty field on Tab and shows why", async () => {
    const { input } = renderForm(undefined, { pvNo: ["CHEQUE"] });
    act(() => input("pvNo").focus());
    const tab = fireEvent.keyDown(input("pvNo"), { key: "Tab" });
    expect(tab).toBe(false);
    await untilShown(() => expect(screen.getAllByText("PvNo is required").length).toBeGreaterThan(0));
    expect(fireEvent.keyDown(input("ref"), { key: "Tab" })).toBe(true);
  });
});
