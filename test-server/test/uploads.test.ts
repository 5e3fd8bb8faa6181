import { readdirSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { ADMIN, http, multipart, useServer } from "./helpers.ts";

/** Every byte value, twice, so that no text encoding can pass them through unchanged by luck. */
const ALL_BYTES = Buffer.from([...Array(512).keys()].map((i) => i % 256));
const ORIGIN = { Origin: "velk://localhost" };

/** A stored path as the clients put it into an address: each segment percent-encoded. */
const encodeSegments = (path: string) => path.split("/").map(encodeURIComponent).join("/");

describe("uploads and stored files", () => {
  const ctx = useServer({ maxUploadBytes: 64 * 1024 });
  const base = () => ctx.server().url;
  const httpUpload = async (name: string, content: Buffer) =>
    (await http(base(), "POST", "/api/upload", multipart("file", name, content))).json().filePath as string;

  it.each([
    ["the socket", "upload_file"],
    ["HTTP", "/api/upload"],
  ])("keeps every byte of an upload over %s", async (_via, how) => {
    const client = await ctx.signIn(ADMIN);
    const path =
      how === "upload_file"
        ? await client.call("upload_file", { fileName: "scan (1).bin", fileData: [...ALL_BYTES] })
        : await httpUpload("scan (1).bin", ALL_BYTES);
    expect(path).toMatch(/^[0-9a-f]{16}\/scan \(1\)\.bin$/);
    const served = await http(base(), "GET", `/attachments/${encodeSegments(path)}`);
    expect(served.status).toBe(200);
    expect(served.body.equals(ALL_BYTES)).toBe(true);
    expect(await client.call("get_documents_by_paths", { paths: [path] })).toEqual([
      { path, originalName: "scan (1).bin", mimeType: "application/octet-stream" },
    ]);
  });

  it.each([
    ["a name with control characters", "a\u0007b.pdf", "ab.pdf", "ab.pdf", "application/pdf"],
    ["no name", "", "document", "document", "application/octet-stream"],
    ["a name whose extension hides a control character", "scan.jp\u0000g", "scan.jpg", "scan.jpg", "image/jpeg"],
  ])("remembers an upload over the socket with %s by a readable name", async (_what, fileName, stored, originalName, mimeType) => {
    const client = await ctx.signIn(ADMIN);
    const path = await client.call("upload_file", { fileName, fileData: [1] });
    expect(path.split("/")[1]).toBe(stored);
    expect(await client.call("get_documents_by_paths", { paths: [path] })).toEqual([{ path, originalName, mimeType }]);
  });

  it("keeps two uploads of one name apart", async () => {
    const client = await ctx.signIn(ADMIN);
    const first = await httpUpload("Invoice.pdf", Buffer.from("first"));
    const second = await httpUpload("Invoice.pdf", Buffer.from("second"));
    const third = await client.call("upload_file", { fileName: "Invoice.pdf", fileData: [...Buffer.from("third")] });
    expect(new Set([first, second, third]).size).toBe(3);
    const texts = await Promise.all([first, second, third].map(async (p) => (await http(base(), "GET", `/attachments/${p}`)).text));
    expect(texts).toEqual(["first", "second", "third"]);
  });

  it.each([
    ["../../Beleg März #3?.pdf", "Beleg März _3_.pdf", "application/pdf"],
    ["..\\..\\photo.JPG", "photo.JPG", "image/jpeg"],
    [".png", "png", "application/octet-stream"],
    ["Auszug Ünal.PDF", "Auszug Ünal.PDF", "application/pdf"],
    ["page 1.webp", "page 1.webp", "image/webp"],
  ])("stores %j as %j and serves it as %s, with or without encoding and a version", async (name, stored, type) => {
    const path = await httpUpload(name, Buffer.from("content"));
    expect(path.split("/")[1]).toBe(stored);
    for (const address of [encodeSegments(path), encodeURI(path), `${encodeSegments(path)}?v=1718441000000`]) {
      const served = await http(base(), "GET", `/attachments/${address}`, { headers: ORIGIN });
      expect(served.status).toBe(200);
      expect(served.headers["content-type"]).toBe(type);
      expect(served.headers["access-control-allow-origin"]).toBe("velk://localhost");
      expect(served.text).toBe("content");
    }
  });

  it.each([
    ["a dot-dot segment", (p: string) => `${p.split("/")[0]}/../${p}`, 400],
    ["an encoded dot-dot segment", (p: string) => `${p.split("/")[0]}/%2E%2E/${p}`, 400],
    ["an encoded slash inside a segment", (p: string) => p.replace("/", "%2F"), 400],
    ["an encoded backslash", (p: string) => `${p.split("/")[0]}%5C..%5C..%5Cpackage.json`, 400],
    ["an empty segment", (p: string) => p.replace("/", "//"), 400],
    ["a dot segment", (p: string) => p.replace("/", "/./"), 400],
    ["a NUL", (p: string) => `${p}%00.txt`, 400],
    ["a path that is not stored", (p: string) => `${p.split("/")[0]}/other.txt`, 404],
  ])("refuses %s", async (_what, address, status) => {
    const path = await httpUpload("note.txt", Buffer.from("mine"));
    const reply = await http(base(), "GET", `/attachments/${address(path)}`);
    expect(reply.status).toBe(status);
  });

  it("refuses the next HTTP upload when a test asks it to, and keeps nothing", async () => {
    ctx.server().hooks.failUploads();
    const refused = await http(base(), "POST", "/api/upload", multipart("file", "a.pdf", Buffer.from("x")));
    expect(refused.status).toBe(500);
    expect(readdirSync(ctx.server().storageDir)).toEqual([]);
    expect((await http(base(), "POST", "/api/upload", multipart("file", "a.pdf", Buffer.from("x")))).status).toBe(200);
  });
});

describe("the upload test control over HTTP", () => {
  const ctx = useServer({ testHooks: true });

  it("refuses as many uploads as asked", async () => {
    const control = await http(ctx.server().url, "POST", "/__test/fail-uploads", {
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ times: 2 }),
    });
    expect(control.status).toBe(204);
    const statuses = [];
    for (let i = 0; i < 3; i++) {
      statuses.push((await http(ctx.server().url, "POST", "/api/upload", multipart("file", "a.pdf", Buffer.from("x")))).status);
    }
    expect(statuses).toEqual([500, 500, 200]);
  });
});
