import { rmSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { ADMIN, errorOf, http, multipart, useServer } from "./helpers.ts";

const bytes = (text: string) => [...Buffer.from(text)];

describe("document metadata", () => {
  const ctx = useServer();

  it("answers the stored files among the paths asked and leaves the others out", async () => {
    const client = await ctx.signIn(ADMIN);
    const pdf = await client.call("upload_file", { fileName: "Invoice 7.pdf", fileData: bytes("%PDF-1.4") });
    const form = multipart("file", "scan.JPG", Buffer.from("jpeg"), "image/jpeg");
    const jpg = (await http(ctx.server().url, "POST", "/api/upload", form)).json().filePath;

    const reply = await client.call("get_documents_by_paths", {
      paths: ["missing/none.pdf", jpg, pdf, "../etc/passwd", pdf, ""],
    });
    expect(reply).toEqual([
      { path: jpg, originalName: "scan.JPG", mimeType: "image/jpeg" },
      { path: pdf, originalName: "Invoice 7.pdf", mimeType: "application/pdf" },
    ]);
    expect(await client.call("get_documents_by_paths", { paths: [] })).toEqual([]);
  });

  it.each([
    ["no list", {}],
    ["a text", { paths: "a.pdf" }],
    ["a number in the list", { paths: ["a.pdf", 7] }],
  ])("refuses %s", async (_what, params) => {
    const client = await ctx.signIn(ADMIN);
    expect((await errorOf(client.call("get_documents_by_paths", params))).message).toBe("paths must be a list of texts");
  });

  it("forgets a stored file whose bytes are gone", async () => {
    const client = await ctx.signIn(ADMIN);
    const path = await client.call("upload_file", { fileName: "a.png", fileData: bytes("png") });
    rmSync(join(ctx.server().storageDir, path));
    expect(await client.call("get_documents_by_paths", { paths: [path] })).toEqual([]);
  });
});
