import { describe, expect, it } from "vitest";
import { ADMIN, CLERK, errorOf, statementLine as line, useServer } from "./helpers.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;

const PAYMENT = { year: 2025, paymentType: "CHEQUE", pvNo: "PV-1", pvDate: day("2025-03-01"), chequeNo: "000500", amount: 50 };
const RECEIPT = { year: 2025, paymentType: "TT", depDate: day("2025-03-04"), party: "Gulf", amount: 900 };

/** Lines of March 2025: one of each kind the preview tells apart, on both sides. */
const LINES = [
  line("chq", "2025-03-02", "Debit", 120, "CHQ PAID 000601 ACME TRADING", { chequeNo: "601" }),
  line("tt", "2025-03-03", "Debit", 300, "TT OUT REF900 GULF LOGISTICS"),
  line("fee", "2025-03-03", "Debit", 5, "SERVICE CHARGES"),
  line("known", "2025-03-05", "Debit", 50, "CHQ PAID 500", { chequeNo: "500" }),
  line("near", "2025-03-06", "Debit", 50.5, "POS 9981 CORNER SHOP"),
  line("linked", "2025-03-07", "Credit", 900, "TT IN GULF"),
  line("cash", "2025-03-08", "Credit", 2000, "CASH DEP BRANCH 4"),
  line("rcq", "2025-03-09", "Credit", 75, "CHQ DEP 000321 PALM", { chequeNo: "321" }),
  line("old", "2024-12-30", "Debit", 10, "TT OUT REF111 LAST YEAR"),
];

describe("auto add commands", () => {
  const ctx = useServer();

  async function setUp() {
    const client = await ctx.signIn(ADMIN);
    await client.call("create_bank_payment", { request: PAYMENT });
    await client.call("create_bank_payment", {
      request: { ...PAYMENT, pvNo: "PV-2", chequeNo: null, pvDate: day("2025-03-04"), amount: 50.5, paymentType: "TT" },
    });
    const receipt = await client.call("create_bank_receipt", { request: RECEIPT });
    ctx.server().hooks.seedStatements({
      lines: LINES,
      links: [{ statementId: "linked", entityType: "BANK_RECEIPT", entityId: receipt.id, matchType: "AUTO_TRANSFER" }],
      announce: false,
    });
    return { client, receipt };
  }

  const ids = (list: { statementId: string }[]) => list.map((c) => c.statementId);

  it("sorts the year's lines of one side into add, ignored and already linked", async () => {
    const { client, receipt } = await setUp();
    const payments = await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: 2025 });
    expect(ids(payments.add)).toEqual(["chq", "tt", "near"]);
    expect(ids(payments.ignored)).toEqual(["fee", "known"]);
    expect(payments.skipped).toEqual([]);
    const [chq, tt, near] = payments.add;
    expect(chq).toMatchObject({
      bucket: "BP_CHEQUE",
      paymentType: "CHEQUE",
      amount: 120,
      favouredTo: "ACME TRADING",
      addable: true,
      matchHint: null,
    });
    expect(tt).toMatchObject({
      bucket: "BP_TT",
      paymentType: "TT",
      favouredTo: "GULF LOGISTICS",
      ref: "REF900",
      bankRef: "REF900",
    });
    expect(near.matchHint).toMatch(/^BP #2 has the same amount 2 day/);
    const [fee, known] = payments.ignored;
    expect(fee).toMatchObject({ bucket: "IGNORE_CHARGE", addable: false, favouredTo: null, ref: null });
    expect(known).toMatchObject({ bucket: "BP_CHEQUE", addable: false, matchHint: expect.stringContaining("BP #1") });

    const receipts = await client.call("preview_auto_add", { entityType: "BANK_RECEIPT", year: 2025 });
    expect(ids(receipts.add)).toEqual(["rcq"]);
    expect(receipts.ignored).toMatchObject([{ statementId: "cash", bucket: "BD_CASH", addable: true }]);
    expect(receipts.skipped).toEqual([
      expect.objectContaining({
        statementId: "linked",
        linkEntityType: "BANK_RECEIPT",
        linkEntityId: receipt.id,
        linkMatchType: "AUTO_TRANSFER",
        linkEntrySlNo: "1",
        favouredTo: "Gulf",
        amount: 900,
      }),
    ]);

    const everyYear = await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: null });
    expect(ids(everyYear.add)).toEqual(["old", "chq", "tt", "near"]);
    expect(await errorOf(client.call("preview_auto_add", { entityType: "BANK_DEPOSIT", year: 2025 }))).toMatchObject({
      code: -32602,
    });
  });

  it("creates linked, numbered entries with their edits, counts existing ones, and pushes both", async () => {
    const { client } = await setUp();
    const other = await ctx.signIn(ADMIN);
    const linkEvents = Promise.all([
      other.waitForEvent(
        "DATA_CHANGED",
        (d) => d.type === "ReconciliationLink" && (d.data as { statementId: string }).statementId === "chq",
      ),
      other.waitForEvent(
        "DATA_CHANGED",
        (d) => d.type === "BankPayment" && d.action === "create" && (d.data as { chequeNo: string }).chequeNo === "601",
      ),
    ]);
    const reply = await client.call("confirm_auto_add", {
      adds: [
        { statementId: "chq", bucket: "BP_CHEQUE", favouredTo: "Acme Trading LLC", ref: null, bankRef: null },
        { statementId: "tt", bucket: "BP_TT", favouredTo: null, ref: "INV-9", bankRef: "REF900" },
        { statementId: "known", bucket: "BP_CHEQUE", favouredTo: null, ref: null, bankRef: null },
        { statementId: "linked", bucket: "BR_TT", favouredTo: null, ref: null, bankRef: null },
      ],
      ignoredStatementIds: ["near"],
      unignoredStatementIds: [],
      client_id: "page-a",
    });
    const [linkEvent, createEvent] = await linkEvents;
    expect((linkEvent.data as { client_id: string }).client_id).toBe("page-a");
    expect((createEvent.data as { client_id: string }).client_id).toBe("page-a");
    expect(reply.matched).toBe(2);
    expect(reply.added).toHaveLength(2);
    const [chq, tt] = reply.added;
    expect(chq).toMatchObject({
      slNo: "3",
      year: 2025,
      paymentType: "CHEQUE",
      chequeNo: "601",
      favoredTo: "Acme Trading LLC",
      amount: 120,
      bankReconciled: "Yes",
      status: "COMPLETED",
      realizedDate: day("2025-03-02"),
    });
    expect(tt).toMatchObject({ slNo: "4", paymentType: "TT", favoredTo: null, ref: "INV-9", chequeNo: null });

    const rows = await client.call("get_bank_statements", { year: 2025 });
    const linkOf = (id: string) => rows.find((r: { statement: { id: string } }) => r.statement.id === id).link;
    expect(linkOf("chq")).toMatchObject({
      entityType: "BANK_PAYMENT",
      entityId: chq.id,
      matchType: "AUTO_CHEQUE",
      batchId: reply.batchId,
    });
    expect(linkOf("tt")).toMatchObject({ entityId: tt.id, matchType: "MANUAL", bankRef: "REF900" });
    expect(linkOf("known")).toBeNull();

    const after = await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: 2025 });
    expect(ids(after.add)).toEqual([]);
    expect(ids(after.ignored)).toEqual(["fee", "known", "near"]);
    expect(after.ignored[2]).toMatchObject({ addable: true, reason: "Ignored in an earlier auto add" });
    expect(ids(after.skipped)).toEqual(["chq", "tt"]);
    expect(after.skipped[0]).toMatchObject({ linkEntrySlNo: "3", favouredTo: "Acme Trading LLC" });
  });

  it("moves a line back from ignored, makes a deposit for a cash deposit, and creates nothing twice", async () => {
    const { client } = await setUp();
    await client.call("confirm_auto_add", { adds: [], ignoredStatementIds: ["chq"], unignoredStatementIds: [] });
    const ignoredNow = await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: 2025 });
    expect(ids(ignoredNow.ignored)).toContain("chq");
    await client.call("confirm_auto_add", { adds: [], ignoredStatementIds: [], unignoredStatementIds: ["chq"] });
    const back = await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: 2025 });
    expect(ids(back.add)).toContain("chq");

    const cash = { statementId: "cash", bucket: "BD_CASH", favouredTo: null, ref: null, bankRef: null };
    const reply = await client.call("confirm_auto_add", {
      adds: [cash, cash],
      ignoredStatementIds: [],
      unignoredStatementIds: [],
    });
    expect(reply).toMatchObject({ matched: 0, added: [{ amount: 2000, date: day("2025-03-08"), slNo: "1" }] });
    const again = await client.call("confirm_auto_add", { adds: [cash], ignoredStatementIds: [], unignoredStatementIds: [] });
    expect(again).toMatchObject({ matched: 1, added: [] });
  });

  /** The cheque and the transfer line added as payments in one confirm, and the lines linked then. */
  async function chequeAndTransferAdded() {
    const { client } = await setUp();
    const item = (statementId: string, bucket: string) => ({ statementId, bucket, favouredTo: null, ref: null, bankRef: null });
    const reply = await client.call("confirm_auto_add", {
      adds: [item("chq", "BP_CHEQUE"), item("tt", "BP_TT")],
      ignoredStatementIds: [],
      unignoredStatementIds: [],
    });
    const linkIds = async () =>
      (await client.call("get_bank_statements", { year: 2025 }))
        .filter((row: { link: unknown }) => row.link !== null)
        .map((row: { statement: { id: string } }) => row.statement.id)
        .sort();
    return { client, reply, linkIds };
  }

  it("undoes the whole add as one batch, entries and links, and redoes it", async () => {
    const { client, reply, linkIds } = await chequeAndTransferAdded();
    const other = await ctx.signIn(ADMIN);
    const paymentIds = async () => (await client.call("get_bank_payments", { year: 2025 })).map((p: { id: string }) => p.id);
    expect(await linkIds()).toEqual(["chq", "linked", "tt"]);

    const unlinked = other.waitForEvent(
      "DATA_CHANGED",
      (d) => d.type === "ReconciliationLink" && d.action === "delete" && d.statementId === "tt",
    );
    const deleted = other.waitForEvent(
      "DATA_CHANGED",
      (d) => d.type === "BankPayment" && d.action === "delete" && d.id === reply.added[1].id,
    );
    expect(await client.call("undo_batch", { batchId: reply.batchId })).toMatchObject({ undone: 2, batched: true });
    await Promise.all([unlinked, deleted]);
    expect(await linkIds()).toEqual(["linked"]);
    expect(await paymentIds()).not.toContain(reply.added[0].id);
    const preview = await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: 2025 });
    expect(ids(preview.add)).toEqual(["chq", "tt", "near"]);

    expect(await client.call("redo_last_action", {})).toMatchObject({ undone: 2 });
    expect(await linkIds()).toEqual(["chq", "linked", "tt"]);
    expect(await paymentIds()).toEqual(expect.arrayContaining(reply.added.map((p: { id: string }) => p.id)));

    // Once the line is linked to another entry, the entries can still go but not come back.
    expect(await client.call("undo_last_action", {})).toMatchObject({ undone: 2 });
    const [payment] = await client.call("get_bank_payments", { year: 2025 });
    await client.call("update_bank_payment", { id: payment.id, request: { amount: 120 } });
    await client.call("confirm_reconciliation", {
      matches: [{ statementId: "chq", entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "MANUAL" }],
    });
    expect(await errorOf(client.call("redo_batch", { batchId: reply.batchId }))).toMatchObject({
      code: -32009,
      message: "Cannot redo: the statement line is already reconciled",
    });
  });

  it("refuses the whole add's undo when another user edited one of its entries since, removing nothing", async () => {
    const { client, reply, linkIds } = await chequeAndTransferAdded();
    const clerk = await ctx.signIn(CLERK);
    await clerk.call("update_bank_payment", { id: reply.added[1].id, request: { description: "Freight to Jebel Ali" } });
    const logged = ctx.server().store.data.audit.length;

    expect(await errorOf(client.call("undo_batch", { batchId: reply.batchId }))).toEqual({
      code: -32009,
      message: "Cannot undo: Description was changed since",
    });
    const payments = await client.call("get_bank_payments", { year: 2025 });
    expect(payments.map((p: { id: string }) => p.id)).toEqual(
      expect.arrayContaining(reply.added.map((p: { id: string }) => p.id)),
    );
    expect(await linkIds()).toEqual(["chq", "linked", "tt"]);
    expect(ctx.server().store.data.audit.length).toBe(logged);
  });

  it.each<[string, Record<string, unknown>]>([
    ["an unknown line", { statementId: "nope", bucket: "BP_TT" }],
    ["a bucket of the other side", { statementId: "tt", bucket: "BR_TT" }],
    ["a bucket that creates nothing", { statementId: "fee", bucket: "IGNORE_CHARGE" }],
    ["a party that is no text", { statementId: "tt", bucket: "BP_TT", favouredTo: 5 }],
  ])("refuses %s and changes nothing", async (_name, bad) => {
    const { client } = await setUp();
    const state = () => {
      const { records, audit, reconciliationLinks, autoAddIgnored } = ctx.server().store.data;
      const kinds = ["BANK_PAYMENT", "BANK_RECEIPT", "BANK_DEPOSIT"].map((kind) => records[kind]?.length ?? 0);
      return { kinds, audit: audit.length, links: reconciliationLinks.length, autoAddIgnored: [...autoAddIgnored] };
    };
    const before = state();
    const good = { statementId: "chq", bucket: "BP_CHEQUE", favouredTo: null, ref: null, bankRef: null };
    const failure = await errorOf(
      client.call("confirm_auto_add", { adds: [good, bad], ignoredStatementIds: ["near"], unignoredStatementIds: [] }),
    );
    expect(failure.code).toBe(-32602);
    expect(state()).toEqual(before);
  });
});
