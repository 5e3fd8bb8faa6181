// Commands that check, wait (the accounting package, a PIN's hash, a file) and
// then write, sent twice at once by two windows: what they do is done once,
// and the second caller is answered as if it had come after the first.
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";
import type { TestClient } from "../src/client.ts";
import type { RunningServer } from "../src/server.ts";
import { ADMIN, CLERK, http, multipart, statementRow, useServer, type HttpReply } from "./helpers.ts";

const day = (date: string) => `${date}T00:00:00.000Z`;
const OTHER_ADMIN = { name: "Bea", pin: "6789", role: "ADMIN" as const };

const CHEQUE_PAYMENT = {
  year: 2025,
  paymentType: "CHEQUE",
  pvNo: "1001",
  pvDate: day("2025-03-01"),
  chequeNo: "000123",
  chequeDate: day("2025-03-01"),
  realizedDate: day("2025-03-04"),
  favoredTo: "Gulf Logistics FZE",
  description: "Freight",
  amount: 1200.5,
  status: "PENDING",
};
const ROWS = [
  statementRow("2025-01-03", "Debit", 1250, "TRANSFER OUT GULF LOGISTICS"),
  statementRow("2025-01-05", "Credit", 3000, "TT IN REF INV-77 GULF TRADING"),
  statementRow("2025-01-05", "Debit", 5, "SERVICE CHARGES"),
];
const GIF = Buffer.from("GIF89a gif bytes");
const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.from("png")]);
const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from("jpeg bytes")]);

type Outcome = { ok: true; value: any } | { ok: false; message: string };
const outcome = (promise: Promise<unknown>): Promise<Outcome> =>
  promise.then(
    (value) => ({ ok: true, value }),
    (error: Error) => ({ ok: false, message: error.message }),
  );
/** The replies of two calls made at once, each as what it answered or the refusal's message. */
const atOnce = (first: Promise<unknown>, second: Promise<unknown>) => Promise.all([outcome(first), outcome(second)]);
const refusals = (outcomes: Outcome[]) => outcomes.flatMap((o) => (o.ok ? [] : [o.message]));
const answers = (outcomes: Outcome[]) => outcomes.flatMap((o) => (o.ok ? [o.value] : []));

const made: string[] = [];
afterAll(() => {
  for (const folder of made) rmSync(folder, { recursive: true, force: true });
});

describe("a command sent twice at once", () => {
  let storageDir = "";
  const ctx = useServer(() => {
    storageDir = mkdtempSync(join(tmpdir(), "velk-at-once-"));
    made.push(storageDir);
    return { storageDir };
  });
  const server = (): RunningServer => ctx.server();
  const data = () => server().store.data;

  async function posting() {
    const [admin, other] = [await ctx.signIn(ADMIN), await ctx.signIn(CLERK)];
    await admin.call("save_tally_settings", { request: { enabled: true } });
    // The package answers after a while: both posts are on their way before either is recorded.
    server().hooks.tally.setDelay(150);
    return { admin, other };
  }
  const post = (client: TestClient, entityId: string) =>
    client.call("tally_post", { request: { entityType: "BANK_PAYMENT", entityId, flagKind: "BANK_ENTRY" } });

  /** A receipt and the package's voucher for it, with the check's row to apply. */
  async function checking(admin: TestClient) {
    server()
      .store.recordsOf("BANK_RECEIPT")
      .push({
        id: "r1",
        year: 2025,
        slNo: "1",
        paymentType: "CHEQUE",
        chequeNo: "000123",
        amount: 4300,
        realizationDate: day("2025-04-03"),
        bankEntry: "",
        updatedAt: "2025-04-01T08:00:00.000Z",
        documents: [],
      });
    server().hooks.tally.addReceiptVoucher({
      tallyMasterId: "M1",
      voucherNumber: "R-11",
      voucherDate: "20250403",
      amount: 4300,
      party: "Sunrise Hypermarket",
      narration: "Being CHQ NO. 123 received",
    });
    await admin.call("save_tally_settings", { request: { enabled: true } });
    const [item] = (await admin.call("preview_tally_match", { request: { year: 2025 } })).matched;
    const row = {
      entityId: "r1",
      voucherType: item.voucher.voucherType,
      voucherNumber: item.voucher.voucherNumber,
      voucherDate: item.voucher.voucherDate,
      tallyMasterId: item.voucher.tallyMasterId,
      voucherAmount: item.voucher.amount,
      previewChequeNo: item.receipt.chequeNo,
      previewUpdatedAt: item.receipt.updatedAt,
      proposedFields: item.proposedFields,
    };
    server().hooks.tally.setDelay(150);
    return { request: { year: 2025, rows: [row] } };
  }

  const importFile = (client: TestClient) =>
    client.call("import_bank_statement", { rows: ROWS, sourceFile: "jan.xlsx", fileData: [1, 2, 3], meta: {} });

  /** A phone session with one GIF page, and a replacement of that page by `content`. */
  async function phonePage() {
    const desk = await ctx.signIn(ADMIN);
    const session = await desk.call("create_mobile_upload_session", { mainType: "BANK_PAYMENT", subType: "CHEQUE_COPY" });
    const upload = (query: string, content: Buffer, name: string) =>
      http(server().url, "POST", `/api/upload/${session.id}${query}`, multipart("file", name, content));
    const page = (await upload("", GIF, "page.gif")).json();
    const replace = (content: Buffer) => upload(`?fileId=${encodeURIComponent(page.id)}`, content, "edited");
    return { desk, session, page, replace };
  }
  const folderOf = (path: string) => path.split("/")[0];

  it("posts one flag once: the second window is told it is already posted, under the same voucher", async () => {
    const { admin, other } = await posting();
    const { id } = await admin.call("create_bank_payment", { request: CHEQUE_PAYMENT });
    const sequence = data().tally.voucherSeq;

    const replies = answers(await atOnce(post(admin, id), post(other, id)));
    expect(replies.map((r) => r.status).sort()).toEqual(["EXISTS", "SUCCESS"]);
    expect(new Set(replies.map((r) => r.voucherNumber))).toEqual(new Set([String(sequence + 1)]));
    expect(data().tally.vouchers.filter((v) => v.entityId === id)).toHaveLength(1);
    expect(data().tally.voucherSeq).toBe(sequence + 1);
    expect(data().audit.filter((e) => e.entityId === id && e.action === "TALLY_ENTRY")).toHaveLength(1);
  });

  it("posts two records at once under two voucher numbers", async () => {
    const { admin, other } = await posting();
    const first = await admin.call("create_bank_payment", { request: CHEQUE_PAYMENT });
    const second = await admin.call("create_bank_payment", {
      request: { ...CHEQUE_PAYMENT, pvNo: "1002", chequeNo: "000124" },
    });
    const sequence = data().tally.voucherSeq;

    const replies = answers(await atOnce(post(admin, first.id), post(other, second.id)));
    expect(replies.map((r) => r.status)).toEqual(["SUCCESS", "SUCCESS"]);
    expect(replies.map((r) => r.voucherNumber).sort()).toEqual([String(sequence + 1), String(sequence + 2)]);
    expect(
      data()
        .tally.vouchers.map((v) => v.voucherNumber)
        .sort(),
    ).toEqual([String(sequence + 1), String(sequence + 2)]);
  });

  it("takes a posting back once: the second window is told there was no voucher left to delete", async () => {
    const { admin, other } = await posting();
    const { id } = await admin.call("create_bank_payment", { request: CHEQUE_PAYMENT });
    await post(admin, id);
    const revert = (client: TestClient) =>
      client.call("tally_revert_reconciliation", {
        request: { entityType: "BANK_PAYMENT", entityId: id, flagKind: "BANK_ENTRY", confirm: true },
      });

    const replies = answers(await atOnce(revert(admin), revert(other)));
    const told = replies.map((r) => `${r.status} ${r.voucherNumber ?? "(none)"} ${r.warnings.join(" ")}`.trim());
    expect(told.sort()).toEqual([
      "REVERTED (none) No Tally voucher was recorded for this flag; only the VELK flag was cleared",
      "REVERTED 1",
    ]);
    expect(data().tally.vouchers).toEqual([]);
  });

  it("applies a receipt check's match once: the second window is told the bank entry is already checked", async () => {
    const admin = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(OTHER_ADMIN);
    const body = { request: (await checking(admin)).request };

    const replies = answers(await atOnce(admin.call("confirm_tally_match", body), other.call("confirm_tally_match", body)));
    expect(replies.flatMap((r) => r.results.map((x: { status: string; reason: string }) => x.reason)).sort()).toEqual([
      "Bank entry is already checked",
      "Bank entry set from voucher R-11",
    ]);
    expect(data().audit.filter((e) => e.entityId === "r1" && e.action === "TALLY_ENTRY")).toHaveLength(1);
  });

  it("imports one file once: the second window adds no line and says each was already there", async () => {
    const [admin, other] = [await ctx.signIn(ADMIN), await ctx.signIn(CLERK)];

    const replies = answers(await atOnce(importFile(admin), importFile(other)));
    expect(replies.map((r) => [r.added.length, r.skipped]).sort()).toEqual([
      [0, 3],
      [3, 0],
    ]);
    expect(data().statements).toHaveLength(3);
    expect(data().statementImports).toHaveLength(1);
    // The second window's copy of the file is not kept.
    expect(readdirSync(storageDir)).toEqual([folderOf(data().statementImports[0].filePath!)]);
  });

  it("creates one user of a PIN: the second window is told the PIN is taken", async () => {
    const [admin, other] = [await ctx.signIn(ADMIN), await ctx.signIn(OTHER_ADMIN)];
    const create = (client: TestClient, name: string) =>
      client.call("create_user", { request: { name, pin: "2468", role: "USER" } });
    const users = data().users.length;

    const outcomes = await atOnce(create(admin, "Carl"), create(other, "Dina"));
    expect(refusals(outcomes)).toEqual(["This PIN is already taken; choose another"]);
    expect(data().users).toHaveLength(users + 1);
  });

  it("gives one PIN to one user: the second window is told the PIN is taken", async () => {
    const [admin, other] = [await ctx.signIn(ADMIN), await ctx.signIn(OTHER_ADMIN)];
    const carl = await admin.call("create_user", { request: { name: "Carl", pin: "1111", role: "USER" } });
    const dina = await admin.call("create_user", { request: { name: "Dina", pin: "2222", role: "USER" } });
    const repin = (client: TestClient, id: string) => client.call("update_user", { id, request: { pin: "2468" } });

    const outcomes = await atOnce(repin(admin, carl.id), repin(other, dina.id));
    expect(refusals(outcomes)).toEqual(["This PIN is already taken; choose another"]);
    const signedIn = await (await ctx.connect()).call("login", { pin: "2468" });
    expect([carl.id, dina.id]).toContain(signedIn.id);
  });

  it("sets up one administrator: the second window is told one exists", async () => {
    const [first, second] = [await ctx.connect(), await ctx.connect()];
    const setUp = (client: TestClient, name: string, pin: string) => client.call("setup_admin", { name, pin });

    const outcomes = await atOnce(setUp(first, "Ada", "1357"), setUp(second, "Bea", "2468"));
    expect(refusals(outcomes)).toEqual(["An administrator already exists"]);
    expect(data().users).toHaveLength(1);
  });

  it("counts two wrong PINs from one address as two: the one after the free tries is slowed down", async () => {
    await ctx.signIn(ADMIN);
    const client = await ctx.connect();
    const wrong = () => client.call("login", { pin: "0000" });
    for (let i = 0; i < 3; i++) await outcome(wrong());

    const outcomes = await atOnce(wrong(), wrong());
    expect(refusals(outcomes)).toEqual(["Invalid PIN", "Too many wrong PINs. Try again in 2 seconds."]);
  });

  it("replaces a phone page once for each picture: the later one is the page, nothing else is kept", async () => {
    const { page, replace } = await phonePage();

    const replies: HttpReply[] = await Promise.all([replace(PNG), replace(JPEG)]);
    expect(replies.map((r) => r.status)).toEqual([200, 200]);
    const [kept] = data().uploadSessions[0].pages;
    expect(kept.id).toBe(page.id);
    expect([`${folderOf(page.filePath)}/page.png`, `${folderOf(page.filePath)}/page.jpg`]).toContain(kept.filePath);
    expect(readdirSync(join(storageDir, folderOf(page.filePath)))).toEqual([kept.filePath.split("/")[1]]);
    expect(Object.keys(data().files).filter((path) => folderOf(path) === folderOf(page.filePath))).toEqual([kept.filePath]);
  });
});

describe("a command whose wait sees another change", () => {
  let storageDir = "";
  const ctx = useServer(() => {
    storageDir = mkdtempSync(join(tmpdir(), "velk-meanwhile-"));
    made.push(storageDir);
    return { storageDir };
  });
  const data = () => ctx.server().store.data;

  it.each([
    {
      meanwhile: "another administrator renames the user: the new PIN is set and the name kept",
      change: (other: TestClient, id: string) => other.call("update_user", { id, request: { name: "Carla" } }),
      refusal: null,
      name: "Carla",
    },
    {
      meanwhile: "another administrator removes the user: refused, and the user stays removed",
      change: (other: TestClient, id: string) => other.call("delete_user", { id }),
      refusal: "User not found",
      name: null,
    },
  ])("a new PIN while $meanwhile", async ({ change, refusal, name }) => {
    const [admin, other] = [await ctx.signIn(ADMIN), await ctx.signIn(OTHER_ADMIN)];
    const { id } = await admin.call("create_user", { request: { name: "Carl", pin: "1111", role: "USER" } });
    // The other administrator's change comes while the new PIN is hashed.
    const [repinned] = await atOnce(admin.call("update_user", { id, request: { pin: "2468" } }), change(other, id));
    expect(repinned.ok ? null : repinned.message).toBe(refusal);
    expect(data().users.find((u) => u.id === id)?.name ?? null).toBe(name);
  });

  it("a receipt check's match while posting is turned off: refused, nothing applied", async () => {
    const [admin, other] = [await ctx.signIn(ADMIN), await ctx.signIn(OTHER_ADMIN)];
    ctx
      .server()
      .hooks.tally.addReceiptVoucher({ tallyMasterId: "M1", voucherNumber: "R-11", voucherDate: "20250403", amount: 1 });
    await admin.call("save_tally_settings", { request: { enabled: true } });
    ctx.server().hooks.tally.setDelay(150);
    const [confirmed] = await atOnce(
      admin.call("confirm_tally_match", { request: { year: 2025, rows: [] } }),
      other.call("save_tally_settings", { request: { enabled: false } }),
    );
    expect(confirmed).toEqual({ ok: false, message: "Posting to Tally is off in the settings" });
  });

  it("a phone page's replacement while its session is completed: refused, the attached file as it was", async () => {
    const desk = await ctx.signIn(ADMIN);
    const payment = await desk.call("create_bank_payment", { request: CHEQUE_PAYMENT });
    const session = await desk.call("create_mobile_upload_session", {
      mainType: "BANK_PAYMENT",
      subType: "CHEQUE_COPY",
      recordId: payment.id,
    });
    const url = ctx.server().url;
    const page = (await http(url, "POST", `/api/upload/${session.id}`, multipart("file", "page.gif", GIF))).json();
    const form = multipart("file", "edited.png", Buffer.concat([PNG, Buffer.alloc(4000, 7)]));
    const folder = join(storageDir, page.filePath.split("/")[0]);
    const { hostname, port } = new URL(url);
    const status = await new Promise<number>((resolve, reject) => {
      const req = request(
        {
          host: hostname,
          port,
          method: "POST",
          path: `/api/upload/${session.id}?fileId=${encodeURIComponent(page.id)}`,
          headers: form.headers,
        },
        (res) => {
          res.resume();
          resolve(res.statusCode ?? 0);
        },
      );
      req.on("error", reject);
      const rest = form.body.length - 500;
      req.write(form.body.subarray(0, rest));
      // The desktop attaches the pages once the picture is on its way (its file begun), before its last bytes.
      vi.waitFor(() => expect(readdirSync(folder).some((name) => name.endsWith(".part"))).toBe(true), { timeout: 10_000 })
        .then(() => desk.call("complete_mobile_upload", { sessionId: session.id }))
        .then(() => req.end(form.body.subarray(rest)), reject);
    });
    expect(status).toBe(410);
    const [stored] = await desk.call("get_bank_payments", { year: 2025 });
    expect(stored.documents).toEqual([{ path: page.filePath, type: "CHEQUE_COPY" }]);
    expect((await http(url, "GET", `/attachments/${page.filePath}`)).body).toEqual(GIF);
    expect(readdirSync(join(storageDir, page.filePath.split("/")[0]))).toEqual(["page.gif"]);
  });
});
