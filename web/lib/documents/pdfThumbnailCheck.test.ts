import { describe, expect, it } from "vitest";
import { loopbackAttachment } from "./pdfThumbnailCheck";
import { makeSquarePdf } from "./squarePdf";

describe("loopbackAttachment", () => {
  it.each([
    ["http://127.0.0.1:2577/attachments/a/b.pdf", "http://127.0.0.1:2577/attachments/a/b.pdf"],
    ["http://127.0.0.1:2577/attachments/a%20b.pdf", "http://127.0.0.1:2577/attachments/a%20b.pdf"],
    [null, null],
    ["", null],
    ["not an address", null],
    ["http://127.0.0.1/attachments/a.pdf", null],
    ["https://127.0.0.1:2577/attachments/a.pdf", null],
    ["http://localhost:2577/attachments/a.pdf", null],
    ["http://10.0.0.5:2577/attachments/a.pdf", null],
    ["http://u:p@127.0.0.1:2577/attachments/a.pdf", null],
    ["http://127.0.0.1:2577/api/upload", null],
    ["http://127.0.0.1:2577/attachments/../secret", null],
    ["file:///etc/passwd", null],
  ])("%j gives %j", (text, address) => {
    expect(loopbackAttachment(text)).toBe(address);
  });
});

describe("makeSquarePdf", () => {
  it("writes a cross-reference table whose offsets point at each object", () => {
    const text = new TextDecoder().decode(makeSquarePdf());
    const xrefAt = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)![1]);
    expect(text.slice(xrefAt, xrefAt + 4)).toBe("xref");
    const offsets = [...text.slice(xrefAt).matchAll(/^(\d{10}) 00000 n $/gm)].map((m) => Number(m[1]));
    expect(offsets).toHaveLength(4);
    offsets.forEach((offset, i) => expect(text.slice(offset).startsWith(`${i + 1} 0 obj\n`)).toBe(true));
    expect(text).toContain("/MediaBox [0 0 100 100]");
  });
});
