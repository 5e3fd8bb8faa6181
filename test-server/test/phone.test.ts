import { describe, expect, it } from "vitest";
import { ADMIN, FakeClock, http, multipart, useServer } from "./helpers.ts";

const TTL = 10 * 60_000;

describe("phone upload sessions", () => {
  const clock = new FakeClock();
  const ctx = useServer(() => ({ clock: clock.now, uploadSessionTtlMs: TTL }));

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
  const phonePost = (id: string, name = "photo.jpg", query = "") =>
    http(ctx.server().url, "POST", `/api/upload/${id}${query}`, multipart("file", name, Buffer.from("jpeg bytes"), "image/jpeg"));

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
    expect(shown.json()).toMatchObject({ id: session.id, status: "PENDING", subType: "PAYMENT_VOUCHER", expiresAt: session.expiresAt });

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
      multipart("file", "edited.jpg", Buffer.from("edited bytes")),
    );
    expect(edited.status).toBe(200);
    expect((await http(ctx.server().url, "GET", `/attachments/${page.filePath}`)).text).toBe("edited bytes");
    expect((await phonePost(session.id, "x.jpg", "?fileId=unknown")).status).toBe(404);
    expect(await desk.call("get_mobile_upload_files", { sessionId: session.id })).toEqual([page]);
  });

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
});
