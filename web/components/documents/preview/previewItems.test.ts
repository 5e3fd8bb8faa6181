import { describe, expect, it } from "vitest";
import {
  canEditItem,
  itemKind,
  itemRecordId,
  itemTitle,
  kindLabel,
  shownAddress,
  storedPathOf,
  unresolvedPaths,
  wrapIndex,
  type PreviewItem,
} from "./previewItems";

const addresses = new Map([
  ["2026/a.png", "http://srv/attachments/2026/a.png"],
  ["old.png", "http://srv/attachments/new.png"],
]);

describe("shown address", () => {
  it.each<[string, PreviewItem, string | undefined]>([
    ["a resolved stored path", { path: "2026/a.png", type: "INVOICE" }, "http://srv/attachments/2026/a.png"],
    ["a stored path not resolved yet", "2026/b.png", undefined],
    ["an address as it is", "https://x/y/z.pdf?v=1", "https://x/y/z.pdf?v=1"],
    ["an attachments path as it is", "/attachments/c.png", "/attachments/c.png"],
    ["an address whose file was replaced here", "http://srv/attachments/old.png?v=2", "http://srv/attachments/new.png"],
    ["a local object address", "blob:velk://app/1234", "blob:velk://app/1234"],
  ])("%s", (_, item, expected) => expect(shownAddress(item, addresses)).toBe(expected));
});

describe("kind and title", () => {
  it.each<[PreviewItem, string | undefined, string, string]>([
    [{ path: "x/scan.PNG", type: "T" }, undefined, "image", "scan.PNG"],
    [{ path: "blob:abc", type: "T", mimeType: "application/pdf" }, "blob:abc", "pdf", "blob:abc"],
    ["2026/report", "http://srv/attachments/2026/report.pdf?v=3", "pdf", "report"],
    ["notes.docx", undefined, "unknown", "notes.docx"],
    [
      { path: "blob:velk://app/7f3a", type: "T", mimeType: "image/png", name: "cheque front.png" },
      undefined,
      "image",
      "cheque front.png",
    ],
    [{ path: "x/scan.png", type: "T", name: "" }, undefined, "image", "scan.png"],
  ])("%j at %j is %s titled %s", (item, address, kind, title) => {
    expect(itemKind(item, address)).toBe(kind);
    expect(itemTitle(item)).toBe(title);
  });

  it.each<[PreviewItem, string, string]>([
    [{ path: "2026/CHQ-300190.gif", type: "T" }, "9f2c/CHQ-300190.png", "CHQ-300190.png"],
    ["http://srv/attachments/2026/bill.bmp", "9f2c/INV-26029 BILL COPY.png", "INV-26029 BILL COPY.png"],
    [{ path: "blob:velk://app/7f3a", type: "T", name: "scan.gif" }, "9f2c/scan.png", "scan.png"],
  ])("%j replaced by the stored file %s is titled %s", (item, storedAs, title) => {
    expect(itemTitle(item, storedAs)).toBe(title);
  });
});

describe("editing is offered", () => {
  const picture = { path: "a.png", type: "INVOICE" };
  it.each<[string, PreviewItem, Parameters<typeof canEditItem>[2], boolean]>([
    ["for a picture of a known record", picture, { entityType: "BANK_PAYMENT", entityId: "p1" }, true],
    ["for a picture naming its own record", { ...picture, entityId: "p9" }, { entityType: "BANK_PAYMENT" }, true],
    ["not without a record", picture, { entityType: "BANK_PAYMENT" }, false],
    ["not without an entity type", { ...picture, entityId: "p9" }, { entityId: "p1" }, false],
    ["not when switched off", picture, { entityType: "BANK_PAYMENT", entityId: "p1", disableEdit: true }, false],
    ["not for a PDF", { path: "a.pdf", type: "INVOICE" }, { entityType: "BANK_PAYMENT", entityId: "p1" }, false],
  ])("%s", (_, item, context, expected) => expect(canEditItem(item, itemKind(item, undefined), context)).toBe(expected));

  it("takes the item's record before the dialog's", () => {
    expect(itemRecordId({ path: "a", type: "T", entityId: "own" }, "dialog")).toBe("own");
    expect(itemRecordId("a", "dialog")).toBe("dialog");
    expect(itemRecordId("a", "")).toBeUndefined();
  });
});

describe("stored path of an item's path", () => {
  it.each<[string, string | undefined]>([
    ["2026/PV-1.png", "2026/PV-1.png"],
    ["2026/PV-1.png?v=2#x", "2026/PV-1.png"],
    ["http://srv:2577/attachments/2026/PV%201.png?v=2", "2026/PV 1.png"],
    ["/attachments/a.png", "a.png"],
    ["https://elsewhere/a.png", undefined],
    ["blob:velk://app/123", undefined],
    ["data:image/png;base64,AAAA", undefined],
    ["", undefined],
  ])("%j gives %j", (path, expected) => expect(storedPathOf(path)).toBe(expected));
});

describe("wrapping index", () => {
  it.each([
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [1, 1, 3, 2],
    [0, 1, 1, 0],
    [0, 1, 0, 0],
  ])("%i stepped %i of %i is %i", (index, step, count, expected) => expect(wrapIndex(index, step, count)).toBe(expected));
});

it("asks once for each stored path without an address", () => {
  expect(unresolvedPaths(["2026/a.png", "b.pdf", "b.pdf", "http://x/c.png", { path: "d.png", type: "T" }], addresses)).toEqual([
    "b.pdf",
    "d.png",
  ]);
});

it.each([
  ["pdf", "PDF"],
  ["image", "IMG"],
  ["unknown", "DOC"],
] as const)("a %s without a picture is labelled %s", (kind, label) => expect(kindLabel(kind)).toBe(label));
