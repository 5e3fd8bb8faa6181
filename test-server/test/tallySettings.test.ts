import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import { ADMIN, CLERK, errorOf, http, useServer } from "./helpers.ts";

const SAVED = {
  enabled: true,
  baseUrl: "http://10.0.0.5:9000",
  companyName: "Velk Demo Trading LLC",
  bankLedger: "CBD Current A/c",
  pdcLedger: "PDC Payable",
  cashLedger: "Petty Cash",
  ttChargeLedger: "TT Charges",
  ttChargeAmount: 31.5,
  salaryChargeLedger: "Salary Charges",
  salaryChargeAmount: 3,
  paymentGroups: ["Sundry Creditors"],
  receiptGroups: ["Sundry Debtors", "Indirect Incomes"],
  extraLedgers: ["Suspense A/c"],
  bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai" }],
  reconWriteMode: "bankersdate_status",
  requestTimeoutMs: 20000,
  emitBankAllocations: false,
};

const LEDGERS = [
  { id: "1", name: "Gulf Logistics FZE", parentGroup: "Sundry Creditors", closingBalance: -1200.5 },
  { id: "2", name: "Sunrise Hypermarket", parentGroup: "Sundry Debtors", closingBalance: 800 },
  { id: "3", name: "Office Rent", parentGroup: "Indirect Expenses", closingBalance: 0 },
  { id: "4", name: "Interest Received", parentGroup: "Indirect Incomes", closingBalance: null },
];

const names = (ledgers: { name: string }[]) => ledgers.map((ledger) => ledger.name);

describe("accounting-package settings", () => {
  const ctx = useServer();

  it("answer every field with posting off before they are ever saved", async () => {
    const client = await ctx.signIn(CLERK);
    const settings = await client.call("get_tally_settings");
    expect(Object.keys(settings).sort()).toEqual(Object.keys(SAVED).sort());
    expect(settings.enabled).toBe(false);
    expect(settings.reconWriteMode).toBe("bankersdate");
    for (const key of ["paymentGroups", "receiptGroups", "extraLedgers", "bankNames"])
      expect(Array.isArray(settings[key])).toBe(true);
    for (const key of ["ttChargeAmount", "salaryChargeAmount", "requestTimeoutMs"]) expect(typeof settings[key]).toBe("number");
  });

  it("store every field, tell every client with the key tally, and keep them in the data file's state", async () => {
    const admin = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(CLERK);
    expect(await admin.call("save_tally_settings", { request: SAVED, client_id: "card" })).toBeNull();
    expect(await other.call("get_tally_settings")).toEqual(SAVED);
    for (const client of [admin, other]) {
      const event = await client.waitForEvent("DATA_CHANGED", (d) => d.key === "tally");
      expect(event.data).toEqual({ key: "tally", client_id: "card" });
    }
    expect(ctx.server().store.data.tally.settings).toEqual(SAVED);
  });

  it("keep what a save leaves out, and trim and tidy what it sends", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_tally_settings", { request: SAVED });
    await admin.call("save_tally_settings", {
      request: {
        enabled: false,
        companyName: "  Other Co  ",
        paymentGroups: [" Sundry Creditors ", "", "Duties & Taxes"],
        bankNames: [{ code: " cbd ", name: " Commercial Bank of Dubai " }],
        bankLedger: null,
        unknownKey: "ignored",
      },
    });
    expect(await admin.call("get_tally_settings")).toEqual({
      ...SAVED,
      enabled: false,
      companyName: "Other Co",
      paymentGroups: ["Sundry Creditors", "Duties & Taxes"],
      bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai" }],
    });
  });

  it.each([
    ["enabled", "yes", "enabled must be true or false"],
    ["baseUrl", 9000, "baseUrl must be a text"],
    ["ttChargeAmount", "26.25", "ttChargeAmount must be a number of at least 0"],
    ["salaryChargeAmount", -1, "salaryChargeAmount must be a number of at least 0"],
    ["paymentGroups", "Sundry Creditors", "paymentGroups must be a list of texts"],
    ["extraLedgers", [1], "extraLedgers must be a list of texts"],
    ["bankNames", [{ code: "CBD" }], "bankNames must hold rows of code and name texts"],
    ["reconWriteMode", "always", "reconWriteMode must be one of: off, bankersdate, bankersdate_status"],
    ["requestTimeoutMs", 1.5, "requestTimeoutMs must be a whole number of milliseconds above 0"],
    ["requestTimeoutMs", 0, "requestTimeoutMs must be a whole number of milliseconds above 0"],
  ])("refuse %s = %j and keep the stored settings", async (key, value, message) => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_tally_settings", { request: SAVED });
    const failed = await errorOf(admin.call("save_tally_settings", { request: { ...SAVED, enabled: false, [key]: value } }));
    expect(failed).toEqual({ code: ErrorCode.INVALID_PARAMS, message });
    expect(await admin.call("get_tally_settings")).toEqual(SAVED);
  });

  it("are saved by administrators only", async () => {
    const clerk = await ctx.signIn(CLERK);
    expect((await errorOf(clerk.call("save_tally_settings", { request: SAVED }))).code).toBe(ErrorCode.FORBIDDEN);
    expect((await clerk.call("get_tally_settings")).enabled).toBe(false);
  });
});

describe("ledger lists", () => {
  const ctx = useServer();

  it("follow the saved groups and offer the extra names once, after the group ledgers", async () => {
    const admin = await ctx.signIn(ADMIN);
    ctx.server().store.data.tallyLedgers.push(...LEDGERS);
    await admin.call("save_tally_settings", {
      request: {
        paymentGroups: ["sundry creditors", "Indirect Expenses"],
        receiptGroups: ["Indirect Incomes"],
        extraLedgers: ["Suspense A/c", "office rent", "Sunrise Hypermarket"],
      },
    });
    const payment = await admin.call("list_tally_ledgers", { filter: "payment" });
    expect(names(payment)).toEqual(["Gulf Logistics FZE", "Office Rent", "Suspense A/c", "Sunrise Hypermarket"]);
    expect(payment[2]).toEqual({ id: "extra:Suspense A/c", name: "Suspense A/c", parentGroup: "", closingBalance: null });
    expect(payment[3]).toEqual(LEDGERS[1]);
    expect(names(await admin.call("list_tally_ledgers", { filter: "receipt" }))).toEqual([
      "Interest Received",
      "Suspense A/c",
      "Office Rent",
      "Sunrise Hypermarket",
    ]);

    await admin.call("save_tally_settings", { request: { paymentGroups: ["Sundry Debtors"], extraLedgers: [] } });
    expect(names(await admin.call("list_tally_ledgers", { filter: "payment" }))).toEqual(["Sunrise Hypermarket"]);
  });
});

describe("ledger sync and connection test", () => {
  const ctx = useServer();

  it("brings in the ledgers only the package held, keeps known ids, counts them and tells every client", async () => {
    const admin = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(CLERK);
    ctx.server().store.data.tallyLedgers.push(...LEDGERS);
    ctx.server().hooks.tally.addLedger({ name: "Harbour Freight LLC", parentGroup: "Sundry Creditors", closingBalance: -75 });
    expect(await admin.call("get_tally_sync_status")).toEqual({
      ledgerCount: 0,
      paymentCount: 0,
      receiptCount: 0,
      otherCount: 0,
      finishedAt: null,
      status: null,
      error: null,
    });
    const before = names(await admin.call("list_tally_ledgers", { filter: "payment" }));
    expect(before).not.toContain("Harbour Freight LLC");

    const status = await admin.call("start_tally_ledger_sync");
    const ledgers = ctx.server().store.data.tallyLedgers;
    expect(status).toMatchObject({ status: "OK", error: null, ledgerCount: ledgers.length });
    const receipt = await admin.call("list_tally_ledgers", { filter: "receipt" });
    const payment = await admin.call("list_tally_ledgers", { filter: "payment" });
    expect([status.paymentCount, status.receiptCount]).toEqual([payment.length, receipt.length]);
    const listed = new Set(names([...payment, ...receipt]));
    expect(status.otherCount).toBe(ledgers.filter((l) => !listed.has(l.name)).length);
    expect(status.otherCount).toBeGreaterThan(0);
    expect(Date.parse(status.finishedAt)).not.toBeNaN();
    expect(await other.call("get_tally_sync_status")).toEqual(status);
    for (const client of [admin, other]) await client.waitForEvent("TALLY_SYNC_DONE");

    const after = names(await admin.call("list_tally_ledgers", { filter: "payment" }));
    expect(after.slice(0, before.length)).toEqual(before);
    expect(after).toEqual(expect.arrayContaining(["Harbour Freight LLC", "Al Waha Printing Press"]));
    expect(ledgers.find((l) => l.name === "Gulf Logistics FZE")?.id).toBe("1");

    // A second sync changes nothing.
    await admin.call("start_tally_ledger_sync");
    expect(names(ctx.server().store.data.tallyLedgers)).toEqual(names(ledgers));
  });

  it("fails while the package is unreachable, keeping the ledgers", async () => {
    const admin = await ctx.signIn(ADMIN);
    ctx.server().store.data.tallyLedgers.push(...LEDGERS);
    ctx.server().hooks.tally.setUnreachable(true);
    const status = await admin.call("start_tally_ledger_sync");
    expect(status).toMatchObject({ status: "FAILED", error: "Tally is not reachable at http://127.0.0.1:9000", ledgerCount: 0 });
    expect(ctx.server().store.data.tallyLedgers).toEqual(LEDGERS);
    await admin.waitForEvent("TALLY_SYNC_DONE");
    expect(await admin.call("get_tally_sync_status")).toEqual(status);
  });

  it.each([
    ["the configured company", {}, { reachable: true, companyMatches: true }],
    ["another company", { companyName: "Other Co" }, { reachable: true, companyMatches: false }],
    ["no package", { unreachable: true }, { reachable: false, companyMatches: false }],
  ])("answers a connection test against %s", async (_case, setup: { companyName?: string; unreachable?: boolean }, expected) => {
    const admin = await ctx.signIn(ADMIN);
    if (setup.companyName) await admin.call("save_tally_settings", { request: { companyName: setup.companyName } });
    if (setup.unreachable) ctx.server().hooks.tally.setUnreachable(true);
    const reply = await admin.call("test_tally_connection");
    expect(reply).toMatchObject(expected);
    expect(reply.message).toEqual(expect.any(String));
    if (setup.companyName) expect(reply.message).toContain("Other Co");
  });

  it("answers late while the package is slow, and on time again after a reset", async () => {
    const admin = await ctx.signIn(ADMIN);
    ctx.server().hooks.tally.setDelay(150);
    let started = performance.now();
    await admin.call("test_tally_connection");
    expect(performance.now() - started).toBeGreaterThanOrEqual(140);
    ctx.server().hooks.tally.reset();
    started = performance.now();
    await admin.call("test_tally_connection");
    expect(performance.now() - started).toBeLessThan(140);
  });
});

describe("accounting-package test control over HTTP", () => {
  const ctx = useServer({ testHooks: true, webExportDir: null });

  it("makes the package unreachable and back, and refuses wrong values", async () => {
    const admin = await ctx.signIn(ADMIN);
    const post = (body: unknown) =>
      http(ctx.server().url, "POST", "/__test/tally", {
        body: JSON.stringify(body),
        headers: { "Content-Type": "application/json" },
      });
    expect((await post({ unreachable: true })).status).toBe(204);
    expect((await admin.call("test_tally_connection")).reachable).toBe(false);
    expect((await post({ reset: true })).status).toBe(204);
    expect((await admin.call("test_tally_connection")).reachable).toBe(true);
    const refused = await post({ delayMs: "slow" });
    expect([refused.status, refused.text]).toEqual([400, "delayMs must be a number"]);
    const unknown = await post({
      matchVoucher: { entityType: "BANK_PAYMENT", entityId: "none", voucherNumber: "1", voucherDate: "20250101" },
    });
    expect([unknown.status, unknown.text]).toEqual([400, "Bank payment not found"]);
  });
});
