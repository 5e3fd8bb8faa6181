import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import type { BankRecord } from "../src/store.ts";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const day = (date: string) => `${date}T00:00:00.000Z`;

const base = {
  year: 2025,
  pvNo: "1001",
  ref: "",
  favoredTo: "Gulf Logistics FZE",
  description: "Freight",
  amount: 1200.5,
  status: "PENDING",
  pdcEntry: "",
  bankEntry: "",
  bankReconciled: "",
  narration: "CHQ# 000123 ISSUED TO Gulf Logistics FZE",
  documents: [],
};

/** Payments by case; ids are their names. */
const PAYMENTS: Record<string, Record<string, unknown>> = {
  cheque: {
    ...base,
    paymentType: "CHEQUE",
    pvDate: day("2025-03-01"),
    chequeNo: "000123",
    chequeDate: day("2025-03-01"),
    realizedDate: day("2025-03-04"),
  },
  pdc: {
    ...base,
    pvNo: "1002",
    paymentType: "CHEQUE",
    pvDate: day("2025-03-01"),
    chequeNo: "000124",
    chequeDate: day("2025-03-20"),
    realizedDate: day("2025-03-22"),
  },
  pdcPosted: {
    ...base,
    pvNo: "1003",
    paymentType: "CHEQUE",
    pvDate: day("2025-03-01"),
    chequeNo: "000125",
    chequeDate: day("2025-03-20"),
    realizedDate: null,
    pdcEntry: "Yes",
  },
  tt: {
    ...base,
    pvNo: "1004",
    paymentType: "TT",
    pvDate: day("2025-03-05"),
    chequeNo: null,
    chequeDate: null,
    ref: "TT/2025/004",
    amount: 5000,
    realizedDate: null,
  },
  salary: {
    ...base,
    pvNo: "1005",
    paymentType: "TT",
    pvDate: day("2025-03-05"),
    ref: "TT/2025/005",
    description: "March salary",
    amount: 9000,
  },
  cash: {
    ...base,
    pvNo: "1006",
    paymentType: "CASH",
    pvDate: day("2025-03-07"),
    chequeNo: "000045",
    chequeDate: day("2025-03-07"),
    amount: 800,
  },
  cashNoCount: { ...base, pvNo: "1007", paymentType: "cash", pvDate: day("2025-03-07"), chequeNo: "", chequeDate: null },
  noPvDate: { ...base, pvNo: "1008", paymentType: "CHEQUE", pvDate: null, chequeNo: "000126", chequeDate: day("2025-03-07") },
  pdcDue: {
    ...base,
    pvNo: "1010",
    paymentType: "CHEQUE",
    pvDate: day("2025-03-01"),
    chequeNo: "000128",
    chequeDate: day("2025-03-20"),
    realizedDate: day("2025-03-22"),
    pdcEntry: "Yes",
  },
  realized: {
    ...base,
    pvNo: "1011",
    paymentType: "CHEQUE",
    pvDate: day("2025-03-01"),
    chequeNo: "000129",
    chequeDate: day("2025-03-01"),
    realizedDate: day("2025-03-06"),
    bankEntry: "Yes",
  },
  entered: {
    ...base,
    pvNo: "1009",
    paymentType: "CHEQUE",
    pvDate: day("2025-03-01"),
    chequeNo: "000127",
    chequeDate: day("2025-03-01"),
    realizedDate: null,
    bankEntry: "Yes",
  },
};

const RECEIPTS: Record<string, Record<string, unknown>> = {
  receipt: {
    year: 2025,
    paymentType: "CHEQUE",
    chequeNo: "778899",
    chequeDate: day("2025-04-01"),
    bank: "cbd",
    party: "Sunrise Hypermarket",
    billNo: "INV-77",
    amount: 4300,
    realizationDate: day("2025-04-03"),
    bankEntry: "",
    bankReconciled: "",
    narration: "Cheque from Sunrise Hypermarket",
  },
  unrealized: {
    year: 2025,
    paymentType: "CHEQUE",
    party: "Sunrise Hypermarket",
    amount: 10,
    realizationDate: null,
    bankEntry: "",
  },
};

type Ctx = ReturnType<typeof useServer>;

const FLAG_FIELD: Record<string, string> = { PDC_ENTRY: "pdcEntry", BANK_ENTRY: "bankEntry", BANK_RECO: "bankReconciled" };

function seed(ctx: Ctx): void {
  const store = ctx.server().store;
  for (const [id, fields] of Object.entries(PAYMENTS))
    store.recordsOf("BANK_PAYMENT").push({ id, ...structuredClone(fields) } as BankRecord);
  for (const [id, fields] of Object.entries(RECEIPTS))
    store.recordsOf("BANK_RECEIPT").push({ id, ...structuredClone(fields) } as BankRecord);
}

const stored = (ctx: Ctx, id: string, entityType = "BANK_PAYMENT") =>
  ctx
    .server()
    .store.recordsOf(entityType)
    .find((r) => r.id === id)!;

const request = (entityId: string, flagKind: string, entityType = "BANK_PAYMENT") => ({
  request: { entityType, entityId, flagKind },
});

/** A line as [ledger, side, amount, editable]. */
const shortLines = (lines: { ledger: string; side: string; amount: number; editable: boolean }[]) =>
  lines.map((line) => [line.ledger, line.side, line.amount, line.editable]);

async function postingServer(ctx: Ctx) {
  seed(ctx);
  const admin = await ctx.signIn(ADMIN);
  await admin.call("save_tally_settings", {
    request: { enabled: true, bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai" }] },
  });
  return admin;
}

describe("voucher preview", () => {
  const ctx = useServer();

  it.each([
    [
      "a PDC entry: party against the PDC ledger",
      "pdc",
      "PDC_ENTRY",
      "Journal",
      "20250301",
      [
        ["Gulf Logistics FZE", "Debit", 1200.5, true],
        ["PDC Issued", "Credit", 1200.5, false],
      ],
    ],
    [
      "the bank entry of a cheque: party against the bank",
      "cheque",
      "BANK_ENTRY",
      "Payment",
      "20250301",
      [
        ["Gulf Logistics FZE", "Debit", 1200.5, true],
        ["Emirates NBD Current A/c", "Credit", 1200.5, false],
      ],
    ],
    [
      "the bank entry of a post-dated cheque: the PDC ledger against the bank on the realized date",
      "pdcDue",
      "BANK_ENTRY",
      "Payment",
      "20250322",
      [
        ["PDC Issued", "Debit", 1200.5, true],
        ["Emirates NBD Current A/c", "Credit", 1200.5, false],
      ],
    ],
    [
      "the bank entry of a transfer: party and an editable charge against the bank",
      "tt",
      "BANK_ENTRY",
      "Payment",
      "20250305",
      [
        ["Gulf Logistics FZE", "Debit", 5000, true],
        ["Bank Charges", "Debit", 26.25, true],
        ["Emirates NBD Current A/c", "Credit", 5026.25, false],
      ],
    ],
    [
      "the bank entry of a salary transfer: the salary charge",
      "salary",
      "BANK_ENTRY",
      "Payment",
      "20250305",
      [
        ["Gulf Logistics FZE", "Debit", 9000, true],
        ["Bank Charges", "Debit", 2.1, true],
        ["Emirates NBD Current A/c", "Credit", 9002.1, false],
      ],
    ],
    [
      "the bank entry of a cash withdrawal: a contra, cash against the bank",
      "cash",
      "BANK_ENTRY",
      "Contra",
      "20250307",
      [
        ["Cash in Hand", "Debit", 800, true],
        ["Emirates NBD Current A/c", "Credit", 800, false],
      ],
    ],
    ["a reconciliation mark: no lines, the bank date", "realized", "BANK_RECO", "Payment", "20250306", []],
  ])("shows %s", async (_case, id, flagKind, voucherType, date, lines) => {
    const admin = await postingServer(ctx);
    const preview = await admin.call("tally_preview_post", request(id, flagKind));
    expect(preview).toMatchObject({ flagKind, voucherType, date, willBeBlocked: false, guardErrors: [], localOnly: false });
    expect(shortLines(preview.lines)).toEqual(lines);
    expect(preview.voucherNumber).toBeNull();
  });

  it("carries the bill reference and the bank allocation, or no allocation when the settings say so", async () => {
    const admin = await postingServer(ctx);
    const preview = await admin.call("tally_preview_post", request("cheque", "BANK_ENTRY"));
    expect(preview.lines[0]).toMatchObject({ billType: "New Ref", billName: "PV 1001" });
    expect(preview.lines[1].bank).toEqual({
      transactionType: "Cheque",
      instrumentNumber: "000123",
      instrumentDate: "20250301",
      paymentFavouring: "Gulf Logistics FZE",
      chequeCrossComment: "A/c Payee",
    });
    expect(preview.narration).toBe(PAYMENTS.cheque.narration);
    expect(preview.reference).toBe("1001");
    const tt = await admin.call("tally_preview_post", request("tt", "BANK_ENTRY"));
    expect(tt.reference).toBe("TT/2025/004");
    expect(tt.lines[2].bank).toMatchObject({
      transactionType: "Inter Bank Transfer",
      instrumentNumber: "TT/2025/004",
      transferMode: "TT",
    });

    await admin.call("save_tally_settings", { request: { emitBankAllocations: false } });
    expect((await admin.call("tally_preview_post", request("cheque", "BANK_ENTRY"))).lines[1].bank).toBeUndefined();
  });

  it.each([
    [
      "a cheque that is not post-dated",
      "cheque",
      "PDC_ENTRY",
      ["Only a cheque payment dated before its cheque date needs a PDC entry"],
    ],
    ["a post-dated cheque without its PDC entry", "pdc", "BANK_ENTRY", ["Post the PDC entry first"]],
    ["a post-dated cheque not yet realized", "pdcPosted", "BANK_ENTRY", ["Add the realized date first"]],
    ["a payment without PV date", "noPvDate", "BANK_ENTRY", ["Add the PV date first"]],
    [
      "a cash payment without count number and date",
      "cashNoCount",
      "BANK_ENTRY",
      ["Add the cheque / cash count no first", "Add the cheque date first"],
    ],
    ["a payment without bank entry", "cheque", "BANK_RECO", ["Post the bank entry first"]],
    ["an entered payment not yet realized", "entered", "BANK_RECO", ["Add the realized date first"]],
  ])("blocks %s", async (_case, id, flagKind, errors) => {
    const admin = await postingServer(ctx);
    const preview = await admin.call("tally_preview_post", request(id, flagKind));
    expect(preview).toMatchObject({ willBeBlocked: true, guardErrors: errors });
    // A post that ignores the preview is refused the same way and changes nothing.
    const result = await admin.call("tally_post", request(id, flagKind));
    expect(result).toMatchObject({ status: "BLOCKED", error: errors.join(" · "), ledgerRow: null });
    const field = FLAG_FIELD[flagKind];
    expect(stored(ctx, id)[field]).toBe(PAYMENTS[id][field]);
  });

  it("does not block a flag that is set: it can be posted again", async () => {
    const admin = await postingServer(ctx);
    stored(ctx, "cheque").pdcEntry = "yes ";
    expect(await admin.call("tally_preview_post", request("cheque", "PDC_ENTRY"))).toMatchObject({
      willBeBlocked: false,
      guardErrors: [],
    });
  });

  it("previews a receipt as a receipt voucher, and says when its bank code has no package name", async () => {
    const admin = await postingServer(ctx);
    const preview = await admin.call("tally_preview_post", request("receipt", "BANK_ENTRY", "BANK_RECEIPT"));
    expect(preview).toMatchObject({ voucherType: "Receipt", date: "20250403", reference: "INV-77", warnings: [] });
    expect(shortLines(preview.lines)).toEqual([
      ["Emirates NBD Current A/c", "Debit", 4300, false],
      ["Sunrise Hypermarket", "Credit", 4300, true],
    ]);
    expect(preview.lines[0].bank).toMatchObject({ bankName: "Commercial Bank of Dubai", instrumentNumber: "778899" });
    stored(ctx, "receipt", "BANK_RECEIPT").bank = "ENBD";
    expect((await admin.call("tally_preview_post", request("receipt", "BANK_ENTRY", "BANK_RECEIPT"))).warnings).toEqual([
      "Bank code ENBD has no Tally bank name in the settings; the voucher carries no bank name",
    ]);
    expect(await admin.call("tally_preview_post", request("unrealized", "BANK_ENTRY", "BANK_RECEIPT"))).toMatchObject({
      willBeBlocked: true,
      guardErrors: ["Add the realization date first"],
    });
  });

  it.each([
    [
      "an unknown entity type",
      { entityType: "BANK_DEPOSIT", entityId: "cheque", flagKind: "BANK_ENTRY" },
      ErrorCode.INVALID_PARAMS,
      "entityType must be BANK_PAYMENT or BANK_RECEIPT",
    ],
    [
      "a receipt's PDC entry",
      { entityType: "BANK_RECEIPT", entityId: "receipt", flagKind: "PDC_ENTRY" },
      ErrorCode.INVALID_PARAMS,
      "flagKind must be one of: BANK_ENTRY, BANK_RECO",
    ],
    [
      "an unknown flag",
      { entityType: "BANK_PAYMENT", entityId: "cheque", flagKind: "OTHER" },
      ErrorCode.INVALID_PARAMS,
      "flagKind must be one of: PDC_ENTRY, BANK_ENTRY, BANK_RECO",
    ],
    [
      "a missing record",
      { entityType: "BANK_PAYMENT", entityId: "nope", flagKind: "BANK_ENTRY" },
      ErrorCode.NOT_FOUND,
      "Bank payment not found",
    ],
  ])("refuses %s", async (_case, body, code, message) => {
    const admin = await postingServer(ctx);
    expect(await errorOf(admin.call("tally_preview_post", { request: body }))).toEqual({ code, message });
    expect(await errorOf(admin.call("tally_post", { request: body }))).toEqual({ code, message });
  });
});

describe("posting", () => {
  const ctx = useServer();

  it("posts a bank entry: a voucher number, the flag set, the row to every client, the exchange kept", async () => {
    const admin = await postingServer(ctx);
    const other = await ctx.signIn(CLERK);
    const result = await admin.call("tally_post", { ...request("cheque", "BANK_ENTRY"), client_id: "page" });
    expect(result).toMatchObject({ status: "SUCCESS", voucherNumber: "1", warnings: [], error: null });
    expect(result.ledgerRow).toMatchObject({ id: "cheque", bankEntry: "Yes", pdcEntry: "", updatedBy: ADMIN.name });
    expect(stored(ctx, "cheque").bankEntry).toBe("Yes");
    const event = await other.waitForEvent("DATA_CHANGED", (d) => d.id === "cheque");
    expect(event.data).toEqual({
      type: "BankPayment",
      action: "update",
      id: "cheque",
      data: result.ledgerRow,
      client_id: "page",
    });

    const [attempt] = await other.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } });
    expect(attempt).toMatchObject({
      flagKind: "BANK_ENTRY",
      status: "SUCCESS",
      voucherNumber: "1",
      voucherDate: "20250301",
      error: null,
    });
    expect(attempt.requestXml).toContain("<LEDGERNAME>Gulf Logistics FZE</LEDGERNAME>");
    expect(attempt.requestXml).toContain('<VOUCHER VCHTYPE="Payment" ACTION="Create">');
    expect(attempt.requestXml).toContain("<AMOUNT>-1200.50</AMOUNT>");
    expect(attempt.responseXml).toContain("<CREATED>1</CREATED>");
    expect(Object.keys(attempt).sort()).toEqual(
      ["id", "flagKind", "status", "voucherNumber", "voucherDate", "updatedAt", "error", "requestXml", "responseXml"].sort(),
    );
    // The history records the post as a change of the payment.
    const logs = await admin.call("get_audit_logs", { entityType: "BANK_PAYMENT", entityId: "cheque" });
    expect(logs.map((entry: { action: string }) => entry.action)).toContain("TALLY_ENTRY");
  });

  it("answers EXISTS with the same voucher when the flag is posted again, and numbers new vouchers on", async () => {
    const admin = await postingServer(ctx);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    expect(await admin.call("tally_post", request("cheque", "BANK_ENTRY"))).toMatchObject({
      status: "EXISTS",
      voucherNumber: "1",
    });
    expect(await admin.call("tally_post", request("cash", "BANK_ENTRY"))).toMatchObject({
      status: "SUCCESS",
      voucherNumber: "2",
    });
    // A flag cleared outside posting is set again from the recorded voucher.
    stored(ctx, "cheque").bankEntry = "";
    const exists = await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    expect(exists).toMatchObject({ status: "EXISTS", voucherNumber: "1", ledgerRow: { bankEntry: "Yes" } });
  });

  it.each([
    [
      "a refusal with its reason",
      { error: "Ledger 'Gulf Logistics FZE' does not exist" },
      "FAILED",
      "Ledger 'Gulf Logistics FZE' does not exist",
    ],
    ["a refusal without reason", {}, "FAILED", "Tally refused the voucher"],
    [
      "a package that cannot write reconciliation marks",
      { status: "RECON_WRITE_UNSUPPORTED" },
      "RECON_WRITE_UNSUPPORTED",
      "This Tally build cannot accept reconciliation marks",
    ],
  ])("answers %s once, leaving the flag as it was", async (_case, failure, status, error) => {
    const admin = await postingServer(ctx);
    ctx.server().hooks.tally.failNextPost(failure);
    const result = await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    expect(result).toMatchObject({ status, error, ledgerRow: null, voucherNumber: null });
    expect(stored(ctx, "cheque").bankEntry).toBe("");
    const [attempt] = await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } });
    expect(attempt).toMatchObject({ status, error });
    expect(attempt.requestXml).toContain("<VOUCHER");
    expect(attempt.responseXml).toContain(`<LINEERROR>${error.replaceAll("'", "&apos;")}</LINEERROR>`);
    // The next post goes through.
    expect(await admin.call("tally_post", request("cheque", "BANK_ENTRY"))).toMatchObject({
      status: "SUCCESS",
      voucherNumber: "1",
    });
  });

  it("fails while the package is unreachable, with no reply kept", async () => {
    const admin = await postingServer(ctx);
    ctx.server().hooks.tally.setUnreachable(true);
    const result = await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    expect(result).toMatchObject({ status: "FAILED", error: "Tally is not reachable at http://127.0.0.1:9000" });
    const [attempt] = await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } });
    expect(attempt).toMatchObject({ status: "FAILED", responseXml: null });
    expect(stored(ctx, "cheque").bankEntry).toBe("");
  });

  it("answers late while the package is slow", async () => {
    const admin = await postingServer(ctx);
    ctx.server().hooks.tally.setDelay(150);
    const started = performance.now();
    expect((await admin.call("tally_post", request("cheque", "BANK_ENTRY"))).status).toBe("SUCCESS");
    expect(performance.now() - started).toBeGreaterThanOrEqual(140);
  });

  it("applies the user's changes: date, number, reference, narration, a line's ledger and amount, the bank line rebalanced", async () => {
    const admin = await postingServer(ctx);
    const overrides = {
      date: "20250306",
      voucherNumber: "TT-9",
      reference: "UTR 5566",
      narration: "Transfer to <Gulf> & Co",
      lines: [
        { index: 0, ledger: " Gulf Logistics (Dubai) ", amount: 5000 },
        { index: 1, ledger: "TT Charges", amount: 31.5 },
      ],
    };
    const result = await admin.call("tally_post", { request: { ...request("tt", "BANK_ENTRY").request, overrides } });
    expect(result).toMatchObject({ status: "SUCCESS", voucherNumber: "TT-9" });
    const [attempt] = await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "tt" } });
    expect(attempt.voucherDate).toBe("20250306");
    for (const part of [
      "<DATE>20250306</DATE>",
      "<VOUCHERNUMBER>TT-9</VOUCHERNUMBER>",
      "<REFERENCE>UTR 5566</REFERENCE>",
      "<NARRATION>Transfer to &lt;Gulf&gt; &amp; Co</NARRATION>",
      "<LEDGERNAME>Gulf Logistics (Dubai)</LEDGERNAME>",
      "<LEDGERNAME>TT Charges</LEDGERNAME>",
      "<AMOUNT>-31.50</AMOUNT>",
      "<AMOUNT>5031.50</AMOUNT>",
    ]) {
      expect(attempt.requestXml).toContain(part);
    }
    // A number the user chose does not use up the package's own numbers.
    expect((await admin.call("tally_post", request("cash", "BANK_ENTRY"))).voucherNumber).toBe("1");
  });

  it.each([
    ["a date that is no calendar day", { date: "20250230" }, "overrides.date must be a real date written YYYYMMDD"],
    ["a date before 1900", { date: "18991231" }, "overrides.date must be a real date written YYYYMMDD"],
    [
      "a line that is not editable",
      { lines: [{ index: 2, ledger: "Other Bank", amount: 5026.25 }] },
      "overrides.lines: line 2 cannot be changed",
    ],
    ["a line that does not exist", { lines: [{ index: 7, ledger: "X", amount: 1 }] }, "overrides.lines: there is no line 7"],
    [
      "an amount of 0",
      { lines: [{ index: 1, ledger: "Bank Charges", amount: 0 }] },
      "overrides.lines: an amount must be a number above 0",
    ],
    ["an empty ledger", { lines: [{ index: 0, ledger: "  ", amount: 5000 }] }, "overrides.lines: a ledger must be a text"],
    ["a narration that is no text", { narration: 5 }, "overrides.narration must be a text"],
  ])("refuses changes with %s and posts nothing", async (_case, overrides, message) => {
    const admin = await postingServer(ctx);
    const failed = await errorOf(admin.call("tally_post", { request: { ...request("tt", "BANK_ENTRY").request, overrides } }));
    expect(failed).toEqual({ code: ErrorCode.INVALID_PARAMS, message });
    expect(stored(ctx, "tt").bankEntry).toBe("");
    expect(await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "tt" } })).toEqual([]);
  });

  it.each([
    ["another date", { date: "20250305" }, "The date of a reconciliation mark cannot be changed"],
    ["another voucher number", { voucherNumber: "77" }, "The voucher number of a reconciliation mark cannot be changed"],
  ])("refuses a reconciliation mark with %s, and takes the previewed ones unchanged", async (_case, overrides, message) => {
    const admin = await postingServer(ctx);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    const reco = request("cheque", "BANK_RECO").request;
    const failed = await errorOf(admin.call("tally_post", { request: { ...reco, overrides } }));
    expect(failed).toEqual({ code: ErrorCode.INVALID_PARAMS, message });
    expect(stored(ctx, "cheque").bankReconciled).toBe("");
    const unchanged = { date: "20250304", voucherNumber: "1" };
    expect(await admin.call("tally_post", { request: { ...reco, overrides: unchanged } })).toMatchObject({ status: "SUCCESS" });
  });

  it("marks a reconciliation on the bank entry's voucher, or only the flag when the write mode is off", async () => {
    const admin = await postingServer(ctx);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    const preview = await admin.call("tally_preview_post", request("cheque", "BANK_RECO"));
    expect(preview).toMatchObject({ voucherType: "Payment", voucherNumber: "1", date: "20250304", lines: [], warnings: [] });
    expect(await admin.call("tally_post", request("cheque", "BANK_RECO"))).toMatchObject({
      status: "SUCCESS",
      voucherNumber: "1",
      ledgerRow: { bankReconciled: "Yes" },
    });
    const attempts = await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } });
    expect(attempts.map((a: { flagKind: string }) => a.flagKind)).toEqual(["BANK_ENTRY", "BANK_RECO"]);
    expect(attempts[1].requestXml).toContain("<BANKERSDATE>20250304</BANKERSDATE>");
    expect(attempts[1].responseXml).toContain("<ALTERED>1</ALTERED>");

    await admin.call("save_tally_settings", { request: { reconWriteMode: "off" } });
    await admin.call("tally_post", request("cash", "BANK_ENTRY"));
    stored(ctx, "cash").realizedDate = day("2025-03-09");
    const result = await admin.call("tally_post", request("cash", "BANK_RECO"));
    expect(result).toMatchObject({
      status: "SUCCESS",
      warnings: ["Reconciliation write mode is off: only the VELK flag is set"],
    });
    const reco = (await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cash" } }))[1];
    expect(reco).toMatchObject({ flagKind: "BANK_RECO", status: "SUCCESS", requestXml: null, responseXml: null });
  });

  it("posts a receipt and pushes it as a receipt", async () => {
    const admin = await postingServer(ctx);
    const result = await admin.call("tally_post", request("receipt", "BANK_ENTRY", "BANK_RECEIPT"));
    expect(result).toMatchObject({ status: "SUCCESS", voucherNumber: "1", ledgerRow: { id: "receipt", bankEntry: "Yes" } });
    const event = await admin.waitForEvent("DATA_CHANGED", (d) => d.id === "receipt");
    expect(event.data).toMatchObject({ type: "BankReceipt", action: "update" });
    expect(stored(ctx, "receipt", "BANK_RECEIPT").bankEntry).toBe("Yes");
  });
});

describe("taking a posting back", () => {
  const ctx = useServer();

  it("needs confirm true", async () => {
    const admin = await postingServer(ctx);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    for (const confirm of [undefined, false, "yes"]) {
      const body = { request: { ...request("cheque", "BANK_ENTRY").request, confirm } };
      expect(await errorOf(admin.call("tally_revert_reconciliation", body))).toEqual({
        code: ErrorCode.INVALID_PARAMS,
        message: "confirm must be true",
      });
    }
    expect(stored(ctx, "cheque").bankEntry).toBe("Yes");
  });

  it("deletes a posted voucher, clears the flag, pushes the row, and a new post makes a new voucher", async () => {
    const admin = await postingServer(ctx);
    const other = await ctx.signIn(CLERK);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    const result = await admin.call("tally_revert_reconciliation", {
      request: { ...request("cheque", "BANK_ENTRY").request, confirm: true },
    });
    expect(result).toMatchObject({ status: "REVERTED", voucherNumber: "1", ledgerRow: { bankEntry: "" }, warnings: [] });
    await other.waitForEvent("DATA_CHANGED", (d) => d.id === "cheque" && d.data.bankEntry === "");
    const [attempt] = await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } });
    expect(attempt).toMatchObject({ status: "REVERTED", voucherNumber: "1" });
    expect(attempt.requestXml).toContain('ACTION="Delete"');
    expect(attempt.responseXml).toContain("<DELETED>1</DELETED>");
    expect(await admin.call("tally_post", request("cheque", "BANK_ENTRY"))).toMatchObject({
      status: "SUCCESS",
      voucherNumber: "2",
    });
  });

  it("takes a reconciliation mark off the voucher and refuses to delete a reconciled bank entry", async () => {
    const admin = await postingServer(ctx);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    await admin.call("tally_post", request("cheque", "BANK_RECO"));
    const refused = await admin.call("tally_revert_reconciliation", {
      request: { ...request("cheque", "BANK_ENTRY").request, confirm: true },
    });
    expect(refused).toMatchObject({ status: "BLOCKED", error: "Remove the reconciliation from Tally first" });
    expect(stored(ctx, "cheque").bankEntry).toBe("Yes");
    const result = await admin.call("tally_revert_reconciliation", {
      request: { ...request("cheque", "BANK_RECO").request, confirm: true },
    });
    expect(result).toMatchObject({ status: "REVERTED", ledgerRow: { bankReconciled: "", bankEntry: "Yes" } });
    const reco = (await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } }))[1];
    expect(reco.requestXml).toContain("<BANKERSDATE></BANKERSDATE>");
  });

  it("only clears the flag of a voucher that was in the package already; posting then reapplies it from that voucher", async () => {
    const admin = await postingServer(ctx);
    ctx.server().hooks.tally.matchVoucher({
      entityType: "BANK_PAYMENT",
      entityId: "cheque",
      voucherNumber: "P-88",
      voucherDate: "20250302",
    });
    expect(stored(ctx, "cheque").bankEntry).toBe("Yes");
    expect(
      (await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "cheque" } }))[0],
    ).toMatchObject({
      status: "MATCHED",
      voucherNumber: "P-88",
    });
    const result = await admin.call("tally_revert_reconciliation", {
      request: { ...request("cheque", "BANK_ENTRY").request, confirm: true },
    });
    expect(result).toMatchObject({ status: "MATCHED_REVERTED", voucherNumber: "P-88", ledgerRow: { bankEntry: "" } });
    const preview = await admin.call("tally_preview_post", request("cheque", "BANK_ENTRY"));
    expect(preview).toMatchObject({
      localOnly: true,
      voucherType: "Payment",
      voucherNumber: "P-88",
      date: "20250302",
      lines: [],
    });
    expect(await admin.call("tally_post", request("cheque", "BANK_ENTRY"))).toMatchObject({
      status: "EXISTS",
      voucherNumber: "P-88",
      ledgerRow: { bankEntry: "Yes" },
    });
  });

  it("fails as the package fails, keeping the flag", async () => {
    const admin = await postingServer(ctx);
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    ctx.server().hooks.tally.failNextPost({ error: "Voucher is locked" });
    const result = await admin.call("tally_revert_reconciliation", {
      request: { ...request("cheque", "BANK_ENTRY").request, confirm: true },
    });
    expect(result).toMatchObject({ status: "FAILED", error: "Voucher is locked", ledgerRow: null });
    expect(stored(ctx, "cheque").bankEntry).toBe("Yes");
  });

  it("clears a flag no voucher was recorded for, saying so", async () => {
    const admin = await postingServer(ctx);
    const result = await admin.call("tally_revert_reconciliation", {
      request: { ...request("entered", "BANK_ENTRY").request, confirm: true },
    });
    expect(result).toMatchObject({
      status: "REVERTED",
      voucherNumber: null,
      ledgerRow: { bankEntry: "" },
      warnings: ["No Tally voucher was recorded for this flag; only the VELK flag was cleared"],
    });
  });
});

describe("the history of postings", () => {
  const ctx = useServer();

  it.each([
    // [record, entity type, flag kind, action of the post]
    ["pdc", "BANK_PAYMENT", "PDC_ENTRY", "TALLY_PDC"],
    ["cheque", "BANK_PAYMENT", "BANK_ENTRY", "TALLY_ENTRY"],
    ["realized", "BANK_PAYMENT", "BANK_RECO", "TALLY_RECO"],
    ["receipt", "BANK_RECEIPT", "BANK_ENTRY", "TALLY_ENTRY"],
  ])("logs a post of %s (%s %s) as %s and taking it back as TALLY_UNDO", async (id, entityType, flagKind, action) => {
    const admin = await postingServer(ctx);
    const field = FLAG_FIELD[flagKind];
    const latest = async () => {
      const [entry] = await admin.call("get_audit_logs", { entityType, entityId: id });
      return { action: entry.action, diff: JSON.parse(entry.diff), changedBy: entry.changedBy };
    };
    expect((await admin.call("tally_post", request(id, flagKind, entityType))).status).toBe("SUCCESS");
    expect(await latest()).toEqual({ action, diff: { [field]: { old: "", new: "Yes" } }, changedBy: ADMIN.name });
    const taken = await admin.call("tally_revert_reconciliation", {
      request: { ...request(id, flagKind, entityType).request, confirm: true },
    });
    expect(taken.status).toBe("REVERTED");
    expect(await latest()).toEqual({ action: "TALLY_UNDO", diff: { [field]: { old: "Yes", new: "" } }, changedBy: ADMIN.name });
  });
});

describe("the server's log", () => {
  const lines: string[] = [];
  const ctx = useServer({ log: (line) => lines.push(line) });

  it("holds nothing of what is sent to the package, even when a post fails inside", async () => {
    const admin = await postingServer(ctx);
    const overrides = { narration: "private narration" };
    await admin.call("tally_post", { request: { ...request("tt", "BANK_ENTRY").request, overrides } });
    ctx.server().hooks.tally.failNextPost({ error: "refused" });
    await admin.call("tally_post", { request: { ...request("cash", "BANK_ENTRY").request, overrides } });
    await errorOf(
      admin.call("tally_post", {
        request: { ...request("cheque", "BANK_ENTRY").request, overrides: { ...overrides, date: "x" } },
      }),
    );
    expect(lines.length).toBeGreaterThan(0);
    expect(lines.join("\n")).not.toMatch(/private narration|ENVELOPE|LEDGERNAME/);
  });
});

describe("the last attempts", () => {
  const ctx = useServer();

  it("keep one per flag kind, in flag order, for the asked record only", async () => {
    const admin = await postingServer(ctx);
    stored(ctx, "pdc").pdcEntry = "";
    await admin.call("tally_post", request("pdc", "PDC_ENTRY"));
    ctx.server().hooks.tally.failNextPost({ error: "first try" });
    await admin.call("tally_post", request("pdc", "BANK_ENTRY"));
    await admin.call("tally_post", request("pdc", "BANK_ENTRY"));
    await admin.call("tally_post", request("cheque", "BANK_ENTRY"));
    const attempts = await admin.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: "pdc" } });
    expect(
      attempts.map((a: { flagKind: string; status: string; voucherNumber: string }) => [a.flagKind, a.status, a.voucherNumber]),
    ).toEqual([
      ["PDC_ENTRY", "SUCCESS", "1"],
      ["BANK_ENTRY", "SUCCESS", "2"],
    ]);
    expect(await admin.call("get_tally_post", { request: { entityType: "BANK_RECEIPT", entityId: "pdc" } })).toEqual([]);
  });
});
