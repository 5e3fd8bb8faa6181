import { describe, expect, it } from "vitest";
import { MAX_NAME_BYTES, sanitizeFileName } from "../src/files.ts";

const x = (n: number) => "x".repeat(n);

describe("stored file names", () => {
  it.each([
    ["invoice.pdf", "invoice.pdf"],
    ["../../etc/passwd", "passwd"],
    ["..\\..\\windows\\win.ini", "win.ini"],
    ["C:\\Users\\me\\scan 1.jpg", "scan 1.jpg"],
    ["..hidden", "hidden"],
    [".pdf", "pdf"],
    ["...", "document"],
    [" .. ", "document"],
    ["", "document"],
    ["\u0001\u0002.pdf", "document.pdf"],
    ["?.pdf", "_.pdf"],
    ["a\u0000b\nc.png", "abc.png"],
    ["tab\there\u007f\u0085.pdf", "tabhere.pdf"],
    ["a..b.pdf", "a.b.pdf"],
    ["name..pdf", "name.pdf"],
    ["a. .pdf", "a.pdf"],
    ["in?voice#1%.pdf", "in_voice_1_.pdf"],
    ["a\u202Egpj.exe", "a_gpj.exe"],
    ["DEPOSIT SLIP-p1.jpg", "DEPOSIT SLIP-p1.jpg"],
    ["résumé.pdf", "résumé.pdf"],
    ["report.tar.gz", "report.tar.gz"],
    [`${x(200)}.pdf`, `${x(176)}.pdf`],
    [x(300), x(180)],
    [`${"é".repeat(100)}.jpeg`, `${"é".repeat(87)}.jpeg`],
    [`${x(175)}...${x(10)}.pdf`, `${x(175)}.pdf`],
    [`a.${x(40)}`, `a.${x(40)}`],
  ])("stores %j as %j", (name, expected) => {
    expect(sanitizeFileName(name)).toBe(expected);
  });

  it.each([
    "../x",
    "..",
    ".\u0000.",
    "a/../../b",
    "a\\..\\..\\b.pdf",
    `${"ü".repeat(300)}.pdf`,
    `${x(178)}..pdf`,
    `. ${x(179)}.p\u0000df`,
    "\u0000".repeat(10),
    "🙂".repeat(60),
  ])("never stores %j as a name that leaves its folder or is too long", (name) => {
    const stored = sanitizeFileName(name);
    expect(stored).not.toMatch(/[\\/\p{Cc}]|\.\.|^\./u);
    expect(stored).not.toBe("");
    expect(Buffer.byteLength(stored)).toBeLessThanOrEqual(MAX_NAME_BYTES);
  });
});
