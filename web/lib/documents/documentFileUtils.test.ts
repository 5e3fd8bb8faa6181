import "@/tests/blobBytes";
import { describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { DocumentConfig } from "../types/documentConfig";
import {
  buildDocumentFileName,
  encodeStoredPath,
  extensionOfMimeType,
  getCountedExtension,
  getFileKind,
  getFileName,
  getMissingRequiredDocuments,
  isStoredPath,
  makeSafeStoredName,
  mimeTypeOfContent,
  mimeTypeOfName,
  namedForItsType,
  normalizeDocuments,
  SIGNATURE_BYTES,
  sanitizeFileName,
  typedByContent,
  type DocumentNamingInput,
} from "./documentFileUtils";

// A fixed "now" in local time, so that the date placeholder is known.
const NOW = new Date(2026, 0, 15, 10, 30);

function input(overrides: Partial<DocumentNamingInput>): DocumentNamingInput {
  return { documentType: "INVOICE", recordData: {}, originalName: "scan.pdf", ...overrides };
}

describe("getFileName", () => {
  it.each([
    ["2026/PV-12.pdf", "PV-12.pdf"],
    ["plain.png", "plain.png"],
    ["a/b/c", "c"],
    ["folder/", "folder/"],
    ["", ""],
    ["/", "/"],
  ])("%j gives %j", (path, name) => {
    expect(getFileName(path)).toBe(name);
  });
});

describe("getFileKind", () => {
  it.each([
    // The MIME type first.
    ["report", "application/pdf", "pdf"],
    ["x.pdf", "image/png", "image"],
    ["x.docx", "text/plain", "unknown"],
    ["x.pdf", "application/octet-stream", "pdf"],
    ["x.pdf", "application/pdf; charset=binary", "pdf"],
    // Then the name's extension, any case, without query or fragment.
    ["https://host/attachments/a.PNG?v=17", undefined, "image"],
    ["pdf", undefined, "pdf"],
    ["scan.JPEG", undefined, "image"],
    ["a.jpg#page=2", undefined, "image"],
    ["a.pdf?name=x.png", undefined, "pdf"],
    ["a.png#x.pdf", undefined, "image"],
    ["logo.svg", null, "image"],
    ["x.bmp", null, "image"],
    ["x.gif", "", "image"],
    ["x.webp", undefined, "image"],
    ["x.tiff", undefined, "unknown"],
    ["archive.pdf.zip", undefined, "unknown"],
    ["", undefined, "unknown"],
    [null, undefined, "unknown"],
    [undefined, "image/jpeg", "image"],
  ] as const)("%j with %j is %j", (name, mimeType, kind) => {
    expect(getFileKind(name, mimeType)).toBe(kind);
  });
});

describe("normalizeDocuments", () => {
  it.each([
    [undefined, []],
    [null, []],
    ["a.pdf", []],
    [{ path: "a.pdf", type: "INVOICE" }, []],
    [[], []],
    [["a.pdf"], [{ path: "a.pdf", type: "GENERIC" }]],
    [
      ["a.pdf", { path: "b.png", type: "TT_COPY", mimeType: "image/png" }],
      [
        { path: "a.pdf", type: "GENERIC" },
        { path: "b.png", type: "TT_COPY", mimeType: "image/png" },
      ],
    ],
  ])("%j gives %j", (value, list) => {
    expect(normalizeDocuments(value)).toEqual(list);
  });

  it("keeps other elements as they are and makes a new list", () => {
    const ref = { path: "b.png", type: "TT_COPY" };
    const value = [ref, 7];
    const result = normalizeDocuments(value);
    expect(result).not.toBe(value);
    expect(result[0]).toBe(ref);
    expect(result[1]).toBe(7);
  });
});

describe("isStoredPath", () => {
  it.each([
    ["2026/PV-12.pdf", true],
    ["PV-12.pdf", true],
    ["attachments/a.pdf", true],
    ["", false],
    [null, false],
    [undefined, false],
    ["http://host/a.pdf", false],
    ["HTTPS://host/a.pdf", false],
    ["blob:velk://app/1234", false],
    ["Data:image/png;base64,AAAA", false],
    ["/attachments/a.pdf", false],
    ["httpfile.pdf", true],
  ])("%j is %j", (text, stored) => {
    expect(isStoredPath(text)).toBe(stored);
  });
});

describe("sanitizeFileName", () => {
  it.each([
    ['a\\b/c:d*e?f"g<h>i|j', "a_b_c_d_e_f_g_h_i_j"],
    ["  many   blanks\t\tand\nlines  ", "many blanks and lines"],
    ["A/B: Trading", "A_B_ Trading"],
    ["plain-name_1.pdf", "plain-name_1.pdf"],
    ["   ", ""],
    ["{date:datetime}", "{date_datetime}"],
  ])("%j gives %j", (text, sanitized) => {
    expect(sanitizeFileName(text)).toBe(sanitized);
  });
});

describe("getCountedExtension", () => {
  it.each([
    ["scan.JPG", "JPG"],
    ["scan.final.PDF", "PDF"],
    ["photo.jpeg?x=1", "jpeg"],
    ["photo.png#frag.x", "png"],
    ["notes.markdown1", null],
    ["notes.markdown", "markdown"],
    ["README", null],
    ["scan.", null],
    ["a.tar-gz", null],
    ["a.pdé", null],
    ["dir.v2/file", null],
  ])("%j gives %j", (name, extension) => {
    expect(getCountedExtension(name)).toBe(extension);
  });
});

describe("makeSafeStoredName", () => {
  const long = "x".repeat(300);
  it.each([
    ["plain.pdf", "plain.pdf"],
    ["../../etc/passwd", "_._etc_passwd"],
    ["..\\..\\boot.ini", "_._boot.ini"],
    ["a..b...pdf", "a.b.pdf"],
    [".hidden", "document.hidden"],
    [".pdf", "document.pdf"],
    ["...pdf", "document.pdf"],
    ["..", "document"],
    ["", "document"],
    ["   ", "document"],
    [".bashrc.txt", "bashrc.txt"],
    ["bad\u0000name\u001f\u007f.png", "badname.png"],
    ["line\nbreak.pdf", "linebreak.pdf"],
    ["/", "_"],
    [`${long}.pdf`, `${"x".repeat(176)}.pdf`],
    [long, "x".repeat(180)],
  ])("%j gives %j", (name, safe) => {
    expect(makeSafeStoredName(name)).toBe(safe);
  });

  it("cuts a long name at a whole character and keeps it within 180 bytes", () => {
    // "é" is two bytes in UTF-8, "😀" four; the cut never splits one.
    for (const char of ["é", "😀"]) {
      const safe = makeSafeStoredName(`${char.repeat(200)}.jpeg`);
      expect(new TextEncoder().encode(safe).length).toBeLessThanOrEqual(180);
      expect(safe.endsWith(".jpeg")).toBe(true);
      expect(safe.slice(0, -5)).toBe(char.repeat(safe.slice(0, -5).length / char.length));
      expect(safe).not.toContain("\uFFFD");
    }
  });
});

describe("buildDocumentFileName", () => {
  it.each<[string, Partial<DocumentNamingInput>, string]>([
    // Worked examples.
    [
      "voucher by PV number with page",
      {
        documentType: "PAYMENT_VOUCHER",
        recordData: { pvNo: 1234 },
        originalName: "scan.JPG",
        pageIndex: 1,
        pageTotal: 2,
      },
      "PV-1234-p1.JPG",
    ],
    [
      "other type: reference and description",
      { documentType: "INVOICE", recordData: { pvNo: 77, description: "Office chairs" }, originalName: "bill.pdf" },
      "77-Office chairs INVOICE.pdf",
    ],
    [
      "format with a slash and colon in a value",
      { namingFormat: "{pvNo} {favoredTo}", recordData: { pvNo: 9, favoredTo: "A/B: Trading" }, originalName: "x.png" },
      "9 A_B_ Trading.png",
    ],
    // Format placeholders.
    [
      "format with number fields",
      { namingFormat: "{pvNo}-{amount}", recordData: { pvNo: 15, amount: 2500 }, originalName: "s.pdf" },
      "15-2500.pdf",
    ],
    [
      "a null field keeps its placeholder",
      { namingFormat: "{pvNo}-{chequeNo}", recordData: { pvNo: 15, chequeNo: null }, originalName: "s.pdf" },
      "15-{chequeNo}.pdf",
    ],
    [
      "flags and lists keep their placeholder",
      { namingFormat: "{a}{b}", recordData: { a: true, b: ["x"] }, originalName: "s.pdf" },
      "{a}{b}.pdf",
    ],
    [
      "placeholder in other case is not replaced",
      { namingFormat: "{PVNO}", recordData: { pvNo: 15 }, originalName: "s.pdf" },
      "{PVNO}.pdf",
    ],
    [
      "unknown placeholder stays",
      { namingFormat: "{nothing}-{pvNo}", recordData: { pvNo: 3 }, originalName: "s.pdf" },
      "{nothing}-3.pdf",
    ],
    [
      "every occurrence is replaced",
      { namingFormat: "{pvNo}_{pvNo}", recordData: { pvNo: 3 }, originalName: "s.pdf" },
      "3_3.pdf",
    ],
    ["{id} of a saved record", { namingFormat: "R{id}", recordId: "r-9", originalName: "s.pdf" }, "Rr-9.pdf"],
    ["{id} of a new record is empty", { namingFormat: "R{id}", originalName: "s.pdf" }, "R.pdf"],
    [
      "{date} from the record date",
      { namingFormat: "{date} {pvNo}", recordData: { date: "2025-03-07", pvNo: 1 }, originalName: "s.pdf" },
      "2025-03-07 1.pdf",
    ],
    [
      "{date} from a wire calendar date",
      { namingFormat: "{date}", recordData: { date: "2025-03-07T00:00:00.000Z" }, originalName: "s.pdf" },
      "2025-03-07.pdf",
    ],
    [
      "{date} from pvDate when date is empty",
      { namingFormat: "{date}", recordData: { date: "", pvDate: "2024-12-31" }, originalName: "s.pdf" },
      "2024-12-31.pdf",
    ],
    [
      "{date} from depDate when the others are null",
      { namingFormat: "{date}", recordData: { date: null, depDate: "2025-01-02" }, originalName: "s.pdf" },
      "2025-01-02.pdf",
    ],
    ["{date} is today without a record date", { namingFormat: "{date}", originalName: "s.pdf" }, "2026-01-15.pdf"],
    [
      "texts are not trimmed in a format",
      { namingFormat: "[{ref}]", recordData: { ref: " R1 " }, originalName: "s.pdf" },
      "[ R1 ].pdf",
    ],
    [
      "{date:datetime} stays, its colon made safe",
      { namingFormat: "{date:datetime}", recordData: { date: "2025-03-07" }, originalName: "s.pdf" },
      "{date_datetime}.pdf",
    ],
    [
      "an empty format result becomes document plus the extension",
      { namingFormat: "{x}", recordData: { x: "   " }, originalName: "s.pdf" },
      "document.pdf",
    ],
    [
      "an empty format result with pages",
      { namingFormat: "{x}", recordData: { x: "" }, originalName: "s.pdf", pageIndex: 2, pageTotal: 3 },
      "document-p2.pdf",
    ],
    [
      "empty format means no format",
      { namingFormat: "", documentType: "CHEQUE_COPY", recordData: { chequeNo: "55" }, originalName: "s.png" },
      "CHQ-55.png",
    ],
    // Default names.
    ["voucher by cheque", { documentType: "PAYMENT_VOUCHER", recordData: { chequeNo: " 0042 " } }, "PV-CHQ-0042.pdf"],
    ["voucher by record id", { documentType: "PAYMENT_VOUCHER", recordId: "abc" }, "PV-abc.pdf"],
    ["voucher alone", { documentType: "PAYMENT_VOUCHER", recordData: { pvNo: "  " } }, "PV.pdf"],
    ["cheque by cheque number", { documentType: "CHEQUE_COPY", recordData: { chequeNo: 55, pvNo: 1 } }, "CHQ-55.pdf"],
    ["cheque by PV number", { documentType: "CHEQUE_COPY", recordData: { pvNo: "PV/7" } }, "CHQ-PV-PV_7.pdf"],
    ["cheque by record id", { documentType: "CHEQUE_COPY", recordId: "id1" }, "CHQ-id1.pdf"],
    ["cheque alone", { documentType: "CHEQUE_COPY", recordData: { chequeNo: null } }, "CHQ.pdf"],
    [
      "ref comes before the PV number",
      { documentType: "TT_COPY", recordData: { ref: "R-1", pvNo: 2, description: "Rent" } },
      "R-1-Rent TT COPY.pdf",
    ],
    ["refNo", { documentType: "DEPOSIT SLIP", recordData: { refNo: "RF9" } }, "RF9 DEPOSIT SLIP.pdf"],
    ["depNo", { documentType: "DEPOSIT_SLIP", recordData: { depNo: 4, description: "" } }, "4 DEPOSIT SLIP.pdf"],
    ["record id as reference", { documentType: "INVOICE", recordId: "r7", recordData: {} }, "r7 INVOICE.pdf"],
    ["description alone", { documentType: "INVOICE", recordData: { description: " Chairs " } }, "Chairs INVOICE.pdf"],
    ["the type alone", { documentType: "TT_COPY", recordData: { description: null } }, "TT_COPY.pdf"],
    [
      "unsafe characters in a default name",
      { documentType: "INVOICE", recordData: { ref: "a/b", description: "x:y" } },
      "a_b-x_y INVOICE.pdf",
    ],
    // Extension rule.
    [
      "no second extension",
      { documentType: "CHEQUE_COPY", recordData: { chequeNo: "1.pdf" }, originalName: "scan.final.PDF" },
      "CHQ-1.pdf",
    ],
    ["query cut", { documentType: "CHEQUE_COPY", recordData: { chequeNo: 1 }, originalName: "photo.jpeg?x=1" }, "CHQ-1.jpeg"],
    [
      "too long extension",
      { documentType: "CHEQUE_COPY", recordData: { chequeNo: 1 }, originalName: "notes.markdown1" },
      "CHQ-1",
    ],
    ["no dot", { documentType: "CHEQUE_COPY", recordData: { chequeNo: 1 }, originalName: "README" }, "CHQ-1"],
    ["empty extension", { documentType: "CHEQUE_COPY", recordData: { chequeNo: 1 }, originalName: "scan." }, "CHQ-1"],
    // Page rule.
    [
      "page suffix at the end without a dot",
      { documentType: "CHEQUE_COPY", recordData: { chequeNo: 55 }, originalName: "scan", pageIndex: 2, pageTotal: 2 },
      "CHQ-55-p2",
    ],
    [
      "single page gets no suffix",
      { documentType: "CHEQUE_COPY", recordData: { chequeNo: 55 }, originalName: "a.png", pageIndex: 1, pageTotal: 1 },
      "CHQ-55.png",
    ],
    [
      "page index without total gets no suffix",
      { documentType: "CHEQUE_COPY", recordData: { chequeNo: 55 }, originalName: "a.png", pageIndex: 3 },
      "CHQ-55.png",
    ],
    [
      "page index counts stored pages",
      { documentType: "INVOICE", recordData: { pvNo: 8 }, originalName: "b.png", pageIndex: 3, pageTotal: 3 },
      "8 INVOICE-p3.png",
    ],
    [
      "suffix before the last dot",
      { namingFormat: "v1.2-{pvNo}", recordData: { pvNo: 1 }, originalName: "b", pageIndex: 2, pageTotal: 4 },
      "v1-p2.2-1",
    ],
    // Unsafe names from outside.
    ["fallback: nothing of a default name", { documentType: "???", originalName: "bill.pdf" }, "___.pdf"],
    ["fallback keeps the picked name", { documentType: "  ", originalName: "My bill.PDF" }, "My bill.PDF"],
    ["fallback: traversal made safe", { documentType: "", originalName: "../../secret.pdf" }, "_._secret.pdf"],
    ["fallback: leading dot", { documentType: "", originalName: ".profile" }, "document.profile"],
    ["fallback: control characters", { documentType: "", originalName: "a\u0007b\u001b.png" }, "ab.png"],
    ["fallback: empty name", { documentType: "", originalName: "" }, "document"],
    ["format: dot runs and leading dots", { namingFormat: "..{x}", recordData: { x: "..y" }, originalName: "a.pdf" }, "y.pdf"],
    [
      "format: control characters in a value",
      { namingFormat: "{x}", recordData: { x: "a\u0000b" }, originalName: "a.pdf" },
      "ab.pdf",
    ],
  ])("%s", (_case, overrides, name) => {
    expect(buildDocumentFileName(input(overrides), NOW)).toBe(name);
  });

  it.each([
    ["a long format result", { namingFormat: "{x}", recordData: { x: "y".repeat(400) } }],
    ["a long name with pages", { namingFormat: "{x}", recordData: { x: "y".repeat(400) }, pageIndex: 12, pageTotal: 12 }],
    ["a long fallback", { documentType: "", originalName: `${"z".repeat(400)}.pdf` }],
    ["a long default name", { documentType: "INVOICE", recordData: { description: "é".repeat(300) } }],
  ] as [string, Partial<DocumentNamingInput>][])("keeps %s within 180 bytes and its extension", (_case, overrides) => {
    const name = buildDocumentFileName(input(overrides), NOW);
    expect(new TextEncoder().encode(name).length).toBeLessThanOrEqual(180);
    expect(name).toMatch(/(\.pdf|-p12\.pdf)$/);
    if (overrides.pageTotal) expect(name.endsWith("-p12.pdf")).toBe(true);
  });

  it.each([["not a date"], ["2025-13-45"]])("fails on a record date %j when a format is given", (date) => {
    expect(() => buildDocumentFileName(input({ namingFormat: "{pvNo}", recordData: { date } }), NOW)).toThrow();
  });

  it("ignores an unreadable record date without a format", () => {
    expect(buildDocumentFileName(input({ recordData: { date: "nope", pvNo: 1 } }), NOW)).toBe("1 INVOICE.pdf");
  });
});

describe("getMissingRequiredDocuments", () => {
  const config = (documentType: string, over: Partial<DocumentConfig> = {}): DocumentConfig => ({
    mainType: "BANK_PAYMENT",
    documentType,
    isRequired: true,
    ...over,
  });
  const configs = [
    config("PAYMENT_VOUCHER"),
    config("CHEQUE_COPY", { requiredFor: "cheque, tt" }),
    config("INVOICE", { isRequired: false }),
    config("TT_COPY", { requiredFor: " TT " }),
    config("GENERIC", { requiredFor: "" }),
    config("RECEIPT", { isRequired: null, requiredFor: null }),
  ];
  const types = (list: DocumentConfig[]) => list.map((c) => c.documentType);

  it.each<[string, unknown, string | null | undefined, string[]]>([
    ["nothing attached, TT", [], "TT", ["PAYMENT_VOUCHER", "CHEQUE_COPY", "TT_COPY", "GENERIC"]],
    ["nothing attached, lower-case tt", [], " tt ", ["PAYMENT_VOUCHER", "CHEQUE_COPY", "TT_COPY", "GENERIC"]],
    ["cash needs no cheque or TT copy", [], "CASH", ["PAYMENT_VOUCHER", "GENERIC"]],
    ["no payment type skips limited ones", [], undefined, ["PAYMENT_VOUCHER", "GENERIC"]],
    ["empty payment type skips limited ones", [], "", ["PAYMENT_VOUCHER", "GENERIC"]],
    ["a plain path counts as GENERIC", ["old.pdf"], null, ["PAYMENT_VOUCHER"]],
    [
      "present types are fulfilled",
      [
        { path: "a", type: "PAYMENT_VOUCHER" },
        { path: "b", type: "CHEQUE_COPY" },
      ],
      "CHEQUE",
      ["GENERIC"],
    ],
    ["documents not a list", null, "CASH", ["PAYMENT_VOUCHER", "GENERIC"]],
  ])("%s", (_case, documents, paymentType, missing) => {
    expect(types(getMissingRequiredDocuments(configs, documents, paymentType))).toEqual(missing);
  });

  it("answers the configurations themselves", () => {
    expect(getMissingRequiredDocuments(configs, [], "CASH")[0]).toBe(configs[0]);
  });
});

describe("encodeStoredPath", () => {
  // The native side runs the same table for its addresses of stored files.
  const fixture = JSON.parse(readFileSync(resolve(process.cwd(), "../tests/fixtures/stored_path_encoding.json"), "utf8")) as {
    cases: [string, string][];
  };

  it.each(fixture.cases)("%j is encoded as %j", (path, encoded) => {
    expect(encodeStoredPath(path)).toBe(encoded);
  });

  it("decodes back to the stored path", () => {
    for (const [path] of fixture.cases) {
      expect(encodeStoredPath(path).split("/").map(decodeURIComponent).join("/")).toBe(path);
    }
  });
});

describe("MIME types by extension", () => {
  it.each<[string, string | undefined]>([
    ["scan.JPG", "image/jpeg"],
    ["a.b.webp", "image/webp"],
    ["voucher.pdf", "application/pdf"],
    ["notes.docx", undefined],
    ["no extension", undefined],
  ])("%s is %s", (name, type) => expect(mimeTypeOfName(name)).toBe(type));

  it.each<[string, string | undefined]>([
    ["image/jpeg", "jpg"],
    ["image/png", "png"],
    ["application/pdf", "pdf"],
    ["image/tiff", undefined],
  ])("%s is named .%s", (type, extension) => expect(extensionOfMimeType(type)).toBe(extension));
});

/** Bytes from numbers and texts of one byte per character, in order. */
const bytesOf = (...parts: (string | number[])[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...part].map((char) => char.charCodeAt(0)) : part)));

const PNG_HEAD = bytesOf([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], [0, 0, 0, 13], "IHDR");
const JPEG_HEAD = bytesOf([0xff, 0xd8, 0xff, 0xe0, 0, 16], "JFIF", [0]);
const PDF_HEAD = bytesOf("%PDF-1.7\n%\u00e2\u00e3");
/** "BM", the file size, four reserved zero bytes, the pixels' offset, the information header's size. */
const bmpHead = (infoSize: number) => bytesOf("BM", [70, 0, 0, 0], [0, 0, 0, 0], [54, 0, 0, 0], [infoSize, 0, 0, 0]);

describe("file types by content", () => {
  it.each<[string, string | undefined, Uint8Array]>([
    ["PNG", "image/png", PNG_HEAD],
    ["JPEG (JFIF)", "image/jpeg", JPEG_HEAD],
    ["JPEG (Exif)", "image/jpeg", bytesOf([0xff, 0xd8, 0xff, 0xe1, 0x12, 0x34], "Exif")],
    ["GIF 87a", "image/gif", bytesOf("GIF87a", [2, 0, 2, 0])],
    ["GIF 89a", "image/gif", bytesOf("GIF89a", [2, 0, 2, 0])],
    ["WebP", "image/webp", bytesOf("RIFF", [36, 0, 0, 0], "WEBPVP8 ")],
    ["BMP with a 40-byte information header", "image/bmp", bmpHead(40)],
    ["BMP with a 124-byte information header", "image/bmp", bmpHead(124)],
    ["PDF", "application/pdf", PDF_HEAD],
    ["a WAVE sound (RIFF but not WebP)", undefined, bytesOf("RIFF", [36, 0, 0, 0], "WAVEfmt ")],
    ["a text starting with BM", undefined, bytesOf("BMW service invoice 2025")],
    ["a BMP header cut short", undefined, bmpHead(40).slice(0, 16)],
    ["a BMP header with an unknown information size", undefined, bmpHead(41)],
    ["a PNG signature cut short", undefined, PNG_HEAD.slice(0, 7)],
    ["GIF without its version", undefined, bytesOf("GIF8")],
    ["PDF without its dash", undefined, bytesOf("%PDF1.7")],
    ["a ZIP (an office document)", undefined, bytesOf("PK", [3, 4, 20, 0, 6, 0])],
    ["HEIC", undefined, bytesOf([0, 0, 0, 24], "ftypheic")],
    ["plain text", undefined, bytesOf("hello, world")],
    ["nothing", undefined, new Uint8Array()],
  ])("%s is %s", (_, type, head) => expect(mimeTypeOfContent(head)).toBe(type));

  it.each<[string, string, string, Uint8Array<ArrayBuffer>, string]>([
    ["scan", "", "PNG", PNG_HEAD, "image/png"],
    ["scan", "application/octet-stream", "JPEG", JPEG_HEAD, "image/jpeg"],
    ["....", "", "PDF", PDF_HEAD, "application/pdf"],
    ["scan", "image/x-ms-bmp", "BMP", bmpHead(40), "image/bmp"],
    // Bytes that match nothing, a name with an extension and a known type keep the file as it is.
    ["scan", "", "text", bytesOf("hello, world"), ""],
    ["scan", "image/heic", "HEIC", bytesOf([0, 0, 0, 24], "ftypheic"), "image/heic"],
    ["scan.dat", "", "PNG", PNG_HEAD, ""],
    ["scan", "image/jpeg", "PNG", PNG_HEAD, "image/jpeg"],
  ])("a file named %j of type %j starting as %s is of type %j", async (name, type, _, head, typed) => {
    const file = new File([head, "rest of the file"], name, { type, lastModified: 7 });
    const result = await typedByContent(file);
    expect([result.name, result.type, result.size, result.lastModified]).toEqual([name, typed, file.size, 7]);
    if (typed === type) expect(result).toBe(file);
  });

  it("reads only the first bytes of a file", async () => {
    const file = new File([PNG_HEAD, new Uint8Array(1 << 20)], "scan");
    const slice = vi.spyOn(file, "slice");
    const whole = vi.spyOn(file, "arrayBuffer");
    expect((await typedByContent(file)).type).toBe("image/png");
    expect(slice.mock.calls).toEqual([[0, SIGNATURE_BYTES]]);
    expect(whole).not.toHaveBeenCalled();
  });

  it("keeps a file that cannot be read as it is", async () => {
    const file = new File([PNG_HEAD], "scan");
    vi.spyOn(file, "slice").mockReturnValue({ arrayBuffer: () => Promise.reject(new Error("gone")) } as unknown as Blob);
    expect(await typedByContent(file)).toBe(file);
  });

  it.each<[string, string, string]>([
    ["scan", "image/png", "scan.png"],
    ["scan", "image/bmp", "scan.bmp"],
    ["scan", "application/pdf", "scan.pdf"],
    ["scan", "image/heic", "scan"],
    ["scan", "", "scan"],
  ])("a file named %j of type %j is named %j", (name, type, named) =>
    expect(namedForItsType(new File(["x"], name, { type })).name).toBe(named),
  );
});
