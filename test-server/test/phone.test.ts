import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { ADMIN, FakeClock, http, multipart, useServer } from "./helpers.ts";

const TTL = 10 * 60_000;
const LIMIT = 64 * 1024;

/** The first bytes of each accepted kind, followed by some content. */
const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.from("jpeg bytes")]);
const EDITED_JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe1]), Buffer.from("edited bytes")]);
const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.from("png")]);
const GIF = Buffer.from("GIF89a gif bytes");
const WEBP = Buffer.concat([Buffer.from("RIFF"), Buffer.from([1, 0, 0, 0]), Buffer.from("WEBPVP8 ")]);
const BMP = Buffer.from("BM bmp bytes");
const PDF = Buffer.from("%PDF-1.4\n%%EOF\n");

describe("phone upload sessions", () => {
  const clock = new FakeClock();
  const made: string[] = [];
  const storage = () => {
    const folder = mkdtempSync(join(tmpdir(), "velk-phone-"));
    made.push(folder);
    return folder;
  };
  afterAll(() => {
    for (const folder of made) rmSync(folder, { recursive: true, force: true });
  });
  let storageDir = "";
  const ctx = useServer(() => {
    storageDir = storage();
    return { clock: clock.now, uploadSessionTtlMs: TTL, maxPhoneUploadBytes: LIMIT, storageDir };
  });
  /** The folders of stored files (one per stored file). */
  const storedFolders = () => readdirSync(storageDir);

  async function openSession(recordId?: string) {
    const desk = await ctx.signIn(ADMIN);
    const session = await desk.call("create_mobile_upload_session", {
      mainType: "BANK_PAYMENT",
      subType: "PAYMENT_VOUCHER",
      ...(recordId ? { recordId } : {}),
    });
    return { desk, session };
  }

  const phoneGet = (id: string) => http(ctx.server().url, "GET", `/api/session/${id}`);
  const phonePost = (id: string, name = "photo.jpg", query = "", content: Buffer = JPEG, type = "image/jpeg") =>
    http(ctx.server().url, "POST", `/api/upload/${id}${query}`, multipart("file", name, content, type));

  it("answers 404 for a session that does not exist", async () => {
    expect((await phoneGet("no-such-session")).status).toBe(404);
    expect((await phonePost("no-such-session")).status).toBe(404);
  });

  it("answers an open session, takes pages and tells the desktop", async () => {
    const { desk, session } = await openSession("record-7");
    expect(session).toMatchObject({ status: "PENDING", subType: "PAYMENT_VOUCHER", recordId: "record-7" });
    expect(Date.parse(session.expiresAt)).toBe(clock.ms + TTL);

    const shown = await phoneGet(session.id);
    expect(shown.status).toBe(200);
    expect(shown.json()).toMatchObject({
      id: session.id,
      status: "PENDING",
      subType: "PAYMENT_VOUCHER",
      expiresAt: session.expiresAt,
    });

    const posted = await phonePost(session.id);
    expect(posted.status).toBe(200);
    const page = posted.json();
    const event = await desk.waitForEvent("DATA_CHANGED", (d) => d.action === "attachment_uploaded");
    expect(event.data).toEqual({
      type: "BankPayment",
      action: "attachment_uploaded",
      session_id: session.id,
      record_id: "record-7",
      sub_type: "PAYMENT_VOUCHER",
      file_path: page.filePath,
    });
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([page]);
    expect((await desk.call("get_mobile_upload_session", { sessionId: session.id })).status).toBe("UPLOADED");
    // The same code can be scanned again for another page.
    expect((await phoneGet(session.id)).json().status).toBe("PENDING");
  });

  it("replaces an uploaded page in place, and only a page of the session", async () => {
    const { desk, session } = await openSession();
    const page = (await phonePost(session.id)).json();
    const edited = await http(
      ctx.server().url,
      "POST",
      `/api/upload/${session.id}?fileId=${encodeURIComponent(page.id)}`,
      multipart("file", "edited.jpg", EDITED_JPEG),
    );
    expect(edited.status).toBe(200);
    expect((await http(ctx.server().url, "GET", `/attachments/${page.filePath}`)).body).toEqual(EDITED_JPEG);
    expect((await phonePost(session.id, "x.jpg", "?fileId=unknown")).status).toBe(404);
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([page]);
  });

  it.each([
    ["a GIF page edited into a PNG", "scan.gif", GIF, PNG, "scan.png", "image/png"],
    ["a BMP page edited into a PNG", "scan.bmp", BMP, PNG, "scan.png", "image/png"],
    ["a PNG page edited into a JPEG", "scan.png", PNG, EDITED_JPEG, "scan.jpg", "image/jpeg"],
  ])(
    "stores %s under the page's name with the new kind's extension, and the page holds it",
    async (_label, name, content, edited, renamed, type) => {
      const { desk, session } = await openSession();
      const page = (await phonePost(session.id, name, "", content, "application/octet-stream")).json();
      const replaced = await http(
        ctx.server().url,
        "POST",
        `/api/upload/${session.id}?fileId=${encodeURIComponent(page.id)}`,
        multipart("file", "edited", edited),
      );
      expect(replaced.status).toBe(200);
      const folder = page.filePath.split("/")[0];
      const now = { id: page.id, filePath: `${folder}/${renamed}` };
      expect(replaced.json()).toEqual(now);
      expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([now]);
      const served = await http(ctx.server().url, "GET", `/attachments/${now.filePath}`);
      expect([served.status, served.headers["content-type"], served.body]).toEqual([200, type, edited]);
      expect((await http(ctx.server().url, "GET", `/attachments/${page.filePath}`)).status).toBe(404);
      expect(readdirSync(join(storageDir, folder))).toEqual([renamed]);
      expect(ctx.server().store.data.files[page.filePath]).toBeUndefined();
      expect(ctx.server().store.data.files[now.filePath]).toMatchObject({
        originalName: renamed,
        mimeType: type,
        size: edited.length,
      });
    },
  );

  it("answers 410 once the session has expired", async () => {
    const { session } = await openSession();
    clock.advance(TTL);
    expect((await phoneGet(session.id)).status).toBe(410);
    expect((await phonePost(session.id)).status).toBe(410);
  });

  it("attaches the pages to the record when completed, then answers 410; a cancelled session is gone", async () => {
    const desk = await ctx.signIn(ADMIN);
    const payment = await desk.call("create_bank_payment", {
      request: { year: 2025, pvNo: "88", pvDate: "2025-03-07", amount: 10, documents: [] },
    });
    const { session } = await openSession(payment.id);
    const first = (await phonePost(session.id, "one.jpg")).json();
    const second = (await phonePost(session.id, "two.jpg")).json();
    await desk.call("complete_mobile_upload", { sessionId: session.id, fileNames: ["PV-88-p1.jpg", "PV-88-p2.jpg"] });

    const [stored] = await desk.call("get_bank_payments", { year: 2025 });
    expect(stored.documents).toEqual([
      { path: first.filePath, type: "PAYMENT_VOUCHER" },
      { path: second.filePath, type: "PAYMENT_VOUCHER" },
    ]);
    expect(ctx.server().store.data.files[first.filePath].originalName).toBe("PV-88-p1.jpg");
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([]);
    expect((await phoneGet(session.id)).status).toBe(410);

    const other = await openSession();
    await desk.call("cancel_mobile_upload_session", { sessionId: other.session.id });
    expect((await phoneGet(other.session.id)).status).toBe(404);
  });

  it("makes unguessable session ids (version 4 UUIDs)", async () => {
    const { desk } = await openSession();
    const ids = new Set<string>();
    for (let i = 0; i < 5; i++) {
      const session = await desk.call("create_mobile_upload_session", { mainType: "BANK_PAYMENT", subType: "TT_COPY" });
      expect(session.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      ids.add(session.id);
    }
    expect(ids.size).toBe(5);
  });

  it.each([
    ["a JPEG", "IMG_1.jpg", JPEG, "IMG_1.jpg"],
    ["a JPEG named .jpeg", "scan.JPEG", JPEG, "scan.JPEG"],
    ["a camera photo without extension", "capture", JPEG, "capture.jpg"],
    ["a PNG declared as something else", "page.png", PNG, "page.png"],
    ["a GIF", "a.gif", GIF, "a.gif"],
    ["a WebP", "a.webp", WEBP, "a.webp"],
    ["a BMP", "a.bmp", BMP, "a.bmp"],
    ["a PDF", "bill.pdf", PDF, "bill.pdf"],
    ["a PNG named .jpg", "page.jpg", PNG, "page.jpg.png"],
  ])("takes %s and stores it under a name of its kind", async (_label, name, content, storedName) => {
    const { session } = await openSession();
    const posted = await phonePost(session.id, name, "", content, "application/octet-stream");
    expect(posted.status).toBe(200);
    expect(posted.json().filePath.split("/").pop()).toBe(storedName);
    expect((await http(ctx.server().url, "GET", `/attachments/${posted.json().filePath}`)).body).toEqual(content);
  });

  it.each([
    ["a text file declared as a JPEG", "photo.jpg", Buffer.from("hello, not a picture"), "image/jpeg"],
    ["an SVG picture", "draw.svg", Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"></svg>'), "image/svg+xml"],
    ["an HTML page", "x.pdf", Buffer.from("<html><script>alert(1)</script></html>"), "application/pdf"],
    ["a TIFF", "t.tif", Buffer.from([0x49, 0x49, 0x2a, 0x00, 1, 2, 3, 4]), "image/tiff"],
  ])("refuses %s with 415 and keeps nothing", async (_label, name, content, type) => {
    const { desk, session } = await openSession();
    const posted = await phonePost(session.id, name, "", content, type);
    expect(posted.status).toBe(415);
    expect(posted.text).toMatch(/JPEG.*PDF/);
    expect(storedFolders()).toEqual([]);
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([]);
  });

  it("refuses an empty file with 400 and says so, as a new page and as a replacement", async () => {
    const { desk, session } = await openSession();
    const empty = await phonePost(session.id, "empty.jpg", "", Buffer.alloc(0), "image/jpeg");
    expect([empty.status, empty.text]).toEqual([400, "The file is empty"]);
    expect(storedFolders()).toEqual([]);
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([]);
    const page = (await phonePost(session.id)).json();
    const replaced = await phonePost(session.id, "x.jpg", `?fileId=${encodeURIComponent(page.id)}`, Buffer.alloc(0));
    expect([replaced.status, replaced.text]).toEqual([400, "The file is empty"]);
    expect((await http(ctx.server().url, "GET", `/attachments/${page.filePath}`)).body).toEqual(JPEG);
  });

  it("refuses a file over the limit with 413 and keeps nothing", async () => {
    const { desk, session } = await openSession();
    const big = Buffer.concat([JPEG, Buffer.alloc(LIMIT)]);
    const posted = await phonePost(session.id, "big.jpg", "", big);
    expect(posted.status).toBe(413);
    expect(storedFolders()).toEqual([]);
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([]);
    // A file of exactly the limit is taken.
    expect((await phonePost(session.id, "max.jpg", "", big.subarray(0, LIMIT))).status).toBe(200);
  });

  it("refuses to replace a page with anything but a picture, keeping the page as it was", async () => {
    const { session } = await openSession();
    const page = (await phonePost(session.id)).json();
    const query = `?fileId=${encodeURIComponent(page.id)}`;
    expect((await phonePost(session.id, "x.pdf", query, PDF)).status).toBe(415);
    expect((await phonePost(session.id, "x.jpg", query, Buffer.from("plain text"))).status).toBe(415);
    expect((await http(ctx.server().url, "GET", `/attachments/${page.filePath}`)).body).toEqual(JPEG);
  });

  it.each([
    ["expired", 410, async () => clock.advance(TTL)],
    ["completed", 410, async (id: string, desk: any) => desk.call("complete_mobile_upload", { sessionId: id })],
    ["cancelled", 404, async (id: string, desk: any) => desk.call("cancel_mobile_upload_session", { sessionId: id })],
  ])("never stores a page for a session that is %s", async (_label, status, end) => {
    const { desk, session } = await openSession();
    await end(session.id, desk);
    const posted = await phonePost(session.id);
    expect(posted.status).toBe(status);
    expect(posted.text).not.toBe("");
    expect(storedFolders()).toEqual([]);
  });

  it("throws away a page whose session expired while it was on its way", async () => {
    const { desk, session } = await openSession();
    const form = multipart("file", "slow.jpg", JPEG, "image/jpeg");
    const url = new URL(ctx.server().url);
    const status = await new Promise<number>((resolve, reject) => {
      const req = request(
        { host: url.hostname, port: url.port, method: "POST", path: `/api/upload/${session.id}`, headers: form.headers },
        (res) => {
          res.resume();
          resolve(res.statusCode ?? 0);
        },
      );
      req.on("error", reject);
      req.write(form.body.subarray(0, 40));
      // The session expires between the first bytes and the last.
      setTimeout(() => {
        clock.advance(TTL);
        req.end(form.body.subarray(40));
      }, 50);
    });
    expect(status).toBe(410);
    expect(storedFolders()).toEqual([]);
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([]);
  });
});
