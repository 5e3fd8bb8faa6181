import { describe, expect, it } from "vitest";
import { CLIENT_ID } from "./clientId";
import {
  DATA_CHANGED,
  deletesRecord,
  emitWindowEvent,
  isChangeOf,
  isChangeOfRecord,
  isOwnChange,
  mergeRecordChange,
  onWindowEvent,
  recordKindNamed,
  type DataChange,
  type RecordKind,
} from "./events";

type Row = { id: string; amount?: number; documents?: unknown };

const rows: Row[] = [
  { id: "a", amount: 1, documents: [{ path: "x.pdf", type: "INVOICE" }] },
  { id: "b", amount: 2 },
];

describe("mergeRecordChange", () => {
  const cases: [string, DataChange, Row[]][] = [
    [
      "create adds a new row",
      { type: "BankPayment", action: "create", data: { id: "c", amount: 3 } },
      [...rows, { id: "c", amount: 3 }],
    ],
    [
      "create of a row already shown changes nothing",
      { type: "BankPayment", action: "create", data: { id: "a", amount: 9 } },
      rows,
    ],
    [
      "update replaces the row",
      { type: "BANK_PAYMENT", action: "update", data: { id: "b", amount: 5 } },
      [rows[0], { id: "b", amount: 5 }],
    ],
    ["update of a row not shown adds nothing", { type: "BankPayment", action: "update", data: { id: "z", amount: 5 } }, rows],
    ["delete removes the row", { type: "BankPayment", action: "delete", id: "a" }, [rows[1]]],
    ["delete of a row not shown changes nothing", { type: "BankPayment", action: "delete", id: "z" }, rows],
    ["batch_delete removes each listed row", { type: "BankPayment", action: "batch_delete", ids: ["a", "b", "z"] }, []],
    ["another kind changes nothing", { type: "BankReceipt", action: "delete", id: "a" }, rows],
    ["an attachment notice changes nothing", { type: "BankPayment", action: "attachment_uploaded", record_id: "a" }, rows],
    ["a local notice without action changes nothing", { type: "BankPayment" }, rows],
    ["create without a record changes nothing", { type: "BankPayment", action: "create" }, rows],
  ];

  it.each(cases)("%s, also when applied twice", (_name, change, expected) => {
    const once = mergeRecordChange(rows, change, "bankPayment");
    expect(once).toEqual(expected);
    expect(mergeRecordChange(once, change, "bankPayment")).toEqual(expected);
    if (expected === rows) expect(once).toBe(rows);
  });

  it("compares ids unchanged", () => {
    const change: DataChange = { type: "BankPayment", action: "delete", id: 1 as unknown as string };
    expect(mergeRecordChange([{ id: "1" }], change, "bankPayment")).toEqual([{ id: "1" }]);
  });

  it("keeps the row's documents on an update without documents when asked to", () => {
    const update: DataChange = { type: "BankPayment", action: "update", data: { id: "a", amount: 7 } };
    expect(mergeRecordChange(rows, update, "bankPayment", { keepDocuments: true })[0]).toEqual({
      id: "a",
      amount: 7,
      documents: rows[0].documents,
    });
    expect(mergeRecordChange(rows, update, "bankPayment")[0]).toEqual({ id: "a", amount: 7 });
    const cleared: DataChange = { type: "BankPayment", action: "update", data: { id: "a", documents: [] } };
    expect(mergeRecordChange(rows, cleared, "bankPayment", { keepDocuments: true })[0]).toEqual({ id: "a", documents: [] });
  });
});

describe("change kinds and origin", () => {
  it.each<[string, RecordKind, boolean]>([
    ["BankPayment", "bankPayment", true],
    ["BANK_PAYMENT", "bankPayment", true],
    ["BankReceipt", "bankReceipt", true],
    ["BANK_RECEIPT", "bankReceipt", true],
    ["BankDailyDeposit", "bankDailyDeposit", true],
    ["BANK_DEPOSIT", "bankDailyDeposit", true],
    ["BANK_DAILY_DEPOSIT", "bankDailyDeposit", true],
    ["BankStatement", "bankStatement", true],
    ["ReconciliationLink", "reconciliationLink", true],
    ["TallyLedger", "tallyLedger", true],
    ["bankpayment", "bankPayment", false],
    ["BANK_RECEIPT", "bankPayment", false],
  ])("%s is of kind %s: %s", (type, kind, expected) => {
    expect(isChangeOf({ type }, kind)).toBe(expected);
  });

  it("knows this page load's own changes by client_id", () => {
    expect(isOwnChange({ client_id: CLIENT_ID })).toBe(true);
    expect(isOwnChange({ client_id: "someone-else" })).toBe(false);
    expect(isOwnChange({})).toBe(false);
    expect(isOwnChange(null)).toBe(false);
  });
});

describe("isChangeOfRecord", () => {
  it.each([
    [{ type: "BankPayment", action: "update", id: "p1" }, true],
    [{ type: "BankPayment", action: "update", data: { id: "p1" } }, true],
    [{ type: "BankPayment", action: "update", id: "p2", data: { id: "p1" } }, false],
    [{ type: "BankReceipt", action: "update", id: "p1" }, false],
    [{ type: "BankPayment", action: "batch_delete", ids: ["p1"] }, false],
    [null, false],
  ])("%j concerns payment p1: %s", (change, concerns) => {
    expect(isChangeOfRecord(change, "BANK_PAYMENT", "p1")).toBe(concerns);
  });
});

describe("deletesRecord", () => {
  it.each<[string, DataChange | null, boolean]>([
    ["its delete", { type: "BankPayment", action: "delete", id: "p1" }, true],
    ["its delete under the entity type's name", { type: "BANK_PAYMENT", action: "delete", id: "p1" }, true],
    ["a batch delete naming it", { type: "BankPayment", action: "batch_delete", ids: ["p0", "p1"] }, true],
    ["a batch delete of others", { type: "BankPayment", action: "batch_delete", ids: ["p0"] }, false],
    ["another record's delete", { type: "BankPayment", action: "delete", id: "p2" }, false],
    ["the delete of a receipt with its id", { type: "BankReceipt", action: "delete", id: "p1" }, false],
    ["its update", { type: "BankPayment", action: "update", data: { id: "p1" } }, false],
    ["a delete without an id", { type: "BankPayment", action: "delete" }, false],
    ["nothing", null, false],
  ])("%s: %s", (_name, change, expected) => {
    expect(deletesRecord(change, "bankPayment", "p1")).toBe(expected);
  });
});

describe("recordKindNamed", () => {
  it.each<[string, RecordKind | undefined]>([
    ["BANK_PAYMENT", "bankPayment"],
    ["BankReceipt", "bankReceipt"],
    ["BANK_DEPOSIT", "bankDailyDeposit"],
    ["BANK_DAILY_DEPOSIT", "bankDailyDeposit"],
    ["PETTY_CASH", undefined],
    ["", undefined],
  ])("%s is %s", (name, kind) => {
    expect(recordKindNamed(name)).toBe(kind);
  });
});

describe("window events", () => {
  it("delivers the detail to handlers until they stop listening", () => {
    const seen: DataChange[] = [];
    const stop = onWindowEvent(DATA_CHANGED, (detail) => seen.push(detail));
    emitWindowEvent(DATA_CHANGED, { type: "BankPayment" });
    stop();
    emitWindowEvent(DATA_CHANGED, { type: "BankReceipt" });
    expect(seen).toEqual([{ type: "BankPayment" }]);
  });
});
