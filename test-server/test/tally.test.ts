import { describe, expect, it } from "vitest";
import { DEMO_ADMIN } from "../src/demo.ts";
import { ADMIN, useServer } from "./helpers.ts";

interface Ledger {
  id: string;
  name: string;
  parentGroup: string;
  closingBalance: number | null;
}

describe("accounting package ledgers", () => {
  const ctx = useServer();

  it("lists the ledgers of each picker's groups, in the store's order", async () => {
    const client = await ctx.signIn(ADMIN);
    ctx.server().store.data.tallyLedgers.push(
      { id: "1", name: "Gulf Logistics FZE", parentGroup: "Sundry Creditors", closingBalance: -1200.5 },
      { id: "2", name: "Sunrise Hypermarket", parentGroup: "Sundry Debtors", closingBalance: 800 },
      { id: "3", name: "Cash in Hand", parentGroup: "Cash-in-Hand", closingBalance: null },
      { id: "4", name: "Office Rent", parentGroup: "Indirect Expenses", closingBalance: 0 },
      { id: "5", name: "Capital Account", parentGroup: "Capital Account", closingBalance: 10 },
    );
    const names = (ledgers: Ledger[]) => ledgers.map((ledger) => ledger.name);
    expect(names(await client.call("list_tally_ledgers", { filter: "payment" }))).toEqual([
      "Gulf Logistics FZE",
      "Cash in Hand",
      "Office Rent",
    ]);
    expect(await client.call("list_tally_ledgers", { filter: "receipt" })).toEqual([
      { id: "2", name: "Sunrise Hypermarket", parentGroup: "Sundry Debtors", closingBalance: 800 },
      { id: "3", name: "Cash in Hand", parentGroup: "Cash-in-Hand", closingBalance: null },
    ]);
  });

  it("refuses an unknown filter and a connection that is not signed in", async () => {
    const client = await ctx.signIn(ADMIN);
    await expect(client.call("list_tally_ledgers", { filter: "everything" })).rejects.toThrow(/filter must be one of/);
    await expect(client.call("list_tally_ledgers", {})).rejects.toThrow(/filter must be a text/);
    const stranger = await ctx.connect();
    await expect(stranger.call("list_tally_ledgers", { filter: "payment" })).rejects.toThrow();
  });
});

describe("demonstration ledgers", () => {
  const ctx = useServer({ demo: true, demoYear: 2025 });

  it("hold every demonstration payee for the payment picker, and customers for receipts", async () => {
    const client = await ctx.connect();
    await client.call("login", { pin: DEMO_ADMIN.pin });
    const payments: { favoredTo: string }[] = await client.call("get_bank_payments", { year: 2025 });
    const paymentLedgers: Ledger[] = await client.call("list_tally_ledgers", { filter: "payment" });
    const receiptLedgers: Ledger[] = await client.call("list_tally_ledgers", { filter: "receipt" });
    const payable = new Set(paymentLedgers.map((ledger) => ledger.name));
    for (const payment of payments) expect(payable.has(payment.favoredTo)).toBe(true);
    expect(receiptLedgers.some((ledger) => ledger.parentGroup === "Sundry Debtors")).toBe(true);
    expect(receiptLedgers.some((ledger) => ledger.parentGroup === "Sundry Creditors")).toBe(false);
    for (const ledger of [...paymentLedgers, ...receiptLedgers]) {
      expect(ledger.closingBalance === null || Number.isFinite(ledger.closingBalance)).toBe(true);
    }
  });

  it("stand as a finished sync left them: the sync status counts the ledgers listed", async () => {
    const client = await ctx.connect();
    await client.call("login", { pin: DEMO_ADMIN.pin });
    const all: Ledger[] = ctx.server().store.data.tallyLedgers;
    const paymentLedgers: Ledger[] = await client.call("list_tally_ledgers", { filter: "payment" });
    const status = await client.call("get_tally_sync_status", {});
    expect(all.length).toBeGreaterThan(0);
    expect(status).toMatchObject({ ledgerCount: all.length, status: "OK", error: null });
    expect(status.paymentCount).toBeGreaterThan(0);
    expect(status.paymentCount).toBeLessThanOrEqual(paymentLedgers.length);
    expect(Number.isNaN(Date.parse(status.finishedAt))).toBe(false);
  });

  it("hold one bank entry the package had already, which taking back only clears", async () => {
    const client = await ctx.connect();
    await client.call("login", { pin: DEMO_ADMIN.pin });
    const payments: { id: string; bankEntry: string; bankReconciled: string }[] = await client.call("get_bank_payments", {
      year: 2025,
    });
    const matched = payments.find((payment) => payment.bankEntry === "Yes" && payment.bankReconciled !== "Yes")!;
    const [attempt] = await client.call("get_tally_post", { request: { entityType: "BANK_PAYMENT", entityId: matched.id } });
    expect(attempt).toMatchObject({ flagKind: "BANK_ENTRY", status: "MATCHED", voucherNumber: "M-1" });
    const request = { entityType: "BANK_PAYMENT", entityId: matched.id, flagKind: "BANK_ENTRY", confirm: true };
    expect(await client.call("tally_revert_reconciliation", { request })).toMatchObject({
      status: "MATCHED_REVERTED",
      voucherNumber: "M-1",
    });
  });
});
