import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const RECEIPT = {
  year: 2025,
  paymentType: "CHEQUE",
  chequeNo: "000321",
  bank: "Emirates NBD",
  chequeDate: "2025-04-01T00:00:00.000Z",
  favouredTo: "Main Account",
  ref: "R-7",
  party: "Desert Traders LLC",
  amount: 4200,
  depDate: "2025-04-02T00:00:00.000Z",
  realizationDate: null,
  billNo: "77",
  status: "",
  remarks: "",
  narration: "",
  documents: [],
};

const deposit = (overrides: Record<string, unknown> = {}) => ({
  id: randomUUID(),
  year: 2025,
  slNo: "",
  date: "2025-04-10T00:00:00.000Z",
  salesCashDate: "2025-04-08,2025-04-09",
  amount: 950.25,
  description: "Shop takings",
  narration: "",
  documents: [],
  ...overrides,
});

/** Kinds served through the same commands; each row: command stems, record type, a valid create request. */
const KINDS = [
  { single: "bank_receipt", plural: "bank_receipts", type: "BankReceipt", entityType: "BANK_RECEIPT", request: () => RECEIPT },
  { single: "bank_daily_deposit", plural: "bank_daily_deposits", type: "BankDailyDeposit", entityType: "BANK_DEPOSIT", request: deposit },
];

describe.each(KINDS)("$plural", ({ single, plural, type, entityType, request }) => {
  const ctx = useServer();

  it("creates, updates, lists and deletes, telling every client with the client_id", async () => {
    const author = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(CLERK);
    const created = await author.call(`create_${single}`, { request: request(), client_id: "page-a" });
    expect(created).toMatchObject({ amount: request().amount, slNo: "1", createdBy: ADMIN.name });
    const createdEvent = await other.waitForEvent("DATA_CHANGED", (d) => d.action === "create");
    expect(createdEvent.data).toEqual({ type, action: "create", id: created.id, data: created, client_id: "page-a" });

    const updated = await other.call(`update_${single}`, { id: created.id, request: { amount: 10 }, client_id: "page-b" });
    expect(updated).toMatchObject({ amount: 10, updatedBy: CLERK.name });
    const updateEvent = await author.waitForEvent("DATA_CHANGED", (d) => d.action === "update");
    expect(updateEvent.data).toEqual({ type, action: "update", id: created.id, data: updated, client_id: "page-b" });
    expect(await author.call(`get_${plural}`, { year: 2025 })).toEqual([updated]);
    expect(await author.call("get_next_slno", { entityType, year: 2025 })).toBe(2);

    const second = await author.call(`create_${single}`, { request: { ...request(), chequeNo: "000322" } });
    const third = await author.call(`create_${single}`, { request: { ...request(), chequeNo: "000323" } });
    await author.call(`delete_${single}`, { id: created.id });
    expect((await other.waitForEvent("DATA_CHANGED", (d) => d.action === "delete")).data).toMatchObject({ type, id: created.id });
    expect(await author.call(`delete_${plural}_batch`, { ids: [second.id, third.id] })).toEqual({ deleted: 2 });
    expect((await other.waitForEvent("DATA_CHANGED", (d) => d.action === "batch_delete")).data).toMatchObject({
      type,
      ids: [second.id, third.id],
    });
    expect(await author.call(`get_${plural}`, { year: 2025 })).toEqual([]);
  });
});

describe("bank receipts", () => {
  const ctx = useServer();

  it("keeps cheque numbers unique within a year and answers the uniqueness check", async () => {
    const client = await ctx.signIn(ADMIN);
    const first = await client.call("create_bank_receipt", { request: RECEIPT });
    expect((await errorOf(client.call("create_bank_receipt", { request: RECEIPT }))).message).toBe(
      "UNIQUE constraint failed: bank_receipts.chequeNo",
    );
    const free = (value: string, excludeId: string | null) =>
      client.call("check_unique_value", { entityType: "BANK_RECEIPT", field: "chequeNo", value, year: 2025, excludeId });
    expect(await free("000321", null)).toBe(false);
    expect(await free("000321", first.id)).toBe(true);
    expect(await free("000999", null)).toBe(true);
    expect((await errorOf(client.call("check_unique_value", { entityType: "BANK_RECEIPT", field: "pvNo", value: "1", year: 2025 }))).message).toBe(
      "pvNo is not a unique field of BANK_RECEIPT",
    );
  });

  it("keeps the flags when an update carries none", async () => {
    const client = await ctx.signIn(ADMIN);
    const created = await client.call("create_bank_receipt", { request: { ...RECEIPT, bankEntry: "Yes" } });
    const updated = await client.call("update_bank_receipt", { id: created.id, request: { remarks: "late" } });
    expect(updated).toMatchObject({ bankEntry: "Yes", remarks: "late" });
  });
});

describe("bank daily deposits", () => {
  const ctx = useServer();

  it("keeps the id the interface made", async () => {
    const client = await ctx.signIn(ADMIN);
    const request = deposit();
    const created = await client.call("create_bank_daily_deposit", { request });
    expect(created.id).toBe(request.id);
    expect(ctx.server().store.recordsOf("BANK_DEPOSIT").map((r) => r.id)).toEqual([request.id]);
  });

  it.each([
    ["no id", { id: undefined }],
    ["an id that is no UUID", { id: "42" }],
    ["a path as id", { id: "../../etc/passwd" }],
  ])("refuses a create with %s", async (_name, overrides) => {
    const client = await ctx.signIn(ADMIN);
    expect((await errorOf(client.call("create_bank_daily_deposit", { request: deposit(overrides) }))).message).toBe(
      "id must be a UUID",
    );
    expect(ctx.server().store.recordsOf("BANK_DEPOSIT")).toEqual([]);
  });

  it("refuses a second create of the same id, in any letter case, and keeps one record", async () => {
    const client = await ctx.signIn(ADMIN);
    const request = deposit();
    await client.call("create_bank_daily_deposit", { request });
    const again = await errorOf(client.call("create_bank_daily_deposit", { request: { ...request, id: request.id.toUpperCase() } }));
    expect(again.message).toBe("UNIQUE constraint failed: bank_daily_deposits.id");
    expect(ctx.server().store.recordsOf("BANK_DEPOSIT")).toHaveLength(1);
  });
});
