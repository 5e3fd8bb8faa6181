import { describe, expect, it } from "vitest";
import { ErrorCode } from "../src/protocol.ts";
import { calendarDate } from "../src/records/kinds.ts";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const PAYMENT = {
  year: 2025,
  slNo: "",
  paymentType: "CHEQUE",
  pvNo: "88",
  pvDate: "2025-03-07T00:00:00.000Z",
  chequeNo: "000123",
  chequeDate: "2025-03-10T00:00:00.000Z",
  ref: "",
  favoredTo: "Gulf Logistics FZE",
  description: "Freight",
  amount: 1250.5,
  status: "PENDING",
  pdcEntry: "",
  bankEntry: "",
  bankReconciled: "",
  narration: "",
  documents: [],
};

const failure = async (promise: Promise<unknown>) => {
  try {
    await promise;
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error("the command succeeded");
};

describe("bank payments", () => {
  const ctx = useServer();

  it("round-trips a payment and tells every client, echoing the client_id", async () => {
    const author = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(CLERK);
    const bystander = await ctx.connect(); // authenticated, not signed in: still told

    const created = await author.call("create_bank_payment", { request: PAYMENT, client_id: "page-a" });
    expect(created).toMatchObject({ ...PAYMENT, slNo: "1", createdBy: ADMIN.name, updatedBy: ADMIN.name });
    expect(typeof created.id).toBe("string");
    expect(created.createdAt).toMatch(/^\d{4}-\d\d-\d\dT/);

    for (const client of [author, other, bystander]) {
      const event = await client.waitForEvent("DATA_CHANGED", (d) => d.action === "create");
      expect(event.data).toEqual({ type: "BankPayment", action: "create", id: created.id, data: created, client_id: "page-a" });
    }

    const updated = await other.call("update_bank_payment", {
      id: created.id,
      request: { amount: 1300, bankReconciled: "Yes", status: "COMPLETED" },
      client_id: "page-b",
    });
    expect(updated).toMatchObject({
      amount: 1300,
      bankReconciled: "Yes",
      status: "COMPLETED",
      pvNo: "88",
      updatedBy: CLERK.name,
    });
    const change = await author.waitForEvent("DATA_CHANGED", (d) => d.action === "update");
    expect(change.data).toEqual({ type: "BankPayment", action: "update", id: created.id, data: updated, client_id: "page-b" });

    expect(await author.call("get_bank_payments", { year: 2025 })).toEqual([updated]);
    expect(await author.call("get_bank_payments", { year: 2024 })).toEqual([]);

    const { logs, total } = await author.call("get_recent_activities", { year: 2025, limit: 30, offset: 0 });
    expect(total).toBe(2);
    expect(logs.map((l: { action: string }) => l.action)).toEqual(["UPDATE", "CREATE"]);
    expect(JSON.parse(logs[0].diff)).toEqual({
      amount: { old: 1250.5, new: 1300 },
      bankReconciled: { old: "", new: "Yes" },
      status: { old: "PENDING", new: "COMPLETED" },
    });
    expect(logs[0]).toMatchObject({ entityType: "BANK_PAYMENT", entityId: created.id, changedBy: CLERK.name, isUndone: false });
  });

  it("changes nothing and tells nobody when an update changes no value", async () => {
    const client = await ctx.signIn(ADMIN);
    const created = await client.call("create_bank_payment", { request: PAYMENT });
    const same = await client.call("update_bank_payment", { id: created.id, request: { amount: PAYMENT.amount } });
    expect(same).toEqual(created);
    await client.drained();
    expect(client.events.filter((e) => e.event === "DATA_CHANGED").map((e) => (e.data as { action: string }).action)).toEqual([
      "create",
    ]);
  });

  it("answers a year's list as it stood when read, even when its reply is held back past a change", async () => {
    const client = await ctx.signIn(ADMIN);
    const created = await client.call("create_bank_payment", { request: PAYMENT });
    ctx.server().hooks.delayReplies(1000, { commands: ["get_bank_payments"], times: 1 });
    // One connection's commands run in the order sent: the list is read before the change.
    const held = client.call("get_bank_payments", { year: 2025 });
    await client.call("update_bank_payment", { id: created.id, request: { amount: 99 } });
    expect((await held).map((p: { amount: number }) => p.amount)).toEqual([PAYMENT.amount]);
    expect((await client.call("get_bank_payments", { year: 2025 })).map((p: { amount: number }) => p.amount)).toEqual([99]);
  });

  it.each([
    [{ ...PAYMENT, year: undefined }, "year must be a whole number such as 2025"],
    [{ ...PAYMENT, amount: "12" }, "amount must be a number"],
    [{ ...PAYMENT, pvDate: "2025-02-30" }, "pvDate must be a date"],
    [{ ...PAYMENT, chequeDate: "07/03/2025" }, "chequeDate must be a date"],
    [{ ...PAYMENT, documents: [{ type: "INVOICE" }] }, "documents must hold documents with a path"],
  ])("refuses a create request %#", async (request, message) => {
    const client = await ctx.signIn(ADMIN);
    expect(await failure(client.call("create_bank_payment", { request }))).toBe(message);
    expect(ctx.server().store.recordsOf("BANK_PAYMENT")).toEqual([]);
  });

  it("keeps PV and cheque numbers unique within a year", async () => {
    const client = await ctx.signIn(ADMIN);
    const first = await client.call("create_bank_payment", { request: PAYMENT });
    expect(await failure(client.call("create_bank_payment", { request: { ...PAYMENT, chequeNo: "000999" } }))).toBe(
      "UNIQUE constraint failed: bank_payments.pvNo",
    );
    const second = await client.call("create_bank_payment", { request: { ...PAYMENT, pvNo: "89", chequeNo: "000124" } });
    expect(await failure(client.call("update_bank_payment", { id: second.id, request: { chequeNo: "000123" } }))).toBe(
      "UNIQUE constraint failed: bank_payments.chequeNo",
    );
    // Another year may reuse them.
    await client.call("create_bank_payment", { request: { ...PAYMENT, year: 2026, pvDate: "2026-01-02T00:00:00.000Z" } });

    const free = (field: string, value: unknown, excludeId: string | null, year = 2025) =>
      client.call("check_unique_value", { entityType: "BANK_PAYMENT", field, value, year, excludeId });
    expect(await free("pvNo", "88", null)).toBe(false);
    expect(await free("pvNo", "88", first.id)).toBe(true);
    expect(await free("chequeNo", "000124", null)).toBe(false);
    expect(await free("chequeNo", "000777", null)).toBe(true);
    expect(await free("pvNo", "88", null, 2024)).toBe(true);
    expect(await free("pvNo", "", null)).toBe(true);
  });

  it("numbers new payments per year unless numbering runs on across years", async () => {
    const client = await ctx.signIn(ADMIN);
    const next = (year: number) => client.call("get_next_slno", { entityType: "BANK_PAYMENT", year });
    expect(await next(2025)).toBe(1);
    await client.call("create_bank_payment", { request: { ...PAYMENT, slNo: "41" } });
    expect(await next(2025)).toBe(42);
    expect(await next(2026)).toBe(1);
    await client.call("save_page_config", {
      tableId: "bank-payments",
      request: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: false } },
    });
    expect(await next(2026)).toBe(42);
    const created = await client.call("create_bank_payment", { request: { ...PAYMENT, year: 2026, pvNo: "1" } });
    expect(created.slNo).toBe("42");
  });

  it("deletes one payment or a batch, skipping ids already gone", async () => {
    const client = await ctx.signIn(ADMIN);
    const ids: string[] = [];
    for (const pvNo of ["1", "2", "3"]) {
      ids.push((await client.call("create_bank_payment", { request: { ...PAYMENT, pvNo, chequeNo: "" } })).id);
    }
    await client.call("delete_bank_payment", { id: ids[0], client_id: "p" });
    expect((await client.waitForEvent("DATA_CHANGED", (d) => d.action === "delete")).data).toEqual({
      type: "BankPayment",
      action: "delete",
      id: ids[0],
      client_id: "p",
    });
    expect(await failure(client.call("delete_bank_payment", { id: ids[0] }))).toBe("Bank payment not found");

    expect(await client.call("delete_bank_payments_batch", { ids, client_id: "p" })).toEqual({ deleted: 2 });
    expect((await client.waitForEvent("DATA_CHANGED", (d) => d.action === "batch_delete")).data).toEqual({
      type: "BankPayment",
      action: "batch_delete",
      ids: ids.slice(1),
      client_id: "p",
    });
    expect(await client.call("get_bank_payments", { year: 2025 })).toEqual([]);
  });

  it("lets a user batch-delete only with the right to delete in the table", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const { id } = await admin.call("create_bank_payment", { request: PAYMENT });

    expect(await admin.call("can_user_delete_record", { tableId: "bank-payments" })).toBe(true);
    expect(await clerk.call("can_user_delete_record", { tableId: "bank-payments" })).toBe(false);
    const refused = await clerk.request("delete_bank_payments_batch", { ids: [id] });
    expect(refused.error).toEqual({ code: ErrorCode.FORBIDDEN, message: "You may not delete bank payments" });

    const clerkId = (await clerk.call("get_current_user")).id;
    const grant = (canDelete: boolean) =>
      admin.call("save_user_permissions", {
        request: { userId: clerkId, permissions: [{ tableId: "bank-payments", allowedColumns: [], canDelete }] },
      });
    await grant(false);
    expect(await clerk.call("can_user_delete_record", { tableId: "bank-payments" })).toBe(false);
    await grant(true);
    expect(await clerk.call("can_user_delete_record", { tableId: "bank-payments" })).toBe(true);
    expect(await clerk.call("delete_bank_payments_batch", { ids: [id] })).toEqual({ deleted: 1 });
  });
});

describe("undo and redo", () => {
  const ctx = useServer();

  it("undo the user's latest changes one by one and redo them in turn", async () => {
    const client = await ctx.signIn(ADMIN);
    const created = await client.call("create_bank_payment", { request: PAYMENT });
    await client.call("update_bank_payment", { id: created.id, request: { amount: 99 } });

    expect(await client.call("undo_last_action", { userId: null, client_id: "u" })).toEqual({
      entityType: "BANK_PAYMENT",
      action: "UPDATE",
      batched: false,
      undone: 1,
    });
    const reverted = await client.waitForEvent("DATA_CHANGED", (d) => d.action === "update" && d.client_id === "u");
    expect((reverted.data as { data: { amount: number } }).data.amount).toBe(PAYMENT.amount);

    expect((await client.call("undo_last_action", { userId: null })).action).toBe("CREATE");
    expect(await client.call("get_bank_payments", { year: 2025 })).toEqual([]);
    expect(await failure(client.call("undo_last_action", { userId: null }))).toBe("Nothing to undo");

    expect((await client.call("redo_last_action", { userId: null })).action).toBe("CREATE");
    expect((await client.call("redo_last_action", { userId: null })).action).toBe("UPDATE");
    const [restored] = await client.call("get_bank_payments", { year: 2025 });
    expect(restored).toMatchObject({ id: created.id, amount: 99 });
    expect(await failure(client.call("redo_last_action", { userId: null }))).toBe("Nothing to redo");

    const { logs } = await client.call("get_recent_activities", { year: 2025 });
    expect(logs.map((l: { action: string }) => l.action)).toEqual(["REDO", "REDO", "UNDO", "UNDO", "UPDATE", "CREATE"]);
  });

  it("undoes a batch delete whole, and a new change ends what can be redone", async () => {
    const client = await ctx.signIn(ADMIN);
    const a = await client.call("create_bank_payment", { request: { ...PAYMENT, pvNo: "1", chequeNo: "" } });
    const b = await client.call("create_bank_payment", { request: { ...PAYMENT, pvNo: "2", chequeNo: "" } });
    await client.call("delete_bank_payments_batch", { ids: [a.id, b.id] });
    expect(await client.call("undo_last_action", { userId: null })).toEqual({
      entityType: "BANK_PAYMENT",
      action: "DELETE",
      batched: true,
      undone: 2,
    });
    const rows = await client.call("get_bank_payments", { year: 2025 });
    expect(rows.map((r: { id: string }) => r.id).sort()).toEqual([a.id, b.id].sort());

    await client.call("update_bank_payment", { id: a.id, request: { ref: "new" } });
    expect(await failure(client.call("redo_last_action", { userId: null }))).toBe("Nothing to redo");
  });

  it("undoes only the user's own changes and refuses what can no longer be undone", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const created = await admin.call("create_bank_payment", { request: PAYMENT });
    expect(await failure(clerk.call("undo_last_action", { userId: null }))).toBe("Nothing to undo");

    await clerk.call("update_bank_payment", { id: created.id, request: { ref: "clerk" } });
    await admin.call("delete_bank_payment", { id: created.id });
    expect(await failure(clerk.call("undo_last_action", { userId: null }))).toBe(
      "Cannot undo: the bank payment no longer exists",
    );
  });

  it("undoes and redoes one record's latest change, or one batch, from the history", async () => {
    const client = await ctx.signIn(ADMIN);
    const created = await client.call("create_bank_payment", { request: PAYMENT });
    await client.call("update_bank_payment", { id: created.id, request: { description: "Changed" } });
    const record = { entityType: "BANK_PAYMENT", entityId: created.id };
    await client.call("undo_action", record);
    expect((await client.call("get_bank_payments", { year: 2025 }))[0].description).toBe("Freight");
    await client.call("redo_action", record);
    expect((await client.call("get_bank_payments", { year: 2025 }))[0].description).toBe("Changed");

    const history = await client.call("get_audit_logs", record);
    expect(history.map((e: { action: string }) => e.action)).toEqual(["REDO", "UNDO", "UPDATE", "CREATE"]);
    const { batchId } = history.find((e: { action: string }) => e.action === "CREATE");
    // The batch holds the create; undoing it removes the payment once the later change is taken back.
    await client.call("undo_action", record);
    expect(await client.call("undo_batch", { batchId })).toMatchObject({ undone: 1 });
    expect(await client.call("get_bank_payments", { year: 2025 })).toEqual([]);
    expect(await client.call("redo_batch", { batchId })).toMatchObject({ undone: 1 });
    expect(await client.call("get_bank_payments", { year: 2025 })).toHaveLength(1);
  });
});

describe("undo and redo over a later change", () => {
  const ctx = useServer();

  type Client = Awaited<ReturnType<typeof ctx.signIn>>;
  type Users = { admin: Client; clerk: Client };
  const updated = (client: Client, id: string, request: Record<string, unknown>) =>
    client.call("update_bank_payment", { id, request });
  const onRecord = (id: string) => ({ entityType: "BANK_PAYMENT", entityId: id });

  it.each([
    {
      what: "the global undo of a field another user set since",
      before: async ({ admin, clerk }: Users, id: string) => {
        await updated(admin, id, { ref: "R2" });
        await updated(clerk, id, { ref: "R3" });
      },
      attempt: ({ admin }: Users) => admin.call("undo_last_action", { userId: null }),
      message: "Cannot undo: Ref was changed since",
      after: { ref: "R3", description: "Freight" },
    },
    {
      what: "the global undo of two fields another user set since",
      before: async ({ admin, clerk }: Users, id: string) => {
        await updated(admin, id, { ref: "R2", description: "Fuel", amount: 5 });
        await updated(clerk, id, { description: "Diesel", ref: "R3" });
      },
      attempt: ({ admin }: Users) => admin.call("undo_last_action", { userId: null }),
      message: "Cannot undo: Ref, Description were changed since",
      after: { ref: "R3", description: "Diesel", amount: 5 },
    },
    {
      what: "the global redo of a field another user set after the undo",
      before: async ({ admin, clerk }: Users, id: string) => {
        await updated(admin, id, { ref: "R2" });
        await admin.call("undo_last_action", { userId: null });
        await updated(clerk, id, { ref: "R3" });
      },
      attempt: ({ admin }: Users) => admin.call("redo_last_action", { userId: null }),
      message: "Cannot redo: Ref was changed since",
      after: { ref: "R3" },
    },
    {
      what: "the record's redo of a field another user set after the undo",
      before: async ({ admin, clerk }: Users, id: string) => {
        await updated(admin, id, { chequeNo: "000999" });
        await admin.call("undo_action", onRecord(id));
        await updated(clerk, id, { chequeNo: "000777" });
      },
      attempt: ({ admin }: Users, id: string) => admin.call("redo_action", onRecord(id)),
      message: "Cannot redo: Cheque No was changed since",
      after: { chequeNo: "000777" },
    },
    {
      what: "the global undo of a create whose record another user edited since",
      before: async ({ clerk }: Users, id: string) => {
        await updated(clerk, id, { description: "Diesel" });
      },
      attempt: ({ admin }: Users) => admin.call("undo_last_action", { userId: null }),
      message: "Cannot undo: Description was changed since",
      after: { description: "Diesel" },
    },
    {
      what: "the history's undo of a create whose record its creator changed later",
      before: async ({ admin }: Users, id: string) => {
        await updated(admin, id, { favoredTo: "Other", amount: 5 });
      },
      attempt: async ({ admin }: Users, id: string) => {
        const history = await admin.call("get_audit_logs", onRecord(id));
        const { batchId } = history.find((e: { action: string }) => e.action === "CREATE");
        return admin.call("undo_batch", { batchId });
      },
      message: "Cannot undo: Favored To, Amount were changed since",
      after: { favoredTo: "Other", amount: 5 },
    },
    {
      what: "the global redo of a delete whose record another user edited after the undo",
      before: async ({ admin, clerk }: Users, id: string) => {
        await admin.call("delete_bank_payment", { id });
        await admin.call("undo_last_action", { userId: null });
        await updated(clerk, id, { description: "Diesel" });
      },
      attempt: ({ admin }: Users) => admin.call("redo_last_action", { userId: null }),
      message: "Cannot redo: Description was changed since",
      after: { description: "Diesel" },
    },
    {
      what: "the record's redo of a delete whose record another user edited after the undo",
      before: async ({ admin, clerk }: Users, id: string) => {
        await admin.call("delete_bank_payment", { id });
        await admin.call("undo_action", onRecord(id));
        await updated(clerk, id, { ref: "R9" });
      },
      attempt: ({ admin }: Users, id: string) => admin.call("redo_action", onRecord(id)),
      message: "Cannot redo: Ref was changed since",
      after: { ref: "R9" },
    },
  ])("refuses $what, naming it and changing nothing", async ({ before, attempt, message, after }) => {
    const users = { admin: await ctx.signIn(ADMIN), clerk: await ctx.signIn(CLERK) };
    const { id } = await users.admin.call("create_bank_payment", { request: PAYMENT });
    await before(users, id);
    const logged = ctx.server().store.data.audit.length;

    const refused = await errorOf(attempt(users, id));
    expect(refused).toEqual({ code: ErrorCode.CONFLICT, message });
    const [payment] = await users.admin.call("get_bank_payments", { year: 2025 });
    expect(payment).toMatchObject(after);
    expect(ctx.server().store.data.audit.length).toBe(logged);
  });

  it("undoes the fields no later change touched, keeping another user's later change of other fields", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const { id } = await admin.call("create_bank_payment", { request: PAYMENT });
    await updated(admin, id, { ref: "R2" });
    await updated(clerk, id, { amount: 77 });
    // The clerk's change taken back by the clerk leaves the admin's value in place, which may then be undone.
    await updated(clerk, id, { ref: "R3" });
    await clerk.call("undo_action", onRecord(id));

    expect(await admin.call("undo_last_action", { userId: null })).toMatchObject({ action: "UPDATE", undone: 1 });
    const [payment] = await admin.call("get_bank_payments", { year: 2025 });
    expect(payment).toMatchObject({ ref: "", amount: 77 });
  });

  it("undoes a create, and redoes a delete, once the record is again as the action left it", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const ids = async () => (await admin.call("get_bank_payments", { year: 2025 })).map((p: { id: string }) => p.id);
    const { id } = await admin.call("create_bank_payment", { request: PAYMENT });
    await updated(clerk, id, { description: "Diesel" });
    await errorOf(admin.call("undo_last_action", { userId: null }));
    // The clerk takes the edit back: only the stamps of who changed it last differ from the create.
    await clerk.call("undo_action", onRecord(id));
    expect(await admin.call("undo_last_action", { userId: null })).toMatchObject({ action: "CREATE", undone: 1 });
    expect(await ids()).toEqual([]);

    expect(await admin.call("redo_last_action", { userId: null })).toMatchObject({ action: "CREATE" });
    await admin.call("delete_bank_payment", { id });
    await admin.call("undo_last_action", { userId: null });
    await updated(clerk, id, { description: "Diesel" });
    await errorOf(admin.call("redo_last_action", { userId: null }));
    await updated(clerk, id, { description: "Freight" });
    expect(await admin.call("redo_last_action", { userId: null })).toMatchObject({ action: "DELETE", undone: 1 });
    expect(await ids()).toEqual([]);
  });

  it("redoes a batch delete only whole: one record edited after the undo keeps every record", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const ids: string[] = [];
    for (const pvNo of ["1", "2", "3"]) {
      ids.push((await admin.call("create_bank_payment", { request: { ...PAYMENT, pvNo, chequeNo: "" } })).id);
    }
    await admin.call("delete_bank_payments_batch", { ids });
    await admin.call("undo_last_action", { userId: null });
    await updated(clerk, ids[1], { description: "Diesel" });
    const logged = ctx.server().store.data.audit.length;

    expect(await errorOf(admin.call("redo_last_action", { userId: null }))).toEqual({
      code: ErrorCode.CONFLICT,
      message: "Cannot redo: Description was changed since",
    });
    const rows = await admin.call("get_bank_payments", { year: 2025 });
    expect(rows.map((r: { id: string }) => r.id).sort()).toEqual([...ids].sort());
    expect(rows.find((r: { id: string }) => r.id === ids[1]).description).toBe("Diesel");
    expect(ctx.server().store.data.audit.length).toBe(logged);
  });

  describe("a batch", () => {
    const DOCUMENTS = [
      { path: "f1/a.pdf", type: "INVOICE" },
      { path: "f2/b.pdf", type: "INVOICE" },
      { path: "f3/c.pdf", type: "RECEIPT" },
    ];

    /** Two payments with the three documents, and a batch that removes two of the first's and one of the second's. */
    async function removedInOneBatch() {
      const admin = await ctx.signIn(ADMIN);
      const clerk = await ctx.signIn(CLERK);
      const ids: string[] = [];
      for (const pvNo of ["1", "2"]) {
        const request = { ...PAYMENT, pvNo, chequeNo: `00${pvNo}`, documents: DOCUMENTS };
        ids.push((await admin.call("create_bank_payment", { request })).id);
      }
      const remove = (id: string, filePath: string) =>
        admin.call("delete_attachment", { entityType: "BANK_PAYMENT", id, filePath, batchId: "tidy" });
      await remove(ids[0], "f1/a.pdf");
      await remove(ids[0], "f2/b.pdf");
      await remove(ids[1], "f3/c.pdf");
      const paths = async () =>
        (await admin.call("get_bank_payments", { year: 2025 })).map((p: { documents: { path: string }[] }) =>
          p.documents.map((d) => d.path),
        );
      return { admin, clerk, ids, paths };
    }

    it("is undone whole, however many of its changes one record holds", async () => {
      const { admin, paths } = await removedInOneBatch();
      expect(await admin.call("undo_batch", { batchId: "tidy" })).toMatchObject({ undone: 3 });
      expect(await paths()).toEqual([DOCUMENTS.map((d) => d.path), DOCUMENTS.map((d) => d.path)]);
    });

    it("is refused whole when one of its fields was changed since, writing nothing", async () => {
      const { admin, clerk, ids, paths } = await removedInOneBatch();
      await updated(clerk, ids[1], { documents: [] });
      const before = await paths();
      expect(await errorOf(admin.call("undo_batch", { batchId: "tidy" }))).toEqual({
        code: ErrorCode.CONFLICT,
        message: "Cannot undo: Documents was changed since",
      });
      expect(await paths()).toEqual(before);
      expect(before).toEqual([["f3/c.pdf"], []]);
    });
  });
});

describe("settings and field memory", () => {
  const ctx = useServer();

  it("store page configuration, settings, document configurations and per-user table preferences", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    expect(await admin.call("get_page_config", { tableId: "bank-payments" })).toBeNull();
    expect(await admin.call("get_app_setting", { key: "dateFormat" })).toBeNull();

    await admin.call("save_app_setting", { key: "requiredFields:BANK_PAYMENT", request: { value: '{"pvNo":["CHEQUE"]}' } });
    expect(await clerk.call("get_app_setting", { key: "requiredFields:BANK_PAYMENT" })).toMatchObject({
      value: '{"pvNo":["CHEQUE"]}',
    });

    await admin.call("save_document_config", {
      mainType: "BANK_PAYMENT",
      documentType: "INVOICE",
      request: { namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: null },
    });
    expect(await clerk.call("get_document_configs", { mainType: "BANK_PAYMENT" })).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: null },
    ]);
    expect(await clerk.call("get_document_configs", { mainType: "BANK_RECEIPT" })).toEqual([]);

    const prefs = {
      settings: { columnOrder: ["pvNo"], columnSizing: { pvNo: 120 } },
      columnTypes: { pvNo: { type: "number" } },
    };
    await admin.call("save_table_preferences", { tableId: "bank-reconciliation", request: prefs });
    expect(await admin.call("get_table_preferences", { tableId: "bank-reconciliation" })).toEqual(prefs);
    expect(await clerk.call("get_table_preferences", { tableId: "bank-reconciliation" })).toBeNull();
  });

  it("remembers values per column, latest first, and under a linked value", async () => {
    const client = await ctx.signIn(ADMIN);
    const remember = (value: string, linkedValue?: string) =>
      client.call("record_field_memory", {
        request: {
          tableId: "bank-payments",
          columnId: "description",
          value,
          ...(linkedValue ? { linkedColumnId: "favoredTo", linkedValue } : {}),
        },
      });
    await remember("Office rent");
    await remember("Freight");
    const again = await remember(" office rent ");
    expect(again).toMatchObject({ value: "Office rent", useCount: 2, isActive: true, linkedColumnId: null });
    await remember("Freight charges", "Gulf Logistics FZE");

    const column = await client.call("get_field_memory", { tableId: "bank-payments", columnId: "description" });
    expect(column.map((m: { value: string }) => m.value)).toEqual(["Office rent", "Freight"]);
    const linked = await client.call("get_field_memory", {
      tableId: "bank-payments",
      columnId: "description",
      linkedColumnId: "favoredTo",
      linkedValue: "gulf logistics fze",
    });
    expect(linked.map((m: { value: string }) => m.value)).toEqual(["Freight charges"]);
  });
});

describe("calendar dates", () => {
  it.each([
    ["2025-03-07", "2025-03-07T00:00:00.000Z"],
    ["2025-03-07T00:00:00.000Z", "2025-03-07T00:00:00.000Z"],
    ["2025-03-06T20:00:00.000-04:00", "2025-03-07T00:00:00.000Z"],
    ["2024-02-29", "2024-02-29T00:00:00.000Z"],
    ["2025-02-29", null],
    ["2025-02-30T00:00:00.000Z", null],
    ["2025-3-7", null],
    ["07/03/2025", null],
  ])("reads %s as %s", (text, expected) => {
    expect(calendarDate(text)).toBe(expected);
  });
});
