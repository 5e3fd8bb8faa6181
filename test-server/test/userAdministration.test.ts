import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const PAYMENT = { year: 2025, paymentType: "CHEQUE", pvNo: "88", chequeNo: "000123", amount: 1250.5, favoredTo: "Gulf Logistics" };

describe("administrator guards", () => {
  const ctx = useServer();

  it("refuses deleting one's own account, and demoting, deactivating or deleting the last active administrator", async () => {
    const admin = await ctx.signIn(ADMIN);
    const me = await admin.call("get_current_user");
    const second = await admin.call("create_user", { request: { name: "Second", pin: "2468", role: "ADMIN", isActive: true } });

    // With two active administrators, the other one may be changed but one's own account is never deleted.
    expect((await errorOf(admin.call("delete_user", { id: me.id }))).message).toBe("You cannot delete your own account");
    await admin.call("update_user", { id: second.id, request: { isActive: false } });

    const last = "At least one active administrator must remain";
    const refusals: [string, Record<string, unknown>][] = [
      ["update_user", { id: me.id, request: { role: "USER" } }],
      ["update_user", { id: me.id, request: { isActive: false } }],
    ];
    for (const [command, params] of refusals) {
      const refused = await errorOf(admin.call(command, params));
      expect(refused).toEqual({ code: ErrorCode.CONFLICT, message: last });
    }
    // Once the other administrator has made the first one inactive, it is the last one left.
    await admin.call("update_user", { id: second.id, request: { isActive: true } });
    const other = await ctx.signIn({ name: "Second", pin: "2468", role: "ADMIN" });
    await other.call("update_user", { id: me.id, request: { isActive: false } });
    expect((await errorOf(admin.call("get_users"))).code).toBe(ErrorCode.NOT_SIGNED_IN);
    const meAgain = ctx.server().store.data.users.find((u) => u.id === me.id)!;
    expect(meAgain.isActive).toBe(false);
    expect((await errorOf(other.call("delete_user", { id: second.id }))).message).toBe(last);
    expect((await errorOf(other.call("update_user", { id: second.id, request: { role: "USER" } }))).message).toBe(last);
    const stored = ctx.server().store.data.users.map((u) => [u.name, u.role, u.isActive]);
    expect(stored).toEqual([
      [ADMIN.name, "ADMIN", false],
      ["Second", "ADMIN", true],
    ]);
  });

  it("changes a PIN and role, and answers user administration to administrators only", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const clerkId = (await clerk.call("get_current_user")).id;
    for (const [command, params] of [
      ["get_users", {}],
      ["create_user", { request: { name: "X", pin: "1212", role: "ADMIN" } }],
      ["update_user", { id: clerkId, request: { role: "ADMIN" } }],
      ["delete_user", { id: clerkId }],
      ["save_user_permissions", { request: { userId: clerkId, permissions: [] } }],
    ] as const) {
      expect((await errorOf(clerk.call(command, params))).code).toBe(ErrorCode.FORBIDDEN);
    }
    expect(ctx.server().store.data.users.find((u) => u.id === clerkId)?.role).toBe("USER");

    await admin.call("update_user", { id: clerkId, request: { pin: "7777" } });
    const again = await ctx.connect();
    expect((await again.call("login", { pin: "7777" })).name).toBe(CLERK.name);
    expect((await errorOf(admin.call("update_user", { id: clerkId, request: { pin: "12a4" } }))).code).toBe(
      ErrorCode.INVALID_PARAMS,
    );
  });
});

describe("delete rights on the records", () => {
  const ctx = useServer();

  it("refuse a single delete as well as a batch without the right, and allow both with it", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const clerkId = (await clerk.call("get_current_user")).id;
    const ids: string[] = [];
    for (const pvNo of ["1", "2"]) ids.push((await admin.call("create_bank_payment", { request: { ...PAYMENT, pvNo, chequeNo: pvNo } })).id);

    const refused = await errorOf(clerk.call("delete_bank_payment", { id: ids[0] }));
    expect(refused).toEqual({ code: ErrorCode.FORBIDDEN, message: "You may not delete bank payments" });
    expect(ctx.server().store.data.records.BANK_PAYMENT).toHaveLength(2);

    await admin.call("save_user_permissions", {
      request: { userId: clerkId, permissions: [{ tableId: "bank-payments", allowedColumns: ["pvNo"], canDelete: true }] },
    });
    await clerk.call("delete_bank_payment", { id: ids[0] });
    expect(await clerk.call("delete_bank_payments_batch", { ids: [ids[1]] })).toEqual({ deleted: 1 });
    // The right is per table.
    expect((await errorOf(clerk.call("delete_bank_receipts_batch", { ids: [] }))).code).toBe(ErrorCode.FORBIDDEN);
  });

  it("keep the values of columns a user does not see when the user updates a record", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const clerkId = (await clerk.call("get_current_user")).id;
    await admin.call("save_user_permissions", {
      request: { userId: clerkId, permissions: [{ tableId: "bank-payments", allowedColumns: ["pvNo", "amount"], canDelete: false }] },
    });
    const { id } = await admin.call("create_bank_payment", { request: PAYMENT });
    await clerk.call("update_bank_payment", { id, request: { amount: 99 } });
    expect(ctx.server().store.data.records.BANK_PAYMENT[0]).toMatchObject({ amount: 99, favoredTo: "Gulf Logistics", chequeNo: "000123" });
  });
});

describe("field memories on the master data page", () => {
  const ctx = useServer();

  const remember = (client: Awaited<ReturnType<typeof ctx.signIn>>, value: string, linkedValue: string) =>
    client.call("record_field_memory", {
      request: { tableId: "bank-payments", columnId: "description", value, linkedColumnId: "favoredTo", linkedValue },
    });

  it("are listed, corrected (trimmed) and removed by an administrator", async () => {
    const admin = await ctx.signIn(ADMIN);
    const rent = await remember(admin, "Office rent", "Landlord LLC");
    const freight = await remember(admin, "Freight", "Gulf Logistics");
    await remember(admin, "Office rent", "Landlord LLC");

    const all = await admin.call("get_all_field_memories");
    expect(all.map((m: { value: string; useCount: number }) => [m.value, m.useCount])).toEqual([
      ["Office rent", 2],
      ["Freight", 1],
    ]);
    expect(all[0]).not.toHaveProperty("lastUsedAt");

    const updated = await admin.call("update_field_memory", { id: rent.id, request: { value: "  Office rent March " } });
    expect(updated).toMatchObject({ id: rent.id, value: "Office rent March", useCount: 2, linkedValue: "Landlord LLC" });

    await admin.call("delete_field_memory", { id: freight.id });
    expect((await admin.call("get_all_field_memories")).map((m: { id: string }) => m.id)).toEqual([rent.id]);
  });

  it("refuse an empty value, an unknown id and a user who is not an administrator, changing nothing", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const memory = await remember(admin, "Office rent", "Landlord LLC");
    const cases: [typeof admin, string, Record<string, unknown>, number][] = [
      [admin, "update_field_memory", { id: memory.id, request: { value: "   " } }, ErrorCode.INVALID_PARAMS],
      [admin, "update_field_memory", { id: memory.id, request: { value: 5 } }, ErrorCode.INVALID_PARAMS],
      [admin, "update_field_memory", { id: "nope", request: { value: "x" } }, ErrorCode.NOT_FOUND],
      [admin, "delete_field_memory", { id: "nope" }, ErrorCode.NOT_FOUND],
      [clerk, "get_all_field_memories", {}, ErrorCode.FORBIDDEN],
      [clerk, "update_field_memory", { id: memory.id, request: { value: "x" } }, ErrorCode.FORBIDDEN],
      [clerk, "delete_field_memory", { id: memory.id }, ErrorCode.FORBIDDEN],
    ];
    for (const [client, command, params, code] of cases) {
      expect((await errorOf(client.call(command, params))).code, `${command} ${JSON.stringify(params)}`).toBe(code);
    }
    expect(ctx.server().store.data.fieldMemories.map((m) => m.value)).toEqual(["Office rent"]);
  });
});
