import { mkdirSync, mkdtempSync, readdirSync, renameSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";
import { ADMIN, http, multipart, statementRow, useServer } from "./helpers.ts";

const outside = mkdtempSync(join(tmpdir(), "velk-outside-"));
writeFileSync(join(outside, "secret.txt"), "not for clients");
const downloads = mkdtempSync(join(tmpdir(), "velk-downloads-"));
writeFileSync(join(downloads, "VELK-3.3.0.dmg"), Buffer.alloc(2048, 7));
const exportDir = mkdtempSync(join(tmpdir(), "velk-web-out-"));
writeFileSync(join(exportDir, "m-upload.html"), "<html>phone page</html>");
mkdirSync(join(exportDir, "_next", "static"), { recursive: true });
writeFileSync(join(exportDir, "_next", "static", "app.js"), "console.log(1)");
// Pages the export may hold under the socket's and the API's paths, which are never served from it.
writeFileSync(join(exportDir, "ws.html"), "<html>not the socket</html>");
mkdirSync(join(exportDir, "api"));
writeFileSync(join(exportDir, "api", "anything.html"), "<html>not the API</html>");

afterAll(() => {
  for (const dir of [outside, downloads, exportDir]) rmSync(dir, { recursive: true, force: true });
});

describe("HTTP endpoints", () => {
  const ctx = useServer({ downloadsDir: downloads, maxUploadBytes: 64 * 1024 });
  const base = () => ctx.server().url;

  it("answers /probe with the socket URL of the host the client used, readable from the interface's origin", async () => {
    const reply = await http(base(), "GET", "/probe", { headers: { Origin: "velk://localhost" } });
    expect(reply.status).toBe(200);
    expect(reply.json()).toEqual({ ws_url: ctx.server().wsUrl });
    expect(reply.headers["access-control-allow-origin"]).toBe("velk://localhost");

    const viaName = await http(base(), "GET", "/probe", { headers: { Host: `localhost:${ctx.server().port}` } });
    expect(viaName.json()).toEqual({ ws_url: `ws://localhost:${ctx.server().port}/ws` });
  });

  it("answers CORS preflights", async () => {
    const reply = await http(base(), "OPTIONS", "/api/upload", {
      headers: { Origin: "velk://localhost", "Access-Control-Request-Method": "POST", "Access-Control-Request-Headers": "content-type" },
    });
    expect(reply.status).toBe(204);
    expect(reply.headers["access-control-allow-origin"]).toBe("velk://localhost");
    expect(reply.headers["access-control-allow-methods"]).toContain("POST");
    expect(reply.headers["access-control-allow-headers"]).toBe("content-type");
  });

  it("stores an upload under a sanitised name and serves it back with its content type", async () => {
    const pdf = Buffer.from("%PDF-1.4 demo");
    const form = multipart("file", "../../Invoice #7?.pdf", pdf, "application/pdf");
    const reply = await http(base(), "POST", "/api/upload", form);
    expect(reply.status).toBe(200);
    const { filePath } = reply.json();
    expect(filePath).toMatch(/^[0-9a-f]{16}\/Invoice _7_\.pdf$/);

    const served = await http(base(), "GET", `/attachments/${encodeURI(filePath)}?v=123`, { headers: { Origin: "velk://localhost" } });
    expect(served.status).toBe(200);
    expect(served.headers["content-type"]).toBe("application/pdf");
    expect(served.headers["access-control-allow-origin"]).toBe("velk://localhost");
    expect(served.body.equals(pdf)).toBe(true);
  });

  it.each([
    ["a form without a file part", multipart("other", "a.txt", "x"), 400],
    ["a body that is not a form", { body: "{}", headers: { "Content-Type": "application/json" } }, 400],
    ["a file over the size limit", multipart("file", "big.bin", Buffer.alloc(64 * 1024 + 1)), 413],
  ])("refuses %s and keeps nothing", async (_what, form, status) => {
    const reply = await http(base(), "POST", "/api/upload", form);
    expect(reply.status).toBe(status);
    expect(readdirSync(ctx.server().storageDir)).toEqual([]);
  });

  it("keeps nothing of an upload the client abandons halfway", async () => {
    const form = multipart("file", "half.bin", Buffer.alloc(32 * 1024, 1));
    const socket = connect(Number(ctx.server().port), "127.0.0.1");
    await new Promise((resolve) => socket.once("connect", resolve));
    socket.write(
      `POST /api/upload HTTP/1.1\r\nHost: x\r\nContent-Type: ${form.headers["Content-Type"]}\r\n` +
        `Content-Length: ${form.body.length}\r\n\r\n`,
    );
    socket.write(form.body.subarray(0, form.body.length / 2));
    // The server has begun storing the file when the client goes away...
    const stored = () => readdirSync(ctx.server().storageDir);
    await vi.waitFor(() => expect(stored()).not.toEqual([]), { timeout: 10_000, interval: 20 });
    socket.destroy();
    // ...and removes what it stored.
    await vi.waitFor(() => expect(stored()).toEqual([]), { timeout: 10_000, interval: 20 });
  });

  it.each([
    ["/attachments/../package.json", 400],
    ["/attachments/%2e%2e/package.json", 400],
    ["/attachments/..%2Fpackage.json", 400],
    [`/attachments/${encodeURIComponent(join(outside, "secret.txt"))}`, 400],
    ["/attachments/nothing/here.pdf", 404],
    ["/attachments/escape/secret.txt", 404],
    ["/attachments/%E0%A4%A", 400],
  ])("keeps GET %s inside the storage folder (%i)", async (path, status) => {
    // A link inside the storage folder that leads out of it is not followed.
    symlinkSync(outside, join(ctx.server().storageDir, "escape"));
    const reply = await http(base(), "GET", path);
    expect(reply.status).toBe(status);
    expect(reply.text).not.toContain("not for clients");
  });

  it("takes uploads over the socket too", async () => {
    const client = await ctx.signIn(ADMIN);
    const path = await client.call("upload_file", { fileName: "note.txt", fileData: [...Buffer.from("hello")] });
    const served = await http(base(), "GET", `/attachments/${path}`);
    expect(served.text).toBe("hello");
    expect(served.headers["content-type"]).toBe("text/plain; charset=utf-8");
    const refused = await client.request("upload_file", { fileName: "x", fileData: [256] });
    expect(refused.error?.message).toBe("fileData must hold numbers from 0 to 255");
  });

  it("serves installers from the downloads folder only", async () => {
    const reply = await http(base(), "GET", "/downloads/VELK-3.3.0.dmg");
    expect(reply.status).toBe(200);
    expect(reply.headers["content-length"]).toBe("2048");
    expect(reply.headers["content-type"]).toBe("application/x-apple-diskimage");
    expect((await http(base(), "GET", "/downloads/..%2Fsecret.txt")).status).toBe(404);
    expect((await http(base(), "GET", "/downloads/missing.dmg")).status).toBe(404);
  });
});

describe("routes", () => {
  // Which endpoint answered shows in the reply's text: each refusal names its own reason.
  describe.each([true, false])("with test hooks %s", (testHooks) => {
    const ctx = useServer({ webExportDir: exportDir, downloadsDir: downloads, testHooks });

    it.each([
      // method, path, status, text (null: a body of the endpoint's own)
      ["GET", "/probe", 200, null],
      ["HEAD", "/probe", 200, null],
      ["POST", "/probe", 404, "Not found"],
      ["PUT", "/probe", 404, "Not found"],
      ["GET", "/api/upload", 404, "Not found"],
      ["POST", "/api/upload/no-session", 404, "Upload session not found"],
      ["GET", "/api/session/no-session", 404, "Upload session not found"],
      ["POST", "/api/session/no-session", 404, "Not found"],
      ["GET", "/api/session/a/b", 404, "Not found"],
      ["GET", "/api/anything", 404, "Not found"],
      ["GET", "/ws", 404, "Not found"],
      ["GET", "/attachments/", 400, "Invalid path"],
      ["POST", "/attachments/a.pdf", 404, "Not found"],
      ["GET", "/downloads/VELK-3.3.0.dmg", 200, null],
      ["POST", "/downloads/VELK-3.3.0.dmg", 404, "Not found"],
      ["GET", "/m-upload?sessionId=x", 200, "<html>phone page</html>"],
      ["GET", "/ws.html", 200, "<html>not the socket</html>"],
      ["GET", "/__test/push", 404, "Not found"],
      ["POST", "/__test/Push", 404, "Not found"],
    ])("%s %s answers %i", async (method, path, status, text) => {
      const reply = await http(ctx.server().url, method, path);
      expect(reply.status).toBe(status);
      if (text !== null) expect(reply.text).toBe(text);
    });

    it("takes test controls only when they are on, and refuses an unknown one or a body that is no object", async () => {
      const post = (path: string, body: string) => http(ctx.server().url, "POST", path, { body });
      const pushed = await post("/__test/push", JSON.stringify({ event: "DATA_CHANGED", data: null }));
      const unknown = await post("/__test/no-such-control", "{}");
      const notObject = await post("/__test/push", "[1]");
      const badEvent = await post("/__test/push", JSON.stringify({ event: 7 }));
      const seeded = await post("/__test/statements", JSON.stringify({ lines: [statementRow("2025-03-01", "Debit", 10, "TT OUT")] }));
      if (!testHooks) {
        for (const reply of [pushed, unknown, notObject, badEvent, seeded]) {
          expect([reply.status, reply.text]).toEqual([404, "Not found"]);
        }
        return;
      }
      expect(pushed.status).toBe(204);
      expect([unknown.status, unknown.text]).toEqual([404, "Unknown test control"]);
      expect([notObject.status, notObject.text]).toEqual([400, "Body must be a JSON object"]);
      expect([badEvent.status, badEvent.text]).toEqual([400, "event must be a text"]);
      expect(seeded.status).toBe(200);
      expect(seeded.json()).toEqual({ importBatchId: expect.any(String), ids: [expect.any(String)] });
    });
  });
});

describe("held installer downloads", () => {
  const ctx = useServer({ downloadsDir: downloads, testHooks: true });
  const control = (body: unknown) => http(ctx.server().url, "POST", "/__test/downloads", { body: JSON.stringify(body) });

  it("send their first bytes, wait to be let go, and finish with the file as it was when they began", async () => {
    const original = Buffer.alloc(2048, 7);
    writeFileSync(join(downloads, "held.dmg"), original);
    expect((await control({ holdNextAfter: 1000 })).status).toBe(204);
    const received: Buffer[] = [];
    let firstPart: () => void = () => {};
    const firstPartArrived = new Promise<void>((resolve) => (firstPart = resolve));
    const done = new Promise<Buffer>((resolve, reject) => {
      get(`${ctx.server().url}/downloads/held.dmg`, (res) => {
        expect(res.headers["content-length"]).toBe("2048");
        res.on("data", (chunk: Buffer) => {
          received.push(chunk);
          if (Buffer.concat(received).length >= 1000) firstPart();
        });
        res.on("end", () => resolve(Buffer.concat(received)));
      }).on("error", reject);
    });
    await firstPartArrived;
    expect(Buffer.concat(received).length).toBe(1000);

    // Replaced while the download waits: the held download keeps the file it opened; the next one gets the new file.
    writeFileSync(join(downloads, "held.new"), Buffer.alloc(2048, 9));
    renameSync(join(downloads, "held.new"), join(downloads, "held.dmg"));
    const later = await http(ctx.server().url, "GET", "/downloads/held.dmg");
    expect(later.body.equals(Buffer.alloc(2048, 9))).toBe(true);
    expect(Buffer.concat(received).length).toBe(1000);

    expect((await control({ release: true })).status).toBe(204);
    expect((await done).equals(original)).toBe(true);
    expect((await control({ holdNextAfter: -1 })).status).toBe(400);
  });
});

describe("CORS with a list of origins", () => {
  const ctx = useServer({ corsOrigins: ["velk://localhost"] });

  it("names only the listed origins", async () => {
    const allowed = await http(ctx.server().url, "GET", "/probe", { headers: { Origin: "velk://localhost" } });
    const other = await http(ctx.server().url, "GET", "/probe", { headers: { Origin: "https://elsewhere.test" } });
    expect(allowed.headers["access-control-allow-origin"]).toBe("velk://localhost");
    expect(other.headers["access-control-allow-origin"]).toBeUndefined();
  });
});

describe("the phone page", () => {
  describe("with a web export", () => {
    const ctx = useServer({ webExportDir: exportDir });

    it.each([
      ["/m-upload.html?sessionId=abc", "text/html; charset=utf-8", "<html>phone page</html>"],
      ["/m-upload?sessionId=abc", "text/html; charset=utf-8", "<html>phone page</html>"],
      ["/_next/static/app.js", "text/javascript; charset=utf-8", "console.log(1)"],
    ])("serves %s", async (path, type, body) => {
      const reply = await http(ctx.server().url, "GET", path);
      expect(reply.status).toBe(200);
      expect(reply.headers["content-type"]).toBe(type);
      expect(reply.text).toBe(body);
    });

    it("keeps requests inside the export", async () => {
      expect((await http(ctx.server().url, "GET", "/../package.json")).status).toBe(400);
      expect((await http(ctx.server().url, "GET", "/missing.html")).status).toBe(404);
    });
  });

  describe("without a web export", () => {
    const ctx = useServer({ webExportDir: null });

    it("answers 404", async () => {
      const reply = await http(ctx.server().url, "GET", "/m-upload.html?sessionId=abc");
      expect(reply.status).toBe(404);
      expect(reply.text).toContain("not built");
    });
  });
});
