import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The accounting-package commands check what the server answers: a reply of
// the right shape comes through whole (keys the server adds included), one of
// the wrong shape fails the command naming the field.
vi.mock("../bridge", () => ({
  BRIDGE_UNAVAILABLE: "bridge unavailable",
  invoke: async () => null,
}));

const api = await import("./index");
const { wsClient } = await import("../wsClient");

let reply: unknown;

beforeEach(() => {
  reply = null;
  wsClient.setStatus({ connected: true, state: "connected", url: null });
  vi.spyOn(wsClient, "sendCommand").mockImplementation(async () => reply as never);
});

afterEach(() => {
  vi.restoreAllMocks();
  wsClient.setStatus({ connected: false, state: "disconnected", url: null, error: null });
});

const REQUEST = { entityType: "BANK_PAYMENT", entityId: "p1", flagKind: "BANK_ENTRY" } as const;

const SETTINGS = {
  enabled: true,
  baseUrl: "http://127.0.0.1:9000",
  companyName: "Velk Trading LLC",
  bankLedger: "Emirates Bank",
  pdcLedger: "PDC Issued",
  cashLedger: "Cash In Hand",
  ttChargeLedger: "Bank Charges",
  ttChargeAmount: 26.25,
  salaryChargeLedger: "Salary Charges",
  salaryChargeAmount: 5,
  paymentGroups: ["Sundry Creditors"],
  receiptGroups: ["Sundry Debtors"],
  extraLedgers: ["Suspense"],
  bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai" }],
  reconWriteMode: "bankersdate",
  requestTimeoutMs: 15000,
  emitBankAllocations: false,
};

const LINE = {
  ledger: "Gulf Logistics FZE",
  amount: 1200.5,
  side: "Debit",
  editable: false,
  billType: "Agst Ref",
  billName: "PV-7",
  bank: { transactionType: "Cheque", instrumentNumber: "000123", instrumentDate: "20250301", bankName: "CBD" },
};

const ROW = { id: "p1", year: 2025, bankEntry: "Yes", pdcEntry: "" };

type Call = () => Promise<unknown>;

// name, call, a reply of the right shape
const good: [string, Call, unknown][] = [
  ["get_tally_settings: every field", () => api.getTallySettings(), SETTINGS],
  ["get_tally_settings: never saved", () => api.getTallySettings(), { enabled: false, paymentGroups: null }],
  [
    "test_tally_connection",
    () => api.testTallyConnection(),
    { reachable: true, companyMatches: false, message: "Other company" },
  ],
  [
    "start_tally_ledger_sync",
    () => api.startTallyLedgerSync(),
    {
      ledgerCount: 3,
      paymentCount: 1,
      receiptCount: 1,
      otherCount: 1,
      finishedAt: "2025-03-01T10:00:00.000Z",
      status: "OK",
      error: null,
    },
  ],
  ["get_tally_sync_status: never synced", () => api.getTallySyncStatus(), { ledgerCount: 0, finishedAt: null, status: null }],
  [
    "list_tally_ledgers",
    () => api.listTallyLedgers("payment"),
    [{ id: "1", name: "Rent", parentGroup: "Indirect Expenses", closingBalance: null }],
  ],
  [
    "tally_preview_post",
    () => api.tallyPreviewPost(REQUEST),
    {
      flagKind: "BANK_ENTRY",
      voucherType: "Payment",
      date: "20250301",
      lines: [LINE],
      warnings: [],
      willBeBlocked: false,
      guardErrors: [],
      localOnly: false,
    },
  ],
  [
    "tally_preview_post: reconciliation without lines",
    () => api.tallyPreviewPost(REQUEST),
    { flagKind: "BANK_RECO", lines: [] },
  ],
  ["tally_post", () => api.tallyPost(REQUEST), { status: "SUCCESS", voucherNumber: "12", ledgerRow: ROW, warnings: [] }],
  [
    "tally_post: a receipt row",
    () => api.tallyPost({ ...REQUEST, entityType: "BANK_RECEIPT" }),
    { status: "SUCCESS", ledgerRow: { id: "r1", year: 2025, chequeNo: 123, bankEntry: "Yes" } },
  ],
  ["tally_post: a failure", () => api.tallyPost(REQUEST), { status: "FAILED", error: "Ledger not found" }],
  ["tally_revert_reconciliation", () => api.tallyRevertReconciliation(REQUEST), { status: "REVERTED", ledgerRow: ROW }],
  [
    "get_tally_post",
    () => api.getTallyPost("BANK_PAYMENT", "p1"),
    [
      {
        id: "h1",
        flagKind: "BANK_ENTRY",
        status: "SUCCESS",
        voucherNumber: "12",
        updatedAt: "2025-03-01 10:00",
        requestXml: "<ENVELOPE/>",
        responseXml: "<RESPONSE/>",
      },
    ],
  ],
];

// name, call, a reply of the wrong shape, the error's text
const bad: [string, Call, unknown, string][] = [
  [
    "a flag that is a text",
    () => api.getTallySettings(),
    { enabled: "yes" },
    "get_tally_settings: enabled: expected boolean, got text",
  ],
  [
    "an amount that is a text",
    () => api.getTallySettings(),
    { ttChargeAmount: "26.25" },
    "get_tally_settings: ttChargeAmount: expected number, got text",
  ],
  [
    "groups as one text",
    () => api.getTallySettings(),
    { paymentGroups: "Sundry Creditors" },
    "get_tally_settings: paymentGroups: expected list, got text",
  ],
  [
    "an unknown write mode",
    () => api.getTallySettings(),
    { reconWriteMode: "always" },
    "get_tally_settings: reconWriteMode: expected one of",
  ],
  [
    "a time-out with a fraction",
    () => api.getTallySettings(),
    { requestTimeoutMs: 1.5 },
    "get_tally_settings: requestTimeoutMs",
  ],
  [
    "a bank row without a name",
    () => api.getTallySettings(),
    { bankNames: [{ code: "CBD" }] },
    "get_tally_settings: bankNames.0.name: expected text, got nothing",
  ],
  [
    "no reachability",
    () => api.testTallyConnection(),
    { message: "ok" },
    "test_tally_connection: reachable: expected boolean, got nothing",
  ],
  [
    "a count as text",
    () => api.startTallyLedgerSync(),
    { ledgerCount: "3" },
    "start_tally_ledger_sync: ledgerCount: expected number, got text",
  ],
  [
    "a finish that is no date",
    () => api.getTallySyncStatus(),
    { finishedAt: "yesterday" },
    "get_tally_sync_status: finishedAt: expected an ISO date",
  ],
  [
    "a ledger without a name",
    () => api.listTallyLedgers("receipt"),
    [{ id: "1" }],
    "list_tally_ledgers: record 1, name: expected text, got nothing",
  ],
  [
    "a line amount as text",
    () => api.tallyPreviewPost(REQUEST),
    { flagKind: "BANK_ENTRY", lines: [{ ...LINE, amount: "1200.50" }] },
    "tally_preview_post: lines.0.amount: expected number, got text",
  ],
  [
    "a bank allocation as text",
    () => api.tallyPreviewPost(REQUEST),
    { flagKind: "BANK_ENTRY", lines: [{ ...LINE, bank: "CBD" }] },
    "tally_preview_post: lines.0.bank: expected object, got text",
  ],
  ["no status", () => api.tallyPost(REQUEST), { voucherNumber: "12" }, "tally_post: status: expected text, got nothing"],
  [
    "a row without an id",
    () => api.tallyPost(REQUEST),
    { status: "SUCCESS", ledgerRow: { year: 2025 } },
    "tally_post: ledgerRow",
  ],
  [
    "warnings as one text",
    () => api.tallyRevertReconciliation(REQUEST),
    { status: "REVERTED", warnings: "kept" },
    "tally_revert_reconciliation: warnings: expected list, got text",
  ],
  ["a reply that is no list", () => api.getTallyPost("BANK_PAYMENT", "p1"), { id: "h1" }, "reply: expected list, got object"],
  [
    "a reply text as a number",
    () => api.getTallyPost("BANK_PAYMENT", "p1"),
    [{ id: "h1", flagKind: "BANK_ENTRY", status: "SUCCESS", responseXml: 1 }],
    "get_tally_post: record h1, responseXml: expected text, got number",
  ],
];

describe("accounting-package replies", () => {
  it.each(good)("%s comes through whole", async (_name, call, answer) => {
    reply = Array.isArray(answer) ? answer.map((item) => ({ ...item, extra: 1 })) : { ...(answer as object), extra: 1 };
    await expect(call()).resolves.toEqual(reply);
  });

  it.each(bad)("%s fails the command", async (_name, call, answer, text) => {
    reply = answer;
    const failure = await call().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(api.ReplyShapeError);
    expect((failure as Error).message).toContain(text);
  });
});
