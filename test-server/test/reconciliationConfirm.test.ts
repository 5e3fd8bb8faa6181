import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;
const line = (id: string, date: string, side: "Debit" | "Credit", amount: number, description: string, chequeNo = "") => ({
  id,
  date: day(date),
  valueDate: day(date),
  txnType: side,
  description,
  chequeNo: chequeNo || null,
  debit: side === "Debit" ? amount : null,
  credit: side === "Credit" ? amount : null,
  balance: null,
  txnCode: null,
});

const LINES = [
  line("s-chq", "2025-02-03", "Debit", 1250, "CHQ PAID 000123", "000123"),
  line("s-tt", "2025-02-05", "Credit", 3000, "TT IN REF INV-77 GULF TRADING"),
  line("s-dep", "2025-02-06", "Credit", 800, "CASH DEP BRANCH 4"),
  line("s-other", "2025-02-07", "Debit", 40, "SOMETHING ELSE"),
];

const PAYMENT = {
  year: 2025,
  paymentType: "CHEQUE",
  pvNo: "PV-1",
  pvDate: day("2025-02-01"),
  chequeNo: "123",
  chequeDate: day("2025-02-01"),
  favoredTo: "Gulf Logistics",
  amount: 1250,
  status: "PENDING",
};
const RECEIPT = { year: 2025, depDate: day("2025-02-04"), party: "Gulf Trading", ref: "INV-77", amount: 3000 };

const DEPOSIT = { year: 2025, date: day("2025-02-06"), description: "Takings", amount: 800 };
/** Deposits carry an id made by the client. */
const newDeposit = (extra: Record<string, unknown> = {}) => ({ id: randomUUID(), ...DEPOSIT, ...extra });

describe("confirming reconciliation matches", () => {
  const ctx = useServer();

  async function setUp() {
    const client = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(CLERK);
    const payment = await client.call("create_bank_payment", { request: PAYMENT });
    const receipt = await client.call("create_bank_receipt", { request: RECEIPT });
    const deposit = await client.call("create_bank_daily_deposit", { request: newDeposit() });
    ctx.server().hooks.seedStatements({ lines: LINES });
    return { client, other, payment, receipt, deposit };
  }

  const store = () => ctx.server().store.data;
  const receiptRecord = () => store().records.BANK_RECEIPT[0];

  it("links the lines in one batch, sets the entries' fields, tells every client and logs the batch", async () => {
    const { client, other, payment, receipt } = await setUp();
    const preview = await client.call("preview_reconciliation", { year: null });
    expect(preview.auto.map((m: { statementId: string; bankRef: string }) => [m.statementId, m.bankRef])).toEqual([
      ["s-chq", "000123"],
      ["s-tt", "INV-77"],
    ]);

    const linkEvents = other.waitForEvent(
      "DATA_CHANGED",
      (d) => d.type === "ReconciliationLink" && d.data.statementId === "s-tt",
    );
    const reply = await client.call("confirm_reconciliation", {
      matches: preview.auto.map((m: Record<string, unknown>) => ({
        statementId: m.statementId,
        entityType: m.entityType,
        entityId: m.entityId,
        matchType: m.matchType,
      })),
    });
    expect(reply.batchId).toEqual(expect.any(String));
    expect(reply.confirmed).toEqual([
      expect.objectContaining({
        statementId: "s-chq",
        entityType: "BANK_PAYMENT",
        entityId: payment.id,
        matchType: "AUTO_CHEQUE",
        bankRef: "000123",
        amountDiff: 0,
        dateDiffDays: 2,
        batchId: reply.batchId,
        createdBy: ADMIN.name,
      }),
      expect.objectContaining({ statementId: "s-tt", entityId: receipt.id, matchType: "AUTO_TRANSFER", bankRef: "INV-77" }),
    ]);
    expect(reply.confirmed[0]).not.toHaveProperty("changes");
    await linkEvents;
    const pushed = other.events.filter((e) => e.event === "DATA_CHANGED").map((e) => e.data as Record<string, any>);
    expect(pushed.filter((d) => d.type === "ReconciliationLink").map((d) => [d.action, d.data.statementId])).toEqual([
      ["create", "s-chq"],
      ["create", "s-tt"],
    ]);
    expect(pushed.find((d) => d.type === "BankPayment" && d.action === "update")?.data).toMatchObject({
      bankReconciled: "Yes",
      status: "COMPLETED",
      realizedDate: day("2025-02-03"),
    });
    expect(receiptRecord()).toMatchObject({ bankReconciled: "Yes", realizationDate: day("2025-02-05") });

    const rows = await client.call("get_bank_statements", { year: 2025 });
    expect(rows.filter((r: { link: unknown }) => r.link).map((r: { link: { id: string } }) => r.link.id)).toEqual(
      reply.confirmed.map((l: { id: string }) => l.id),
    );
    const { logs } = await client.call("get_recent_activities", { year: 2025, limit: 30, offset: 0 });
    const reconciled = logs.filter((e: { action: string }) => e.action === "RECONCILE");
    expect(reconciled.map((e: { entityType: string; batchId: string }) => [e.entityType, e.batchId])).toEqual([
      ["BANK_RECEIPT", reply.batchId],
      ["BANK_PAYMENT", reply.batchId],
    ]);
    expect(JSON.parse(reconciled[1].diff)).toMatchObject({ bankReconciled: { old: null, new: "Yes" } });
    expect(reconciled[1].snapshot.entry).toMatchObject({ favoredTo: "Gulf Logistics" });
    expect(reconciled[1]).not.toHaveProperty("link");
    // Linked entries are no longer proposed.
    expect((await client.call("preview_reconciliation", { year: null })).auto).toEqual([]);
  });

  it("links a deposit by hand without changing its fields", async () => {
    const { client, deposit } = await setUp();
    const before = { ...store().records.BANK_DEPOSIT[0] };
    const reply = await client.call("confirm_reconciliation", {
      matches: [{ statementId: "s-dep", entityType: "BANK_DEPOSIT", entityId: deposit.id, matchType: "MANUAL" }],
    });
    expect(reply.confirmed).toEqual([expect.objectContaining({ matchType: "MANUAL", bankRef: null, entityId: deposit.id })]);
    expect(store().records.BANK_DEPOSIT[0]).toEqual(before);
  });

  it.each<[string, (ids: { payment: string; receipt: string; deposit: string }) => unknown, RegExp]>([
    ["no list", () => undefined, /matches must be a non-empty list/],
    ["an empty list", () => [], /matches must be a non-empty list/],
    [
      "an unknown line",
      (ids) => [{ statementId: "nope", entityType: "BANK_PAYMENT", entityId: ids.payment, matchType: "MANUAL" }],
      /Statement line not found/,
    ],
    [
      "an unknown entry",
      () => [{ statementId: "s-chq", entityType: "BANK_PAYMENT", entityId: "nope", matchType: "MANUAL" }],
      /Bank payment not found/,
    ],
    [
      "an unknown kind",
      (ids) => [{ statementId: "s-chq", entityType: "BANK_LOAN", entityId: ids.payment, matchType: "MANUAL" }],
      /Unknown record kind/,
    ],
    [
      "a debit line for a receipt",
      (ids) => [{ statementId: "s-other", entityType: "BANK_RECEIPT", entityId: ids.receipt, matchType: "MANUAL" }],
      /debit line settles a payment/,
    ],
    [
      "a proposal's own type",
      (ids) => [{ statementId: "s-chq", entityType: "BANK_PAYMENT", entityId: ids.payment, matchType: "CONFLICT" }],
      /matchType must be/,
    ],
    [
      "the same line twice",
      (ids) => [
        { statementId: "s-tt", entityType: "BANK_RECEIPT", entityId: ids.receipt, matchType: "MANUAL" },
        { statementId: "s-tt", entityType: "BANK_DEPOSIT", entityId: ids.deposit, matchType: "MANUAL" },
      ],
      /repeats a statement line/,
    ],
    [
      "the same entry twice",
      (ids) => [
        { statementId: "s-tt", entityType: "BANK_RECEIPT", entityId: ids.receipt, matchType: "MANUAL" },
        { statementId: "s-dep", entityType: "BANK_RECEIPT", entityId: ids.receipt, matchType: "MANUAL" },
      ],
      /repeats an entry/,
    ],
    [
      "a good match with a line already linked",
      (ids) => [
        { statementId: "s-tt", entityType: "BANK_RECEIPT", entityId: ids.receipt, matchType: "MANUAL" },
        { statementId: "s-dep", entityType: "BANK_DEPOSIT", entityId: ids.deposit, matchType: "MANUAL" },
      ],
      /statement line is already reconciled/,
    ],
  ])("refuses %s and links nothing", async (_name, matches, message) => {
    const { client, payment, receipt, deposit } = await setUp();
    // One line is linked beforehand, so a request naming it must fail whole.
    const extra = await client.call("create_bank_daily_deposit", { request: newDeposit({ amount: 801 }) });
    ctx.server().hooks.seedStatements({ links: [{ statementId: "s-dep", entityType: "BANK_DEPOSIT", entityId: extra.id }] });
    const error = await errorOf(
      client.call("confirm_reconciliation", {
        matches: matches({ payment: payment.id, receipt: receipt.id, deposit: deposit.id }),
      }),
    );
    expect(error.message).toMatch(message);
    expect(store().reconciliationLinks).toHaveLength(1);
    expect(receiptRecord().bankReconciled ?? "").toBe("");
  });

  it.each<[string, { linked?: boolean; reconciled?: boolean }, RegExp]>([
    ["linked to another line", { linked: true }, /already reconciled to another statement line/],
    ["marked reconciled", { reconciled: true }, /already marked reconciled/],
  ])("refuses an entry %s", async (_name, how, message) => {
    const { client, payment } = await setUp();
    if (how.reconciled) await client.call("update_bank_payment", { id: payment.id, request: { bankReconciled: "Yes" } });
    if (how.linked) {
      ctx
        .server()
        .hooks.seedStatements({ links: [{ statementId: "s-other", entityType: "BANK_PAYMENT", entityId: payment.id }] });
    }
    const error = await errorOf(
      client.call("confirm_reconciliation", {
        matches: [{ statementId: "s-chq", entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "MANUAL" }],
      }),
    );
    expect(error.message).toMatch(message);
  });
});

describe("undoing and redoing a confirmation", () => {
  const ctx = useServer();
  const store = () => ctx.server().store.data;

  async function confirmTwo() {
    const client = await ctx.signIn(ADMIN);
    const payment = await client.call("create_bank_payment", { request: PAYMENT });
    const receipt = await client.call("create_bank_receipt", { request: RECEIPT });
    ctx.server().hooks.seedStatements({ lines: LINES });
    const { batchId, confirmed } = await client.call("confirm_reconciliation", {
      matches: [
        { statementId: "s-chq", entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "AUTO_CHEQUE" },
        { statementId: "s-tt", entityType: "BANK_RECEIPT", entityId: receipt.id, matchType: "MANUAL" },
      ],
    });
    return { client, payment, receipt, batchId, confirmed };
  }

  it("unlinks the batch's lines, puts back what the links set but keeps later edits of other fields, and redoes it", async () => {
    const { client, payment, batchId, confirmed } = await confirmTwo();
    // Changed after the match, a field the match did not set: stays as the user left it.
    await client.call("update_bank_payment", { id: payment.id, request: { ref: "Changed later" } });

    const unlinked = client.waitForEvent(
      "DATA_CHANGED",
      (d) => d.type === "ReconciliationLink" && d.action === "delete" && d.statementId === "s-tt",
    );
    expect(await client.call("undo_batch", { batchId })).toMatchObject({ action: "RECONCILE", undone: 2, batched: true });
    await unlinked;
    expect(store().reconciliationLinks).toEqual([]);
    expect(store().records.BANK_PAYMENT[0]).toMatchObject({
      bankReconciled: "",
      status: "PENDING",
      realizedDate: "",
      ref: "Changed later",
    });
    expect(store().records.BANK_RECEIPT[0]).toMatchObject({ bankReconciled: "", realizationDate: "" });
    const rows = await client.call("get_bank_statements", { year: 2025 });
    expect(rows.every((r: { link: unknown }) => r.link === null)).toBe(true);
    expect((await client.call("preview_reconciliation", { year: null })).auto).toHaveLength(2);
    expect((await errorOf(client.call("undo_batch", { batchId }))).message).toMatch(/Nothing to undo/);

    expect(await client.call("redo_batch", { batchId })).toMatchObject({ undone: 2 });
    expect(store().reconciliationLinks.map((l) => [l.id, l.statementId, l.matchType])).toEqual(
      confirmed.map((l: { id: string; statementId: string; matchType: string }) => [l.id, l.statementId, l.matchType]),
    );
    expect(store().records.BANK_PAYMENT[0]).toMatchObject({ bankReconciled: "Yes", status: "COMPLETED" });
  });

  it("is the latest change for the global undo and redo", async () => {
    const { client } = await confirmTwo();
    expect(await client.call("undo_last_action", { userId: null })).toMatchObject({ action: "RECONCILE", undone: 2 });
    expect(store().reconciliationLinks).toEqual([]);
    expect(await client.call("redo_last_action", { userId: null })).toMatchObject({ action: "RECONCILE", undone: 2 });
    expect(store().reconciliationLinks).toHaveLength(2);
  });

  it("undoes one entry's link from its history", async () => {
    const { client, receipt } = await confirmTwo();
    await client.call("undo_action", { entityType: "BANK_RECEIPT", entityId: receipt.id });
    expect(store().reconciliationLinks.map((l) => l.statementId)).toEqual(["s-chq"]);
  });

  it.each([
    ["the line was taken by another link meanwhile", "redo", /Cannot redo: the statement line is already reconciled/],
    ["the link went with its statement file", "undo", /no longer linked/],
  ])("refuses when %s", async (_name, direction, message) => {
    const { client, payment, batchId } = await confirmTwo();
    if (direction === "redo") {
      await client.call("undo_batch", { batchId });
      const other = await client.call("create_bank_payment", { request: { ...PAYMENT, pvNo: "PV-9", chequeNo: "9" } });
      ctx.server().hooks.seedStatements({ links: [{ statementId: "s-chq", entityType: "BANK_PAYMENT", entityId: other.id }] });
    } else {
      const batch = store().statements[0].importBatchId;
      await client.call("delete_statement_import", { importBatchId: batch, force: true });
      expect(store().records.BANK_PAYMENT.find((p) => p.id === payment.id)?.bankReconciled).toBe("");
    }
    const error = await errorOf(client.call(direction === "redo" ? "redo_batch" : "undo_batch", { batchId }));
    expect(error.message).toMatch(message);
  });
});

describe("the entry of a link", () => {
  const ctx = useServer();

  it("answers the payment, receipt or deposit, and not found for one that is gone", async () => {
    const client = await ctx.signIn(ADMIN);
    const payment = await client.call("create_bank_payment", { request: PAYMENT });
    const deposit = await client.call("create_bank_daily_deposit", { request: newDeposit() });
    expect(await client.call("get_reco_entry", { entityType: "BANK_PAYMENT", entityId: payment.id })).toEqual(payment);
    expect(await client.call("get_reco_entry", { entityType: "BANK_DEPOSIT", entityId: deposit.id })).toMatchObject({
      description: "Takings",
      amount: 800,
    });
    expect((await errorOf(client.call("get_reco_entry", { entityType: "BANK_RECEIPT", entityId: payment.id }))).message).toBe(
      "Bank receipt not found",
    );
    expect((await errorOf(client.call("get_reco_entry", { entityType: "X", entityId: payment.id }))).message).toMatch(
      /Unknown record kind/,
    );
  });
});
