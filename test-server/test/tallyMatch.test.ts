import { describe, expect, it } from "vitest";
import type { ReceiptVoucherInput } from "../src/commands/tallyPackage.ts";
import { ErrorCode } from "../src/protocol.ts";
import type { BankRecord } from "../src/store.ts";
import { ADMIN, CLERK, errorOf, http, useServer } from "./helpers.ts";

const day = (date: string) => `${date}T00:00:00.000Z`;
const STAMP = "2025-04-01T08:00:00.000Z";

const base = { year: 2025, bankEntry: "", bankReconciled: "", updatedAt: STAMP, documents: [] };

/** Receipts by case; ids are their names. */
const RECEIPTS: Record<string, Record<string, unknown>> = {
  byCheque: { ...base, slNo: "1", paymentType: "CHEQUE", chequeNo: "000123", amount: 4300, realizationDate: day("2025-04-03") },
  byReference: { ...base, slNo: "2", paymentType: "TT", ref: "TT/889", amount: 1500, realizationDate: day("2025-04-05") },
  byAmountDate: { ...base, slNo: "3", paymentType: "", amount: 999.5, realizationDate: day("2025-04-07") },
  ticked: { ...base, slNo: "4", paymentType: "CHEQUE", chequeNo: "000124", amount: 10, bankEntry: "Yes" },
  cash: { ...base, slNo: "5", paymentType: "CASH", amount: 75, realizationDate: day("2025-04-07") },
  chequeOtherAmount: { ...base, slNo: "6", paymentType: "CHEQUE", chequeNo: "000555", amount: 800 },
  twoNearby: { ...base, slNo: "7", paymentType: "TT", amount: 200, realizationDate: day("2025-04-20") },
  nothing: { ...base, slNo: "8", paymentType: "CHEQUE", chequeNo: "000999", amount: 1, realizationDate: day("2025-04-20") },
  otherYear: { ...base, year: 2024, slNo: "1", paymentType: "CHEQUE", chequeNo: "000123", amount: 4300 },
};

const VOUCHERS: ReceiptVoucherInput[] = [
  {
    tallyMasterId: "M1",
    voucherNumber: "R-11",
    voucherDate: "20250403",
    amount: 4300,
    party: "Sunrise Hypermarket",
    bank: "Emirates NBD Current A/c",
    bankersDate: "20250404",
    narration: "Being CHQ NO. 123 received against INV-77",
    billNos: ["INV-77"],
  },
  {
    tallyMasterId: "M2",
    voucherNumber: "R-12",
    voucherDate: "20250410",
    amount: 1500,
    party: "Jebel Ali Traders",
    reference: "TT/889",
  },
  { tallyMasterId: "M3", voucherNumber: "R-13", voucherDate: "20250408", amount: 999.5, party: "Al Noor Stores" },
  { tallyMasterId: "M6", voucherNumber: "R-16", voucherDate: "20250301", amount: 850, instrumentNumber: "555" },
  { tallyMasterId: "M7a", voucherNumber: "R-17", voucherDate: "20250420", amount: 200, party: "A" },
  { tallyMasterId: "M7b", voucherNumber: "R-18", voucherDate: "20250421", amount: 200, party: "B" },
  { tallyMasterId: "M24", voucherNumber: "R-99", voucherDate: "20241230", amount: 4300, instrumentNumber: "123" },
];

type Ctx = ReturnType<typeof useServer>;

async function checkingServer(ctx: Ctx, vouchers = VOUCHERS) {
  const server = ctx.server();
  for (const [id, fields] of Object.entries(RECEIPTS))
    server.store.recordsOf("BANK_RECEIPT").push({ id, ...structuredClone(fields) } as BankRecord);
  for (const voucher of vouchers) server.hooks.tally.addReceiptVoucher(voucher);
  const admin = await ctx.signIn(ADMIN);
  await admin.call("save_tally_settings", { request: { enabled: true } });
  return admin;
}

const stored = (ctx: Ctx, id: string) =>
  ctx
    .server()
    .store.recordsOf("BANK_RECEIPT")
    .find((r) => r.id === id)!;

/** The apply rows of the preview's matches whose receipt ids are given. */
const applyRows = (preview: any, ids: string[]) =>
  ids.map((id) => {
    const item = preview.matched.find((m: any) => m.receipt.id === id);
    return {
      entityId: id,
      voucherType: item.voucher.voucherType,
      voucherNumber: item.voucher.voucherNumber,
      voucherDate: item.voucher.voucherDate,
      tallyMasterId: item.voucher.tallyMasterId,
      voucherAmount: item.voucher.amount,
      previewChequeNo: item.receipt.chequeNo,
      previewUpdatedAt: item.receipt.updatedAt,
      proposedFields: item.proposedFields,
    };
  });

describe("checking receipts against the package's vouchers", () => {
  const ctx = useServer();

  it.each([
    ["a cheque number in the narration", "byCheque", "matched", "CHEQUE", "R-11"],
    ["the receipt's reference", "byReference", "matched", "REFERENCE", "R-12"],
    ["one voucher of the amount a day from the realization", "byAmountDate", "matched", "AMOUNT_DATE", "R-13"],
    ["a ticked bank entry", "ticked", "skipped", "Bank entry already checked", null],
    ["a cash receipt", "cash", "skipped", "Cash receipt", null],
    [
      "the cheque's voucher of another amount",
      "chequeOtherAmount",
      "notFound",
      "Voucher R-16 has cheque 555 for AED 850.00; the receipt is AED 800.00",
      null,
    ],
    [
      "two vouchers of the amount near the date",
      "twoNearby",
      "notFound",
      "Several Tally vouchers have this amount near this date",
      null,
    ],
    [
      "no voucher at all",
      "nothing",
      "notFound",
      "No Tally voucher with this cheque number, reference, or amount near this date",
      null,
    ],
  ])("%s: %s is %s (%s)", async (_case, id, list, tierOrReason, voucherNumber) => {
    const admin = await checkingServer(ctx);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    const item = preview[list].find((entry: any) => entry.receipt.id === id);
    expect(item).toBeDefined();
    if (list === "matched") {
      expect([item.tier, item.voucher.voucherNumber]).toEqual([tierOrReason, voucherNumber]);
    } else {
      expect(item.reason).toBe(tierOrReason);
    }
    const everywhere = [...preview.matched, ...preview.notFound, ...preview.skipped].map((entry: any) => entry.receipt.id);
    expect(everywhere.filter((other: string) => other === id)).toHaveLength(1);
    expect(everywhere).not.toContain("otherYear");
  });

  it("shows the evidence, the voucher and the field changes of a match", async () => {
    const admin = await checkingServer(ctx);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    const [byCheque] = preview.matched;
    expect(byCheque.receipt).toMatchObject({ id: "byCheque", slNo: "1", chequeNo: "000123", amount: 4300, updatedAt: STAMP });
    expect(byCheque.receipt.receipt.id).toBe("byCheque");
    expect(byCheque.evidence).toEqual({
      narrationChequeNo: "123",
      billNos: "INV-77",
      effectiveChequeNo: null,
      narrationSnippet: "Being CHQ NO. 123 received against INV-77",
    });
    expect(byCheque.voucher).toEqual({
      voucherType: "Receipt",
      voucherNumber: "R-11",
      voucherDate: "20250403",
      party: "Sunrise Hypermarket",
      reference: null,
      bank: "Emirates NBD Current A/c",
      tallyMasterId: "M1",
      bankersDate: "20250404",
      amount: 4300,
    });
    expect(byCheque.proposedFields).toEqual({ party: "Sunrise Hypermarket", billNo: "INV-77", bankEntry: "Yes" });
    expect(byCheque.changes.map((c: any) => [c.field, c.changed])).toEqual([
      ["party", true],
      ["chequeNo", false],
      ["chequeDate", false],
      ["ref", false],
      ["billNo", true],
      ["paymentType", false],
      ["bankEntry", true],
    ]);
    const byAmount = preview.matched.find((m: any) => m.receipt.id === "byAmountDate");
    expect(byAmount.proposedFields.paymentType).toBe("TT");
    expect(byAmount.warnings).toEqual([
      "Matched on amount and date only — check the party",
      "Voucher date is 1 day from the realization date",
      "The voucher has no bankers date in Tally yet",
    ]);
    const twoNearby = preview.notFound.find((n: any) => n.receipt.id === "twoNearby");
    expect(twoNearby.warnings).toEqual(["Voucher R-17 of 20/04/2025: A", "Voucher R-18 of 21/04/2025: B"]);
    expect(preview.warnings).toEqual(["3 Tally receipt vouchers matched no receipt"]);
  });

  it("gives a voucher to the surer match: a cheque number beats an earlier receipt's amount and date", async () => {
    ctx
      .server()
      .store.recordsOf("BANK_RECEIPT")
      .push({ ...base, id: "early", slNo: "0", amount: 4300, realizationDate: day("2025-04-03") } as BankRecord);
    const admin = await checkingServer(ctx);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    expect(preview.matched.find((m: any) => m.voucher.tallyMasterId === "M1").receipt.id).toBe("byCheque");
    expect(preview.notFound.map((n: any) => n.receipt.id)).toContain("early");
  });

  it("keeps a stored payment type while filling the cheque number the voucher names", async () => {
    ctx
      .server()
      .store.recordsOf("BANK_RECEIPT")
      .push({ ...base, id: "tt", slNo: "9", paymentType: "TT", ref: "TT/901", amount: 70 } as BankRecord);
    const admin = await checkingServer(ctx, [
      {
        tallyMasterId: "M9",
        voucherNumber: "R-9",
        voucherDate: "20250402",
        amount: 70,
        reference: "TT/901",
        narration: "Cheque # 000777 deposited",
      },
    ]);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    const tt = preview.matched.find((m: any) => m.receipt.id === "tt");
    expect([tt.tier, tt.proposedFields]).toEqual(["REFERENCE", { chequeNo: "000777", bankEntry: "Yes" }]);
  });

  it("says so when the package holds no voucher of the year", async () => {
    const admin = await checkingServer(ctx, []);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    expect([preview.matched, preview.warnings]).toEqual([[], ["Tally has no receipt vouchers dated in 2025"]]);
  });

  it("applies the chosen matches here only, with history, a pushed update and the voucher recorded as matched", async () => {
    const admin = await checkingServer(ctx);
    const other = await ctx.signIn(CLERK);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    const reply = await admin.call("confirm_tally_match", {
      request: { year: 2025, rows: applyRows(preview, ["byCheque", "byReference"]) },
      client_id: "c-1",
    });
    expect(reply.results).toEqual([
      { status: "APPLIED", reason: "Bank entry set from voucher R-11" },
      { status: "APPLIED", reason: "Bank entry set from voucher R-12" },
    ]);
    expect(reply.updatedRows.map((r: any) => [r.id, r.bankEntry, r.party, r.billNo ?? null, r.ref])).toEqual([
      ["byCheque", "Yes", "Sunrise Hypermarket", "INV-77", undefined],
      ["byReference", "Yes", "Jebel Ali Traders", null, "TT/889"],
    ]);
    expect(stored(ctx, "byCheque")).toMatchObject({ bankEntry: "Yes", party: "Sunrise Hypermarket", updatedBy: ADMIN.name });
    expect(stored(ctx, "byAmountDate").bankEntry).toBe("");
    const pushed = await other.waitForEvent("DATA_CHANGED", (d) => d.id === "byReference");
    expect(pushed.data).toMatchObject({ type: "BankReceipt", action: "update", client_id: "c-1", data: { bankEntry: "Yes" } });
    const audit = ctx.server().store.data.audit.filter((e) => e.action === "TALLY_ENTRY");
    expect(audit.map((e) => e.entityId)).toEqual(["byCheque", "byReference"]);
    expect(new Set(audit.map((e) => e.batchId)).size).toBe(1);
    const posts = await admin.call("get_tally_post", { request: { entityType: "BANK_RECEIPT", entityId: "byCheque" } });
    expect(posts.map((p: any) => [p.flagKind, p.status, p.voucherNumber])).toEqual([["BANK_ENTRY", "MATCHED", "R-11"]]);
    const again = await admin.call("preview_tally_match", { request: { year: 2025 } });
    expect(again.skipped.map((s: any) => s.receipt.id)).toEqual(expect.arrayContaining(["byCheque", "byReference"]));
    expect(again.matched.map((m: any) => m.receipt.id)).toEqual(["byAmountDate"]);
  });

  it.each([
    [
      "a receipt changed since the check",
      (ctx: Ctx) => Object.assign(stored(ctx, "byCheque"), { updatedAt: "2025-04-02T09:00:00.000Z" }),
      (row: any) => row,
      "SKIPPED",
      "Receipt #1 changed since the check; run the check again",
    ],
    [
      "a receipt deleted since",
      (ctx: Ctx) => ctx.server().store.recordsOf("BANK_RECEIPT").splice(0, 1),
      (row: any) => row,
      "SKIPPED",
      "The receipt no longer exists",
    ],
    [
      "a voucher the package no longer has",
      () => {},
      (row: any) => ({ ...row, tallyMasterId: "gone" }),
      "FAILED",
      "Voucher R-11 is no longer in Tally",
    ],
    [
      "a voucher of another amount",
      () => {},
      (row: any) => ({ ...row, voucherAmount: 1 }),
      "FAILED",
      "Voucher R-11 changed in Tally since the check",
    ],
    [
      "values the voucher does not give",
      () => {},
      (row: any) => ({ ...row, proposedFields: { ...row.proposedFields, bankReconciled: "Yes", party: "Someone else" } }),
      "SKIPPED",
      "The proposed values no longer fit the voucher; run the check again",
    ],
  ])("refuses %s and changes nothing", async (_case, change, bend, status, reason) => {
    const admin = await checkingServer(ctx);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    change(ctx);
    const changedBefore = structuredClone(ctx.server().store.recordsOf("BANK_RECEIPT"));
    const reply = await admin.call("confirm_tally_match", {
      request: { year: 2025, rows: applyRows(preview, ["byCheque"]).map(bend) },
    });
    expect(reply).toEqual({ results: [{ status, reason }], updatedRows: [] });
    expect(ctx.server().store.recordsOf("BANK_RECEIPT")).toEqual(changedBefore);
  });

  it("gives one voucher to one receipt only, also within one confirm", async () => {
    const admin = await checkingServer(ctx);
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    const [row] = applyRows(preview, ["byCheque"]);
    const reply = await admin.call("confirm_tally_match", { request: { year: 2025, rows: [row, row] } });
    expect(reply.results.map((r: any) => r.status)).toEqual(["APPLIED", "SKIPPED"]);
  });

  it.each([
    ["a user who is not an administrator", true, false, false, ErrorCode.FORBIDDEN, "Only an administrator may do this"],
    ["posting switched off", false, false, false, ErrorCode.CONFLICT, "Posting to Tally is off in the settings"],
    ["an unreachable package", false, true, true, ErrorCode.CONFLICT, "Tally is not reachable at http://127.0.0.1:9000"],
  ])("refuses both commands for %s", async (_case, asClerk, unreachable, enabled, code, message) => {
    const admin = await checkingServer(ctx);
    if (!enabled) await admin.call("save_tally_settings", { request: { enabled: unreachable } });
    ctx.server().hooks.tally.setUnreachable(unreachable);
    const client = asClerk ? await ctx.signIn(CLERK) : admin;
    for (const [command, request] of [
      ["preview_tally_match", { year: 2025 }],
      ["confirm_tally_match", { year: 2025, rows: [] }],
    ] as const) {
      expect(await errorOf(client.call(command, { request }))).toEqual({ code, message });
    }
  });

  it.each([
    [{ year: 2025 }, "rows must be a list"],
    [{ year: 2025, rows: [{ entityId: "byCheque" }] }, "rows[0].voucherAmount must be a number"],
    [{ year: "2025", rows: [] }, "year must be a whole number such as 2025"],
  ])("refuses the malformed confirm %j", async (request, message) => {
    const admin = await checkingServer(ctx);
    expect(await errorOf(admin.call("confirm_tally_match", { request }))).toEqual({ code: ErrorCode.INVALID_PARAMS, message });
  });
});

describe("the package's receipt vouchers as tests enter them", () => {
  const ctx = useServer({ testHooks: true, webExportDir: null });

  it.each([
    [
      { receiptVouchers: [{ voucherNumber: "R-1", voucherDate: "20250230", amount: 5 }] },
      400,
      "voucherDate must be a real date written YYYYMMDD",
    ],
    [
      { receiptVouchers: [{ voucherNumber: "R-1", voucherDate: "20250228", amount: 0 }] },
      400,
      "amount must be a number above 0",
    ],
    [
      { receiptVouchers: [{ voucherNumber: "", voucherDate: "20250228", amount: 5 }] },
      400,
      "voucherNumber must be a non-empty text",
    ],
    [{ receiptVouchers: "R-1" }, 400, "receiptVouchers must be a list"],
    [{ receiptVouchers: [{ voucherNumber: "R-1", voucherDate: "20250228", amount: 5 }] }, 204, ""],
  ])("POST /__test/tally %j answers %i", async (body, status, message) => {
    const reply = await http(ctx.server().url, "POST", "/__test/tally", {
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    expect([reply.status, reply.text]).toEqual([status, message]);
  });
});

describe("the demonstration package's receipt vouchers", () => {
  const ctx = useServer();

  it("holds vouchers that the check finds by each tier in turn, and none for every fourth receipt", async () => {
    const receipts = [
      { slNo: "1", chequeNo: "000301", amount: 100, realizationDate: day("2025-02-03"), party: "Sunrise Hypermarket" },
      { slNo: "2", paymentType: "TT", ref: "TT/77", amount: 200, realizationDate: day("2025-02-04") },
      { slNo: "3", amount: 300, realizationDate: day("2025-02-05") },
      { slNo: "4", chequeNo: "000304", amount: 400, realizationDate: day("2025-02-06") },
      { slNo: "5", chequeNo: "000305", amount: 500, realizationDate: day("2025-02-07") },
      { slNo: "6", amount: 600, bankEntry: "Yes" },
    ].map((fields, index) => ({ ...base, paymentType: "CHEQUE", id: `d${index + 1}`, ...fields }) as BankRecord);
    const { demoReceiptVouchers } = await import("../src/commands/tallyMatch.ts");
    ctx
      .server()
      .store.recordsOf("BANK_RECEIPT")
      .push(...receipts);
    for (const voucher of demoReceiptVouchers(receipts)) ctx.server().hooks.tally.addReceiptVoucher(voucher);
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_tally_settings", { request: { enabled: true } });
    const preview = await admin.call("preview_tally_match", { request: { year: 2025 } });
    expect(preview.matched.map((m: any) => [m.receipt.id, m.tier])).toEqual([
      ["d1", "CHEQUE"],
      ["d2", "REFERENCE"],
      ["d3", "AMOUNT_DATE"],
      ["d5", "CHEQUE"],
    ]);
    expect(preview.notFound.map((n: any) => n.receipt.id)).toEqual(["d4"]);
    expect(preview.skipped.map((s: any) => s.receipt.id)).toEqual(["d6"]);
  });
});
