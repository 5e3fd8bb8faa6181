import { describe, expect, it } from "vitest";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const payment = (year: number, pvNo: string) => ({
  year,
  paymentType: "CASH",
  pvNo,
  pvDate: `${year}-03-07T00:00:00.000Z`,
  favoredTo: `Party ${pvNo}`,
  amount: 10,
  documents: [],
});

interface Wire {
  id: string;
  entityType: string;
  entityId: string;
  action: string;
  diff: string | null;
  createdAt: string;
}

describe("recent activities", () => {
  const ctx = useServer();

  it("lists a year's entries newest first, by kind, a page at a time, with the count of the query", async () => {
    const client = await ctx.signIn(ADMIN);
    const ids: string[] = [];
    for (let n = 1; n <= 5; n += 1)
      ids.push((await client.call("create_bank_payment", { request: payment(2025, String(n)) })).id);
    await client.call("create_bank_payment", { request: payment(2024, "old") });
    // An entry of another kind of record, as its commands would log it.
    const { data } = ctx.server().store;
    data.auditSeq += 1;
    data.audit.push({
      id: "receipt-entry",
      seq: data.auditSeq,
      entityType: "BANK_RECEIPT",
      entityId: "r-1",
      action: "CREATE",
      diff: null,
      snapshot: { party: "Buyer" },
      changedBy: ADMIN.name,
      userId: "u",
      createdAt: new Date().toISOString(),
      isUndone: false,
      batchId: "b",
      year: 2025,
    });
    await client.call("update_bank_payment", { id: ids[0], request: { amount: 11 } });

    const cases: { query: Record<string, unknown>; actions: string[]; total: number }[] = [
      {
        query: { year: 2025, limit: 30, offset: 0 },
        actions: ["UPDATE", "CREATE", "CREATE", "CREATE", "CREATE", "CREATE", "CREATE"],
        total: 7,
      },
      { query: { year: 2025, limit: 2, offset: 0 }, actions: ["UPDATE", "CREATE"], total: 7 },
      { query: { year: 2025, limit: 2, offset: 6 }, actions: ["CREATE"], total: 7 },
      { query: { year: 2025, limit: 30, offset: 0, entityType: "BANK_RECEIPT" }, actions: ["CREATE"], total: 1 },
      {
        query: { year: 2025, limit: 3, offset: 3, entityType: "BANK_PAYMENT" },
        actions: ["CREATE", "CREATE", "CREATE"],
        total: 6,
      },
      { query: { year: 2024, limit: 30, offset: 0 }, actions: ["CREATE"], total: 1 },
      { query: { year: 2023, limit: 30, offset: 0 }, actions: [], total: 0 },
    ];
    for (const { query, actions, total } of cases) {
      const reply = await client.call("get_recent_activities", query);
      expect({ query, actions: reply.logs.map((log: Wire) => log.action), total: reply.total }).toEqual({
        query,
        actions,
        total,
      });
    }

    // Pages join without a gap or an overlap.
    const first = await client.call("get_recent_activities", { year: 2025, limit: 4, offset: 0 });
    const second = await client.call("get_recent_activities", { year: 2025, limit: 4, offset: 4 });
    const all = await client.call("get_recent_activities", { year: 2025, limit: 30, offset: 0 });
    expect([...first.logs, ...second.logs].map((log: Wire) => log.id)).toEqual(all.logs.map((log: Wire) => log.id));
    expect(JSON.parse(all.logs[0].diff)).toEqual({ amount: { old: 10, new: 11 } });
  });

  it("shows a change another client makes, and an undo from the history, with their DATA_CHANGED", async () => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    const created = await clerk.call("create_bank_payment", { request: payment(2025, "7") });
    await clerk.call("update_bank_payment", { id: created.id, request: { favoredTo: "Changed", client_id: "c" } });
    const [latest] = (await admin.call("get_recent_activities", { year: 2025, limit: 30, offset: 0 })).logs;
    expect(latest).toMatchObject({ action: "UPDATE", entityId: created.id, changedBy: CLERK.name });

    await admin.call("undo_action", { entityType: "BANK_PAYMENT", entityId: created.id, client_id: "a" });
    const pushed = await clerk.waitForEvent("DATA_CHANGED", (d) => d.client_id === "a");
    expect(pushed.data).toMatchObject({ type: "BankPayment", action: "update", id: created.id });
    const history = await admin.call("get_audit_logs", { entityType: "BANK_PAYMENT", entityId: created.id });
    expect(history.map((entry: Wire & { isUndone: boolean }) => [entry.action, entry.isUndone])).toEqual([
      ["UNDO", false],
      ["UPDATE", true],
      ["CREATE", false],
    ]);
    expect(JSON.parse(history[0].diff)).toEqual({ favoredTo: { old: "Changed", new: "Party 7" } });
  });
});

describe("required fields settings", () => {
  const ctx = useServer();

  it("keeps a readable map per record kind and refuses anything else", async () => {
    const admin = await ctx.signIn(ADMIN);
    const save = (key: string, value: string) => admin.call("save_app_setting", { key, request: { value } });
    await save("requiredFields:BANK_PAYMENT", '{"pvNo":["CHEQUE","TT"],"chequeNo":[]}');
    await save("dateFormat", "dd-MM-yyyy");

    const refused: [string, string][] = [
      ["requiredFields:BANK_PAYMENT", "not json"],
      ["requiredFields:BANK_PAYMENT", "[]"],
      ["requiredFields:BANK_PAYMENT", '{"pvNo":"CHEQUE"}'],
      ["requiredFields:BANK_PAYMENT", '{"pvNo":[1]}'],
      ["requiredFields:SOMETHING", "{}"],
    ];
    for (const [key, value] of refused) {
      expect({ key, value, code: (await errorOf(save(key, value))).code }).toEqual({ key, value, code: -32602 });
    }
    expect(await admin.call("get_app_setting", { key: "requiredFields:BANK_PAYMENT" })).toEqual({
      key: "requiredFields:BANK_PAYMENT",
      value: '{"pvNo":["CHEQUE","TT"],"chequeNo":[]}',
    });
    expect(await admin.call("get_app_setting", { key: "dateFormat" })).toMatchObject({ value: "dd-MM-yyyy" });
  });

  it("keeps a document type's payment types when a save leaves them out, and another type's when it saves its own", async () => {
    const admin = await ctx.signIn(ADMIN);
    const save = (documentType: string, request: Record<string, unknown>) =>
      admin.call("save_document_config", { mainType: "BANK_PAYMENT", documentType, request });
    await save("INVOICE", { namingFormat: "", isRequired: true, requiredFor: "CHEQUE" });
    await save("CHEQUE_COPY", { namingFormat: "{pvNo}", isRequired: true, requiredFor: "TT" });
    await save("INVOICE", { namingFormat: "INV", isRequired: false });
    expect(await admin.call("get_document_configs", { mainType: "BANK_PAYMENT" })).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV", isRequired: false, requiredFor: "CHEQUE" },
      { mainType: "BANK_PAYMENT", documentType: "CHEQUE_COPY", namingFormat: "{pvNo}", isRequired: true, requiredFor: "TT" },
    ]);
  });
});
