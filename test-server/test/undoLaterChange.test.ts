// Undo and redo of every kind of change, beside another user's later change
// that taking it back would write over: refused whole, naming what changed,
// and still possible once that change is gone; with nobody else's change in
// between they go through.
import { describe, expect, it } from "vitest";
import type { TestClient } from "../src/client.ts";
import { ErrorCode } from "../src/protocol.ts";
import type { StoreData } from "../src/store.ts";
import { ADMIN, CLERK, errorOf, statementLine, statementRow, useServer } from "./helpers.ts";

const day = (d: string) => `${d}T00:00:00.000Z`;

const PAYMENT = {
  year: 2025,
  paymentType: "CHEQUE",
  pvNo: "PV-1",
  pvDate: day("2025-02-01"),
  chequeNo: "000123",
  chequeDate: day("2025-02-01"),
  favoredTo: "Gulf Logistics",
  description: "Freight",
  amount: 1250,
  status: "PENDING",
};
const A = { path: "f1/a.pdf", type: "INVOICE" };
const B = { path: "f2/b.pdf", type: "INVOICE" };
const ROWS = [
  statementRow("2025-02-03", "Debit", 1250, "CHQ PAID 000123", { chequeNo: "000123" }),
  statementRow("2025-02-05", "Debit", 300, "TT OUT REF900 GULF LOGISTICS"),
  statementRow("2025-02-06", "Debit", 5, "SERVICE CHARGES"),
];

type Ids = Record<string, string>;
interface Users {
  owner: TestClient;
  other: TestClient;
  seed: (lines: ReturnType<typeof statementLine>[]) => void;
}
type Step = (users: Users, ids: Ids) => Promise<unknown>;

interface Kind {
  kind: string;
  /** What the owner's change needs, made before it. */
  setup?: Step;
  /** The owner's change, the user's latest. */
  act: Step;
  /** Another user's change after it (for a redo: after its undo), and the refusal it brings. */
  undo: { meanwhile: Step; message: string };
  redo: { meanwhile: Step; message: string };
}

const create = async ({ owner }: Users, ids: Ids, name = "payment", extra: Record<string, unknown> = {}) => {
  ids[name] = (await owner.call("create_bank_payment", { request: { ...PAYMENT, ...extra } })).id;
};
const edit = (client: TestClient, id: string, request: Record<string, unknown>) =>
  client.call("update_bank_payment", { id, request });
const onPayment = (id: string, extra: Record<string, unknown>) => ({ entityType: "BANK_PAYMENT", id, ...extra });
const attach = (client: TestClient, id: string, document: { path: string; type: string }) =>
  client.call("attach_document_to_record", onPayment(id, { filePath: document.path, documentType: document.type }));
const detach = (client: TestClient, id: string, path: string) =>
  client.call("delete_attachment", onPayment(id, { filePath: path }));
const importRows = (client: TestClient) =>
  client.call("import_bank_statement", { rows: ROWS, sourceFile: "feb.xlsx", fileData: [1, 2, 3], meta: {} });

const KINDS: Kind[] = [
  {
    kind: "an update",
    setup: (users, ids) => create(users, ids),
    act: ({ owner }, ids) => edit(owner, ids.payment, { ref: "R2" }),
    undo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { ref: "R3" }),
      message: "Cannot undo: Ref was changed since",
    },
    redo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { ref: "R3" }),
      message: "Cannot redo: Ref was changed since",
    },
  },
  {
    kind: "a create",
    act: (users, ids) => create(users, ids),
    undo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { description: "Diesel" }),
      message: "Cannot undo: Description was changed since",
    },
    // The payment is gone meanwhile; another takes its voucher number.
    redo: {
      meanwhile: ({ other }) => other.call("create_bank_payment", { request: { ...PAYMENT, chequeNo: "000999" } }),
      message: "Cannot redo: Pv No was taken since by another record",
    },
  },
  {
    kind: "a delete",
    setup: (users, ids) => create(users, ids),
    act: ({ owner }, ids) => owner.call("delete_bank_payment", { id: ids.payment }),
    undo: {
      meanwhile: ({ other }) => other.call("create_bank_payment", { request: { ...PAYMENT, pvNo: "PV-9" } }),
      message: "Cannot undo: Cheque No was taken since by another record",
    },
    redo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { description: "Diesel" }),
      message: "Cannot redo: Description was changed since",
    },
  },
  {
    kind: "a batch delete",
    setup: async (users, ids) => {
      await create(users, ids);
      await create(users, ids, "second", { pvNo: "PV-2", chequeNo: "000124" });
    },
    act: ({ owner }, ids) => owner.call("delete_bank_payments_batch", { ids: [ids.payment, ids.second] }),
    undo: {
      meanwhile: ({ other }) => other.call("create_bank_payment", { request: { ...PAYMENT, chequeNo: "", pvNo: "PV-2" } }),
      message: "Cannot undo: Pv No was taken since by another record",
    },
    redo: {
      meanwhile: ({ other }, ids) => edit(other, ids.second, { ref: "R3" }),
      message: "Cannot redo: Ref was changed since",
    },
  },
  {
    kind: "a statement import",
    setup: (users, ids) => create(users, ids),
    act: async ({ owner }, ids) => {
      ids.line = (await importRows(owner)).added[0].id;
    },
    // Lines are never edited: what an undo would undo is a line's reconciliation, what a redo would double is a new import.
    undo: {
      meanwhile: ({ other }, ids) =>
        other.call("confirm_reconciliation", {
          matches: [{ statementId: ids.line, entityType: "BANK_PAYMENT", entityId: ids.payment, matchType: "AUTO_CHEQUE" }],
        }),
      message: "Cannot undo: a statement line of the import is reconciled",
    },
    redo: { meanwhile: ({ other }) => importRows(other), message: "Cannot redo: the statement line was imported again" },
  },
  {
    kind: "an auto add",
    setup: async ({ seed }) =>
      seed([statementLine("chq", "2025-03-02", "Debit", 120, "CHQ PAID 000601 ACME TRADING", { chequeNo: "601" })]),
    act: async ({ owner }, ids) => {
      const reply = await owner.call("confirm_auto_add", {
        adds: [{ statementId: "chq", bucket: "BP_CHEQUE", favouredTo: "ACME TRADING", ref: null, bankRef: null }],
        ignoredStatementIds: [],
        unignoredStatementIds: [],
      });
      ids.added = reply.added[0].id;
    },
    undo: {
      meanwhile: ({ other }, ids) => edit(other, ids.added, { description: "Stationery" }),
      message: "Cannot undo: Description was changed since",
    },
    redo: {
      meanwhile: ({ other }) => other.call("create_bank_payment", { request: { ...PAYMENT, chequeNo: "601" } }),
      message: "Cannot redo: Cheque No was taken since by another record",
    },
  },
  {
    kind: "a reconciliation",
    setup: async (users, ids) => {
      await create(users, ids);
      users.seed([statementLine("s-chq", "2025-02-03", "Debit", 1250, "CHQ PAID 000123", { chequeNo: "000123" })]);
    },
    act: ({ owner }, ids) =>
      owner.call("confirm_reconciliation", {
        matches: [{ statementId: "s-chq", entityType: "BANK_PAYMENT", entityId: ids.payment, matchType: "AUTO_CHEQUE" }],
      }),
    undo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { status: "CANCELLED" }),
      message: "Cannot undo: Status was changed since",
    },
    redo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { status: "CANCELLED" }),
      message: "Cannot redo: Status was changed since",
    },
  },
  {
    kind: "an attachment",
    setup: (users, ids) => create(users, ids, "payment", { documents: [A] }),
    act: ({ owner }, ids) => attach(owner, ids.payment, B),
    // Its undo takes away only its own file, so what it would undo is another user's change of that file.
    undo: {
      meanwhile: ({ other }, ids) => edit(other, ids.payment, { documents: [A, { ...B, type: "RECEIPT" }] }),
      message: "Cannot undo: Documents was changed since",
    },
    redo: { meanwhile: ({ other }, ids) => attach(other, ids.payment, B), message: "Cannot redo: Documents was changed since" },
  },
  {
    kind: "a document's removal",
    setup: (users, ids) => create(users, ids, "payment", { documents: [A, B] }),
    act: ({ owner }, ids) => detach(owner, ids.payment, A.path),
    undo: {
      meanwhile: ({ other }, ids) => attach(other, ids.payment, { path: "f3/c.pdf", type: "RECEIPT" }),
      message: "Cannot undo: Documents was changed since",
    },
    redo: {
      meanwhile: ({ other }, ids) => attach(other, ids.payment, { path: "f3/c.pdf", type: "RECEIPT" }),
      message: "Cannot redo: Documents was changed since",
    },
  },
  {
    kind: "a document's replacement",
    setup: (users, ids) => create(users, ids, "payment", { documents: [A, B] }),
    act: ({ owner }, ids) =>
      owner.call(
        "replace_document",
        onPayment(ids.payment, { oldFilePath: A.path, newFilePath: "f9/a2.pdf", documentType: "INVOICE" }),
      ),
    undo: {
      meanwhile: ({ other }, ids) => detach(other, ids.payment, "f9/a2.pdf"),
      message: "Cannot undo: the document is no longer attached to this record",
    },
    redo: {
      meanwhile: ({ other }, ids) => detach(other, ids.payment, A.path),
      message: "Cannot redo: the document is no longer attached to this record",
    },
  },
];

const CASES = KINDS.flatMap((k) => (["undo", "redo"] as const).map((direction) => ({ ...k, direction, ...k[direction] })));

const STAMPS = new Set(["createdAt", "createdBy", "updatedAt", "updatedBy"]);
const isEmpty = (value: unknown) => value === null || value === undefined || value === "";

/**
 * What a user sees of the bank data: the records with their fields (empty
 * values alike, stamps aside), the links, the statement lines and files.
 */
function view(data: StoreData) {
  const records = Object.entries(data.records)
    .filter(([, list]) => list.length > 0)
    .map(([kind, list]) => [
      kind,
      list
        .map((record) => Object.fromEntries(Object.entries(record).filter(([k, v]) => !STAMPS.has(k) && !isEmpty(v))))
        .sort((a, b) => String(a.id).localeCompare(String(b.id))),
    ]);
  return {
    records: Object.fromEntries(records),
    links: data.reconciliationLinks.map((l) => `${l.statementId}>${l.entityType}:${l.entityId}`).sort(),
    lines: data.statements.map((l) => l.id).sort(),
    files: data.statementImports.map((i) => i.id).sort(),
  };
}

describe("undo and redo of every kind of change", () => {
  const ctx = useServer();

  /** The owner's change made, with what a user sees of the data before it and after it. */
  async function changed({ setup, act }: Kind) {
    const users: Users = {
      owner: await ctx.signIn(ADMIN),
      other: await ctx.signIn(CLERK),
      seed: (lines) => void ctx.server().hooks.seedStatements({ lines, announce: false }),
    };
    const ids: Ids = {};
    await setup?.(users, ids);
    const data = () => ctx.server().store.data;
    const before = view(data());
    await act(users, ids);
    const after = view(data());
    expect(after).not.toEqual(before);
    // Every kind's list exists, so a refused command that looks for a record adds no empty one.
    for (const kind of ["BANK_PAYMENT", "BANK_RECEIPT", "BANK_DEPOSIT"]) ctx.server().store.recordsOf(kind);
    const take = (direction: "undo" | "redo") => users.owner.call(`${direction}_last_action`, { userId: null });
    return { users, ids, data, before, after, take };
  }

  it.each(CASES)(
    "refuses the $direction of $kind over another user's later change, writing nothing, and takes it once that change is gone",
    async (c) => {
      const { users, ids, data, before, after, take } = await changed(c);
      if (c.direction === "redo") await take("undo");
      await c.meanwhile(users, ids);
      const held = structuredClone(data());

      expect(await errorOf(take(c.direction))).toEqual({ code: ErrorCode.CONFLICT, message: c.message });
      // Nothing written: the records, the history, what can be undone and redone are as they were.
      expect(data()).toEqual(held);

      await users.other.call("undo_last_action", { userId: null });
      await take(c.direction);
      expect(view(data())).toEqual(c.direction === "undo" ? before : after);
    },
  );

  it.each(KINDS)("takes the undo and the redo of $kind when nobody changed anything since", async (kind) => {
    const { data, before, after, take } = await changed(kind);
    const logged = data().audit.length;
    await take("undo");
    expect(view(data())).toEqual(before);
    await take("redo");
    expect(view(data())).toEqual(after);
    expect(
      new Set(
        data()
          .audit.slice(logged)
          .map((entry) => entry.action),
      ),
    ).toEqual(new Set(["UNDO", "REDO"]));
  });
});
