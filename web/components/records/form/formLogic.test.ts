import { describe, expect, it } from "vitest";
import {
  buildPaymentRequest,
  paymentFormValues,
  paymentNarrationFor,
  type PaymentFormValues,
} from "@/components/bank-payments/paymentRules";
import {
  askedValues,
  buildRecordPatch,
  changedFormKeys,
  firstFocusField,
  followRecord,
  formRowPosition,
  formSnapshot,
  mapSaveError,
  saveAsk,
  submitBlockingErrors,
} from "./formLogic";

const UNIQUE = [
  { field: "chequeNo", message: "Cheque no. already exists" },
  { field: "pvNo", message: "PV no. already exists" },
];

describe("mapSaveError", () => {
  it.each([
    ["UNIQUE constraint failed: bank_payments.chequeNo", { field: "chequeNo", message: "Cheque no. already exists" }],
    ["UNIQUE constraint failed: bank_payments.pvNo", { field: "pvNo", message: "PV no. already exists" }],
    [
      "UNIQUE constraint failed: bank_payments.pvNo, bank_payments.chequeNo",
      { field: "chequeNo", message: "Cheque no. already exists" },
    ],
    ["UNIQUE constraint failed: bank_payments.slNo", { toast: "UNIQUE constraint failed: bank_payments.slNo" }],
    ["chequeNo must be a text", { toast: "chequeNo must be a text" }],
    ["Request timeout", { toast: "Request timeout" }],
  ])("%j", (text, outcome) => {
    expect(mapSaveError(text, UNIQUE)).toEqual(outcome);
  });
});

describe("changed keys and snapshots", () => {
  it("compares values by content", () => {
    const before = { a: "x", b: [1, { c: 2 }], d: 0 };
    expect(changedFormKeys({ a: "x", b: [1, { c: 2 }], d: 0 }, before)).toEqual([]);
    expect(changedFormKeys({ a: "y", b: [1, { c: 3 }], d: "0" }, before)).toEqual(["a", "b", "d"]);
    expect(changedFormKeys({ a: "x", b: [1, { c: 2 }] }, before)).toEqual(["d"]);
    expect(formSnapshot({ a: 1 })).toBe(formSnapshot({ a: 1 }));
  });
});

describe("what a save asked for stands for and sends", () => {
  const stored = { chequeNo: "000300", pdcEntry: false, ref: "INV" };
  /** CHEQUE left with 301; its save waits for the uniqueness check. */
  const chequeLeft = { ...stored, chequeNo: "000301" };

  it.each<[string, { values: typeof stored; base: typeof stored; now: typeof stored }, string[], typeof stored]>([
    ["nothing stored since: the values asked", { values: chequeLeft, base: stored, now: stored }, ["chequeNo"], chequeLeft],
    [
      "a flag another save stored since the ask keeps its stored value",
      { values: chequeLeft, base: stored, now: { ...stored, chequeNo: "000301", pdcEntry: true } },
      ["chequeNo"],
      { ...stored, chequeNo: "000301", pdcEntry: true },
    ],
    [
      "a field the ask changed goes as asked over what is stored now",
      { values: chequeLeft, base: stored, now: { ...stored, pdcEntry: true } },
      ["chequeNo"],
      { ...stored, chequeNo: "000301", pdcEntry: true },
    ],
    [
      "asked while a save sends the flag, against that save's values: the flag is not the ask's",
      {
        values: { ...chequeLeft, pdcEntry: true },
        base: { ...stored, pdcEntry: true },
        now: { ...stored, pdcEntry: false, ref: "INV-2" },
      },
      ["chequeNo"],
      { ...stored, chequeNo: "000301", pdcEntry: false, ref: "INV-2" },
    ],
    ["an ask that changes nothing sends what is stored now", { values: stored, base: stored, now: chequeLeft }, [], chequeLeft],
  ])("%s", (_name, { values, base, now }, keys, sent) => {
    const asked = saveAsk(values, base);
    expect(asked).toEqual({ values, keys });
    expect(askedValues(asked, now)).toEqual(sent);
  });
});

describe("an open form following the record as the server holds it", () => {
  type Held = { amount: string; ref: string; status: string };
  const opened: Held = { amount: "2500", ref: "INV", status: "PENDING" };
  const held = (values: Held, snapshot: Held = opened, sending: Held | null = null) => ({ values, snapshot, sending });

  it.each<[string, ReturnType<typeof held>, Held, ReturnType<typeof held>]>([
    [
      "another user's change shows in a field the user left alone; the field being typed keeps its text",
      held({ ...opened, ref: "INV-9" }),
      { ...opened, amount: "777.25" },
      held({ amount: "777.25", ref: "INV-9", status: "PENDING" }, { ...opened, amount: "777.25" }),
    ],
    [
      "a field the user changed keeps the user's text when the server changed it too",
      held({ ...opened, amount: "31" }),
      { ...opened, amount: "777.25", status: "CANCELLED" },
      held({ amount: "31", ref: "INV", status: "CANCELLED" }, { ...opened, amount: "777.25", status: "CANCELLED" }),
    ],
    [
      "a field typed back to what the form last knew follows the server",
      held(opened),
      { ...opened, ref: "INV-2" },
      held({ ...opened, ref: "INV-2" }, { ...opened, ref: "INV-2" }),
    ],
    [
      "an undo of a saved field brings the server's value back",
      held({ ...opened, amount: "7" }, { ...opened, amount: "7" }),
      opened,
      held(opened, opened),
    ],
    [
      "the form's own save come back changes nothing the user sees",
      held({ ...opened, amount: "7", ref: "INV-3" }, { ...opened, amount: "7" }),
      { ...opened, amount: "7" },
      held({ ...opened, amount: "7", ref: "INV-3" }, { ...opened, amount: "7" }),
    ],
    [
      "a save under way keeps its field, as sent and as shown; the rest of what it sends follows the server",
      held({ ...opened, amount: "7", ref: "INV-3" }, opened, { ...opened, amount: "7" }),
      { ...opened, status: "CANCELLED" },
      held(
        { amount: "7", ref: "INV-3", status: "CANCELLED" },
        { ...opened, status: "CANCELLED" },
        { amount: "7", ref: "INV", status: "CANCELLED" },
      ),
    ],
    [
      "a save under way whose field another user changed too still sends it; the form shows what was typed",
      held({ ...opened, amount: "7" }, opened, { ...opened, amount: "7" }),
      { ...opened, amount: "777.25" },
      held({ ...opened, amount: "7" }, { ...opened, amount: "777.25" }, { ...opened, amount: "7" }),
    ],
  ])("%s", (_name, before, server, after) => {
    expect(followRecord(before, server)).toEqual(after);
  });
});

describe("buildRecordPatch of an edited payment", () => {
  const stored = {
    id: "p1",
    year: 2025,
    slNo: 4,
    paymentType: null,
    pvNo: "41",
    pvDate: "2025-03-01T00:00:00.000Z",
    chequeNo: "AB",
    chequeDate: "2025-03-02T00:00:00.000Z",
    ref: null,
    favoredTo: "Gulf Traders",
    description: "Rent",
    amount: null,
    realizedDate: "2025-03-05T00:00:00.000Z",
    status: "PENDING",
    pdcEntry: "OK",
    bankEntry: "y",
    bankReconciled: "",
    narration: "Stored narration",
    documents: [{ path: "x/a.pdf", type: "PV" }],
  };

  /** The patch after `edit` changed the form that opened on the stored row. */
  function patchAfter(edit: (values: PaymentFormValues) => Partial<PaymentFormValues>) {
    const opened = paymentFormValues(stored);
    const values = { ...opened, ...edit(opened) };
    const request = buildPaymentRequest(values, 2025, paymentNarrationFor(values));
    return buildRecordPatch({ request, changedKeys: changedFormKeys(values, opened), derivedKeys: ["narration"], row: stored });
  }

  it.each([
    ["nothing changed", () => ({}), {}],
    ["the description", () => ({ description: "Office rent" }), { description: "Office rent" }],
    ["a value typed and typed back", () => ({ description: "Rent" }), {}],
    ["the cheque number edited", () => ({ chequeNo: "77" }), { chequeNo: "000077" }],
    [
      "a flag ticked, with its status",
      () => ({ bankReconciled: true, status: "COMPLETED" }),
      { bankReconciled: "Yes", status: "COMPLETED" },
    ],
    ["a flag written OK cleared", () => ({ pdcEntry: false }), { pdcEntry: "" }],
    ["the realised date cleared", () => ({ realizedDate: "" }), { realizedDate: null }],
    ["a date moved", () => ({ pvDate: "2025-03-09" }), { pvDate: "2025-03-09T00:00:00.000Z" }],
    ["the amount typed", () => ({ amount: "250" }), { amount: 250 }],
    ["the reference typed into an empty one", () => ({ ref: "INV-9" }), { ref: "INV-9" }],
    ["the documents", () => ({ documents: [] }), {}],
  ])("%s", (_name, edit, expected) => {
    expect(patchAfter(edit)).toEqual(expected);
  });

  it("rebuilds a placeholder narration once the fields are there", () => {
    const placeholderRow = { ...stored, pdcEntry: "", narration: "Fill missing fields to generate narration" };
    const opened = paymentFormValues(placeholderRow);
    const values = { ...opened, chequeNo: "000123", amount: 50 };
    const request = buildPaymentRequest(values, 2025, paymentNarrationFor(values));
    const patch = buildRecordPatch({
      request,
      changedKeys: changedFormKeys(values, opened),
      derivedKeys: ["narration"],
      row: placeholderRow,
    });
    expect(patch).toEqual({
      chequeNo: "000123",
      amount: 50,
      narration: "PDC CHQ# 000123 DT: 02/03/25; Ref: PJV: 41 DT: 01/03/25 ISSUED TO Gulf Traders FOR Rent AED 50.00",
    });
  });

  it("sends nothing for a change the row already holds", () => {
    const request = { description: "Rent", status: "PENDING" };
    expect(buildRecordPatch({ request, changedKeys: ["description", "status"], row: stored })).toEqual({});
  });

  it("never sends the id, year or documents", () => {
    const request = { id: "p2", year: 2026, documents: [] };
    expect(buildRecordPatch({ request, changedKeys: ["id", "year", "documents"], row: stored })).toEqual({});
  });
});

describe("opening the form", () => {
  const columns = ["select", "slNo", "paymentType", "pvNo", "pvDate", "actions"];

  it.each([
    ["the clicked field", "pvDate", columns, "pvDate"],
    ["the first field that takes input", undefined, columns, "pvNo"],
    ["a clicked field that is not shown", "ref", columns, "pvNo"],
    ["no field at all", undefined, ["select", "actions"], undefined],
  ])("focuses %s", (_name, clicked, ids, expected) => {
    expect(firstFocusField(clicked, ids)).toBe(expected);
  });

  it.each([
    ["the add row", { adding: true as const, rowsOnPage: 9 }, 10],
    [
      "an edited row, by its place in the held rows",
      { adding: false as const, id: "c", rows: [{ id: "a" }, { id: "b" }, { id: "c" }] },
      3,
    ],
    ["a row no longer held", { adding: false as const, id: "z", rows: [{ id: "a" }] }, 0],
  ])("numbers %s", (_name, input, position) => {
    expect(formRowPosition(input)).toBe(position);
  });
});

describe("field errors that stop a submit", () => {
  const TAKEN = { chequeNo: "Cheque no. already exists" };
  const YEAR_ISSUE = { pvDate: "Date must be within the selected year 2025" };

  it.each([
    ["nothing held, nothing found", {}, {}, false, {}],
    [
      "issues of the full validation on a changed row",
      {},
      { amount: "Amount must be a number" },
      false,
      { amount: "Amount must be a number" },
    ],
    ["only what is held on an unchanged row", {}, YEAR_ISSUE, true, {}],
    ["a held error still found, on an unchanged row", YEAR_ISSUE, YEAR_ISSUE, true, YEAR_ISSUE],
    ["a taken unique value, which validation cannot find again", TAKEN, {}, true, TAKEN],
    ["a taken unique value beside the issues found", TAKEN, YEAR_ISSUE, false, { ...YEAR_ISSUE, ...TAKEN }],
    ["a held error since put right", YEAR_ISSUE, {}, false, {}],
    [
      "a held error as validation words it now",
      { pvDate: "Invalid date format - expected DD/MM/YY" },
      { pvDate: "Invalid date" },
      true,
      { pvDate: "Invalid date" },
    ],
    ["a message on a unique field that is not its taken message", { chequeNo: "Cheque Number is required" }, {}, false, {}],
  ])("%s", (_name, held, fresh, unchanged, expected) => {
    expect(submitBlockingErrors({ held, fresh, uniqueFields: UNIQUE, unchanged })).toEqual(expected);
  });
});
