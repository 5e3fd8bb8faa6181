import { describe, expect, it } from "vitest";
import { ADMIN, CLERK, errorOf, http, statementRow, useServer } from "./helpers.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;
const line = statementRow;

const JANUARY = [
  line("2025-01-03", "Debit", 1250, "CHQ PAID 000123", { chequeNo: "123" }),
  line("2025-01-05", "Credit", 3000, "TT IN REF INV-77 GULF TRADING"),
  line("2025-01-05", "Debit", 5, "SERVICE CHARGES"),
  line("2025-01-05", "Debit", 5, "SERVICE CHARGES"),
];
const META = { periodFrom: day("2025-01-01"), periodTo: day("2025-01-31"), accountNumber: "1001234567" };
const BYTES = [0x50, 0x4b, 3, 4, 1, 2, 3];

const PAYMENT = {
  year: 2025,
  paymentType: "CHEQUE",
  pvNo: "PV-1",
  pvDate: day("2025-01-02"),
  chequeNo: "000123",
  chequeDate: day("2025-01-02"),
  favoredTo: "Gulf Logistics",
  amount: 1250,
  status: "PENDING",
};

describe("statement imports", () => {
  const ctx = useServer();

  it("imports new lines, keeps the file, tells other clients and lists the lines by year", async () => {
    const client = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(ADMIN);
    const event = other.waitForEvent("DATA_CHANGED", (d) => d.type === "BankStatement");
    const result = await client.call("import_bank_statement", {
      rows: JANUARY,
      sourceFile: "C:\\exports\\jan\u0007.xlsx",
      fileData: BYTES,
      meta: META,
      client_id: "page-a",
    });
    expect(result.skipped).toBe(0);
    expect(result.added).toHaveLength(4);
    const batch = result.added[0].importBatchId;
    expect(
      result.added.every(
        (l: { importBatchId: string; sourceFile: string }) => l.importBatchId === batch && l.sourceFile === "jan.xlsx",
      ),
    ).toBe(true);

    const data = (await event).data as any;
    expect(data).toMatchObject({ action: "import", client_id: "page-a", statementImport: { id: batch, rowCount: 4, ...META } });
    expect(data.data.map((l: { id: string }) => l.id)).toEqual(result.added.map((l: { id: string }) => l.id));
    expect(data.statementImport).not.toHaveProperty("filePath");

    const stored = ctx.server().store.data.statementImports[0];
    expect(ctx.server().store.data.files[stored.filePath!]).toMatchObject({ originalName: "jan.xlsx", size: BYTES.length });
    const kept = await http(ctx.server().url, "GET", `/attachments/${stored.filePath}`);
    expect([...kept.body]).toEqual(BYTES);

    const rows = await client.call("get_bank_statements", { year: 2025 });
    expect(rows.map((r: { statement: { description: string }; link: unknown }) => [r.statement.description, r.link])).toEqual([
      ["CHQ PAID 000123", null],
      ["TT IN REF INV-77 GULF TRADING", null],
      ["SERVICE CHARGES", null],
      ["SERVICE CHARGES", null],
    ]);
    expect(await client.call("get_bank_statements", { year: 2024 })).toEqual([]);
    expect(await client.call("get_bank_statements", { year: null })).toHaveLength(4);
    expect(await client.call("get_statement_imports")).toEqual([
      expect.objectContaining({ id: batch, sourceFile: "jan.xlsx", createdBy: ADMIN.name }),
    ]);
  });

  it("marks lines already imported as duplicates, counting identical lines one by one", async () => {
    const client = await ctx.signIn(ADMIN);
    await client.call("import_bank_statement", {
      rows: JANUARY.slice(0, 3),
      sourceFile: "part.xlsx",
      fileData: BYTES,
      meta: META,
    });

    // Amounts compare in cents; the description's spacing and case do not matter.
    const again = [
      ...JANUARY,
      line("2025-01-05", "Credit", 3000.001, "tt in  ref inv-77 gulf trading"),
      line("2025-01-06", "Debit", 5, "SERVICE CHARGES"),
    ];
    expect(await client.call("preview_bank_statement_import", { rows: again })).toEqual({
      duplicates: [0, 1, 2],
      newCount: 3,
      duplicateCount: 3,
    });
    const result = await client.call("import_bank_statement", {
      rows: again,
      sourceFile: "full.xlsx",
      fileData: BYTES,
      meta: META,
    });
    expect(result.skipped).toBe(3);
    expect(result.added.map((l: { description: string }) => l.description)).toEqual([
      "SERVICE CHARGES",
      "tt in  ref inv-77 gulf trading",
      "SERVICE CHARGES",
    ]);

    // The same file once more adds nothing and records no empty import.
    const repeat = await client.call("import_bank_statement", {
      rows: again,
      sourceFile: "full.xlsx",
      fileData: BYTES,
      meta: META,
    });
    expect(repeat).toEqual({ added: [], skipped: again.length });
    expect(await client.call("get_statement_imports")).toHaveLength(2);
  });

  it.each([
    ["a date that is no date", { date: "2025-02-30" }, /rows\[0\]\.date must be a calendar date/],
    ["an empty description", { description: "   " }, /rows\[0\]\.description must not be empty/],
    ["an unknown side", { txnType: "Both" }, /rows\[0\]\.txnType must be Debit or Credit/],
    ["no amount on its side", { debit: null }, /rows\[0\] has no debit amount/],
    ["an amount as text", { debit: "12" }, /rows\[0\]\.debit must be a number or null/],
  ])("refuses rows with %s and stores nothing", async (_name, change, message) => {
    const client = await ctx.signIn(ADMIN);
    const rows = [{ ...JANUARY[0], ...change }];
    expect((await errorOf(client.call("preview_bank_statement_import", { rows }))).message).toMatch(message);
    expect(
      (await errorOf(client.call("import_bank_statement", { rows, sourceFile: "x.xlsx", fileData: BYTES, meta: META })))
        .message,
    ).toMatch(message);
    expect(ctx.server().store.data.statements).toEqual([]);
    expect(ctx.server().store.data.statementImports).toEqual([]);
  });

  it("refuses an inverted period and bytes that are not bytes", async () => {
    const client = await ctx.signIn(ADMIN);
    const base = { rows: JANUARY, sourceFile: "x.xlsx", fileData: BYTES, meta: META };
    const refusals = [
      { ...base, meta: { ...META, periodFrom: META.periodTo, periodTo: META.periodFrom } },
      { ...base, fileData: [1, 256] },
      { ...base, fileData: "AAAA" },
    ];
    const messages = [];
    for (const params of refusals) messages.push((await errorOf(client.call("import_bank_statement", params))).message);
    expect(messages).toEqual([
      "The statement period is inverted",
      "fileData must hold numbers from 0 to 255",
      "fileData must be a list of byte values",
    ]);
    expect(ctx.server().store.data.statements).toEqual([]);
  });

  // The one import at the real limit: 20 MiB and a byte, sent as a JSON list of
  // 21 million numbers, takes a few seconds to write and read on a quiet machine
  // and up to half a minute on a busy one.
  it("refuses a file over 20 MiB by default", { timeout: 90_000 }, async () => {
    const client = await ctx.signIn(ADMIN);
    const fileData = new Array(20 * 1024 * 1024 + 1).fill(0);
    const params = { rows: JANUARY, sourceFile: "x.xlsx", fileData, meta: META };
    expect((await errorOf(client.call("import_bank_statement", params))).message).toBe(
      "The statement file is larger than 20 MiB",
    );
    expect(ctx.server().store.data.statements).toEqual([]);
  });

  it("answers only signed-in connections", async () => {
    const stranger = await ctx.connect();
    expect((await errorOf(stranger.call("get_bank_statements", { year: 2025 }))).message).toBeTruthy();
    const clerk = await ctx.signIn(CLERK);
    expect(await clerk.call("get_bank_statements", { year: 2025 })).toEqual([]);
  });
});

describe("the statement file's size limit", () => {
  const LIMIT = 64;
  const ctx = useServer({ maxStatementFileBytes: LIMIT });

  const TOO_LARGE = `The statement file is larger than ${LIMIT} bytes`;
  it.each([
    ["keeps a file of exactly the limit", LIMIT, 7, null],
    ["refuses a file a byte over it", LIMIT + 1, 7, TOO_LARGE],
    // A list too long is refused by its length before its values are read.
    ["refuses a longer list of values that are not bytes as too large", LIMIT + 1, 256, TOO_LARGE],
  ] as const)("%s", async (_case, size, byte, refusal) => {
    const client = await ctx.signIn(ADMIN);
    const params = { rows: JANUARY, sourceFile: "x.xlsx", fileData: new Array(size).fill(byte), meta: META };
    if (refusal === null) {
      expect((await client.call("import_bank_statement", params)).added).toHaveLength(JANUARY.length);
      const stored = ctx.server().store.data.statementImports[0];
      expect(ctx.server().store.data.files[stored.filePath!]).toMatchObject({ size: LIMIT });
    } else {
      expect((await errorOf(client.call("import_bank_statement", params))).message).toBe(refusal);
      expect(ctx.server().store.data.statements).toEqual([]);
      expect(ctx.server().store.data.statementImports).toEqual([]);
    }
  });
});

describe("deleting an imported statement", () => {
  const ctx = useServer();

  async function importWithLinkedCheque() {
    const client = await ctx.signIn(ADMIN);
    const payment = await client.call("create_bank_payment", { request: PAYMENT });
    const { added } = await client.call("import_bank_statement", {
      rows: JANUARY,
      sourceFile: "jan.xlsx",
      fileData: BYTES,
      meta: META,
    });
    const batch = added[0].importBatchId as string;
    ctx.server().hooks.seedStatements({
      links: [{ statementId: added[0].id, entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "AUTO_CHEQUE" }],
    });
    return { client, payment, added, batch };
  }

  it("deletes a file without reconciled lines and tells the clients which lines went", async () => {
    const client = await ctx.signIn(ADMIN);
    const { added } = await client.call("import_bank_statement", {
      rows: JANUARY,
      sourceFile: "jan.xlsx",
      fileData: BYTES,
      meta: META,
    });
    const batch = added[0].importBatchId;
    expect(await client.call("preview_delete_statement_import", { importBatchId: batch })).toEqual({ lines: 4, unlinks: [] });
    const event = client.waitForEvent("DATA_CHANGED", (d) => d.action === "importDeleted");
    expect(await client.call("delete_statement_import", { importBatchId: batch, force: false })).toEqual({
      deleted: 4,
      unlinked: [],
    });
    expect((await event).data).toMatchObject({
      type: "BankStatement",
      importBatchId: batch,
      deletedIds: added.map((l: { id: string }) => l.id),
    });
    expect(await client.call("get_bank_statements", { year: 2025 })).toEqual([]);
    expect(await client.call("get_statement_imports")).toEqual([]);
    expect((await errorOf(client.call("delete_statement_import", { importBatchId: batch }))).message).toBe(
      "Statement import not found",
    );
  });

  it("previews the unlinks, refuses without force, then reverts what the match set and keeps later edits", async () => {
    const { client, payment, batch } = await importWithLinkedCheque();
    const matched = ctx.server().store.data.records.BANK_PAYMENT[0];
    expect(matched).toMatchObject({ bankReconciled: "Yes", status: "COMPLETED", realizedDate: day("2025-01-03") });
    // The user changes the clearing date after the match: it must survive the unlink.
    await client.call("update_bank_payment", { id: payment.id, request: { realizedDate: day("2025-01-04") } });

    const preview = await client.call("preview_delete_statement_import", { importBatchId: batch });
    expect(preview).toEqual({
      lines: 4,
      unlinks: [
        {
          entityType: "BANK_PAYMENT",
          entityId: payment.id,
          slNo: String(payment.slNo),
          party: "Gulf Logistics",
          amount: 1250,
          entryDate: day("2025-01-02"),
          revertFields: ["bankReconciled", "status"],
          keptFields: ["realizedDate"],
        },
      ],
    });
    expect((await errorOf(client.call("delete_statement_import", { importBatchId: batch }))).message).toMatch(
      /reconciled lines/,
    );
    expect(ctx.server().store.data.statements).toHaveLength(4);

    const update = client.waitForEvent("DATA_CHANGED", (d) => d.type === "BankPayment" && d.data.bankReconciled === "");
    const result = await client.call("delete_statement_import", { importBatchId: batch, force: true });
    expect(result).toEqual({ deleted: 4, unlinked: preview.unlinks });
    expect(((await update).data as any).data).toMatchObject({
      bankReconciled: "",
      status: "PENDING",
      realizedDate: day("2025-01-04"),
    });
    expect(ctx.server().store.data.reconciliationLinks).toEqual([]);
    expect(await client.call("get_bank_statements", { year: 2025 })).toEqual([]);
  });
});

describe("what deleting a file spanning two years removes", () => {
  const ctx = useServer();

  it("counts and unlinks the lines of every year, not only those of one working year", async () => {
    const client = await ctx.signIn(ADMIN);
    const payment = await client.call("create_bank_payment", {
      request: { ...PAYMENT, year: 2024, pvDate: day("2024-12-28"), chequeDate: day("2024-12-28") },
    });
    const { added } = await client.call("import_bank_statement", {
      rows: [
        line("2024-12-30", "Debit", 1250, "CHQ PAID 000123", { chequeNo: "123" }),
        line("2024-12-31", "Debit", 5, "SERVICE CHARGES"),
        line("2025-01-02", "Credit", 3000, "TT IN REF INV-77 GULF TRADING"),
      ],
      sourceFile: "dec-jan.xlsx",
      fileData: BYTES,
      meta: { ...META, periodFrom: day("2024-12-15"), periodTo: day("2025-01-14") },
    });
    const batch = added[0].importBatchId as string;
    ctx.server().hooks.seedStatements({
      links: [{ statementId: added[0].id, entityType: "BANK_PAYMENT", entityId: payment.id, matchType: "AUTO_CHEQUE" }],
    });
    // The page of 2025 holds one of the file's lines and none of its reconciled ones.
    expect(await client.call("get_bank_statements", { year: 2025 })).toHaveLength(1);

    const preview = await client.call("preview_delete_statement_import", { importBatchId: batch });
    expect(preview.lines).toBe(3);
    expect(preview.unlinks.map((u: { entityId: string }) => u.entityId)).toEqual([payment.id]);
    expect((await errorOf(client.call("delete_statement_import", { importBatchId: batch, force: false }))).message).toMatch(
      /reconciled lines/,
    );
    expect(await client.call("delete_statement_import", { importBatchId: batch, force: true })).toMatchObject({
      deleted: 3,
      unlinked: preview.unlinks,
    });
  });
});

describe("the reconciliation preview", () => {
  const ctx = useServer();

  it("proposes the cheque match, leaves charges ignorable and skips reconciled and linked entries", async () => {
    const client = await ctx.signIn(ADMIN);
    const payment = await client.call("create_bank_payment", { request: PAYMENT });
    await client.call("create_bank_payment", {
      request: { ...PAYMENT, pvNo: "PV-2", chequeNo: "000124", bankReconciled: "Yes" },
    });
    await client.call("import_bank_statement", {
      rows: [...JANUARY, line("2025-01-09", "Debit", 1250, "CHQ PAID 124", { chequeNo: "124" })],
      sourceFile: "jan.xlsx",
      fileData: BYTES,
      meta: META,
    });
    const preview = await client.call("preview_reconciliation", { year: null });
    expect(preview.auto).toEqual([
      expect.objectContaining({
        entityType: "BANK_PAYMENT",
        entityId: payment.id,
        matchType: "AUTO_CHEQUE",
        amountDiff: 0,
        dateDiffDays: 1,
      }),
    ]);
    expect(preview.conflicts).toEqual([]);
    expect(preview.ignorable.map((i: { ignoreCategory: string }) => i.ignoreCategory)).toEqual(["BANK_CHARGE", "BANK_CHARGE"]);
    // The transfer has no receipt to match and the second cheque's payment is reconciled already.
    expect(preview.pending).toHaveLength(2);

    const [chequeLine] = ctx.server().store.data.statements;
    ctx
      .server()
      .hooks.seedStatements({ links: [{ statementId: chequeLine.id, entityType: "BANK_PAYMENT", entityId: payment.id }] });
    const after = await client.call("preview_reconciliation", { year: 2025 });
    expect(after.auto).toEqual([]);
    expect(after.pending.map((p: { statementId: string }) => p.statementId)).not.toContain(chequeLine.id);
    expect((await client.call("get_bank_statements", { year: 2025 }))[0].link).toMatchObject({
      entityId: payment.id,
      matchType: "MANUAL",
    });
  });
});

describe("demonstration statements", () => {
  const ctx = useServer({ demo: true, demoYear: 2025, clock: () => Date.UTC(2025, 6, 15) });

  it("hold a file per finished month, link the reconciled entries and leave the others for the preview", async () => {
    const client = await ctx.signIn({ name: "Admin", pin: "1234" });
    const imports = await client.call("get_statement_imports");
    expect(imports.map((i: { sourceFile: string }) => i.sourceFile)).toEqual(
      ["Jan", "Feb", "Mar", "Apr", "May", "Jun"].map((m) => `CBD-${m}-2025.xlsx`),
    );
    const rows: { statement: { id: string }; link: { entityType: string; entityId: string } | null }[] = await client.call(
      "get_bank_statements",
      { year: 2025 },
    );
    const entries: Record<string, { id: string; bankReconciled?: string; date?: string }[]> = {
      BANK_PAYMENT: await client.call("get_bank_payments", { year: 2025 }),
      BANK_RECEIPT: await client.call("get_bank_receipts", { year: 2025 }),
      BANK_DEPOSIT: await client.call("get_bank_daily_deposits", { year: 2025 }),
    };
    const links = rows.flatMap((r) => (r.link ? [r.link] : []));
    expect(new Set(links.map((l) => l.entityType))).toEqual(new Set(["BANK_PAYMENT", "BANK_RECEIPT"]));
    for (const link of links) expect(entries[link.entityType].find((e) => e.id === link.entityId)?.bankReconciled).toBe("Yes");

    const preview = await client.call("preview_reconciliation", { year: null });
    expect(preview.auto.length + preview.pending.length + preview.ignorable.length + preview.conflicts.length).toBe(
      rows.length - links.length,
    );
    expect(preview.auto.length).toBeGreaterThan(0);
    const ignored = (category: string) =>
      preview.ignorable.filter((i: { ignoreCategory: string }) => i.ignoreCategory === category);
    expect(ignored("BANK_CHARGE")).toHaveLength(6);
    // Every Monday's deposit up to the end of June reached the bank as a cash deposit.
    expect(ignored("CASH_DEPOSIT")).toHaveLength(entries.BANK_DEPOSIT.filter((d) => d.date! < "2025-07").length);
  });
});
