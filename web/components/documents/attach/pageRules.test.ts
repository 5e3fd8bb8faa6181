import { describe, expect, it } from "vitest";
import { buildDocumentFileName } from "@/lib/documents/documentFileUtils";
import {
  appendPages,
  holdsLocalFiles,
  holdsUnattachedPages,
  isPdfFile,
  mergeStoredPages,
  movePage,
  removePage,
  replacePage,
  storedDocumentsByType,
} from "./pageLists";
import type { AttachmentPage, PageLists } from "./types";
import { finishSteps, planUploads, settleAttached, settleUploads, type UploadOutcome } from "./uploadPlan";

const file = (name: string, type = "image/png") => new File(["x"], name, { type });

const stored = (type: string, path: string, extra: Partial<AttachmentPage> = {}): AttachmentPage => ({
  key: `existing:${path}`,
  type,
  status: "UPLOADED",
  path,
  existing: true,
  ...extra,
});
const local = (type: string, key: string, name: string, extra: Partial<AttachmentPage> = {}): AttachmentPage => ({
  key,
  type,
  status: "PENDING",
  file: file(name),
  blobUrl: `blob:${key}`,
  ...extra,
});

const lists = (...entries: [string, AttachmentPage[]][]): PageLists => new Map(entries);
const keysOf = (pages: PageLists) => Object.fromEntries([...pages].map(([type, list]) => [type, list.map((p) => p.key)]));

describe("page lists", () => {
  const start = lists(
    ["CHEQUE_COPY", [stored("CHEQUE_COPY", "c1.png"), local("CHEQUE_COPY", "n1", "a.png")]],
    ["INVOICE", [local("INVOICE", "n2", "b.pdf")]],
  );

  it.each([
    [
      "append to a held type",
      () => appendPages(start, "INVOICE", [local("INVOICE", "n3", "c.png")]),
      { CHEQUE_COPY: ["existing:c1.png", "n1"], INVOICE: ["n2", "n3"] },
    ],
    [
      "append to a new type at the end",
      () => appendPages(start, "OTHERS", [local("OTHERS", "n4", "d.png")]),
      { CHEQUE_COPY: ["existing:c1.png", "n1"], INVOICE: ["n2"], OTHERS: ["n4"] },
    ],
    ["remove one of two", () => removePage(start, "CHEQUE_COPY", "n1"), { CHEQUE_COPY: ["existing:c1.png"], INVOICE: ["n2"] }],
    ["remove the last of a type", () => removePage(start, "INVOICE", "n2"), { CHEQUE_COPY: ["existing:c1.png", "n1"] }],
    [
      "remove an unknown key",
      () => removePage(start, "INVOICE", "zz"),
      { CHEQUE_COPY: ["existing:c1.png", "n1"], INVOICE: ["n2"] },
    ],
    [
      "move forward",
      () => movePage(start, "CHEQUE_COPY", "existing:c1.png", "n1"),
      { CHEQUE_COPY: ["n1", "existing:c1.png"], INVOICE: ["n2"] },
    ],
    [
      "move to an unknown key",
      () => movePage(start, "CHEQUE_COPY", "n1", "zz"),
      { CHEQUE_COPY: ["existing:c1.png", "n1"], INVOICE: ["n2"] },
    ],
  ])("%s", (_, result, keys) => {
    expect(keysOf(result())).toEqual(keys);
  });

  it("moves a page among several to the place of another", () => {
    const many = lists(["OTHERS", ["a", "b", "c", "d"].map((k) => local("OTHERS", k, `${k}.png`))]);
    expect(keysOf(movePage(many, "OTHERS", "a", "c"))).toEqual({ OTHERS: ["b", "c", "a", "d"] });
    expect(keysOf(movePage(many, "OTHERS", "d", "b"))).toEqual({ OTHERS: ["a", "d", "b", "c"] });
  });

  const replacement = { file: file("new.jpg", "image/jpeg"), blobUrl: "blob:new", mimeType: "image/jpeg" };
  it.each([
    ["a stored page replaces its path", () => stored("OTHERS", "old.pdf"), "old.pdf"],
    [
      "a stored page that replaced another keeps the first",
      () => stored("OTHERS", "mid.pdf", { replacesPath: "first.pdf" }),
      "first.pdf",
    ],
    ["a local page keeps what it replaced", () => local("OTHERS", "k", "a.png", { replacesPath: "orig.pdf" }), "orig.pdf"],
    ["a local page replaces nothing", () => local("OTHERS", "k", "a.png"), undefined],
  ])("%s", (_, makePage, replacesPath) => {
    const page = makePage();
    const result = replacePage(lists(["OTHERS", [local("OTHERS", "first", "z.png"), page]]), "OTHERS", page.key, replacement);
    const replaced = result.get("OTHERS")![1];
    expect(replaced).toEqual({
      key: page.key,
      type: "OTHERS",
      status: "PENDING",
      file: replacement.file,
      blobUrl: "blob:new",
      mimeType: "image/jpeg",
      ...(replacesPath ? { replacesPath } : {}),
    });
    expect(result.get("OTHERS")![0].key).toBe("first");
  });

  it.each([
    ["only stored pages", false, () => lists(["A", [stored("A", "a")]])],
    ["a local file", true, () => lists(["A", [stored("A", "a")]], ["B", [local("B", "k", "b.png")]])],
    ["nothing", false, () => lists()],
    ["an upload not yet attached", true, () => lists(["A", [stored("A", "a", { existing: false, unattached: true })]])],
  ])("%s: holds local files %s", (_, holds, pages) => {
    expect(holdsLocalFiles(pages())).toBe(holds);
  });

  // What closing the dialog would lose: the label counts only local files, the close question also staged documents.
  it.each([
    ["only stored pages", false, false, () => lists(["A", [stored("A", "a")]])],
    ["nothing", false, false, () => lists()],
    ["a local file", true, true, () => lists(["A", [local("A", "k", "a.png")]])],
    ["an upload not yet attached", true, true, () => lists(["A", [stored("A", "a", { existing: false, unattached: true })]])],
    [
      "a document staged from the browser",
      false,
      true,
      () => lists(["A", [stored("A", "a"), stored("A", "b", { existing: undefined })]]),
    ],
  ])("%s: local files %s, unattached pages %s", (_, local, unattached, pages) => {
    expect([holdsLocalFiles(pages()), holdsUnattachedPages(pages())]).toEqual([local, unattached]);
  });
});

describe("files the image editor refuses", () => {
  it.each([
    ["scan.pdf", "application/pdf", true],
    ["scan.pdf", "image/png", true],
    ["SCAN.PDF", "", true],
    ["scan.png", "application/pdf", true],
    ["scan.png", "image/png", false],
    ["scan.pdf.png", "image/png", false],
    ["pdf", "image/jpeg", false],
  ])("%s typed %j: refused %s", (name, type, refused) => {
    expect(isPdfFile({ name, type })).toBe(refused);
  });
});

describe("pages already on the record", () => {
  const tiles = ["CHEQUE_COPY", "INVOICE"];
  it.each([
    [
      "typed documents by type, each path once",
      [
        { path: "a", type: "INVOICE" },
        { path: "b", type: "CHEQUE_COPY" },
        { path: "a", type: "INVOICE" },
        { path: "c", type: "INVOICE" },
      ],
      [],
      { INVOICE: ["a", "c"], CHEQUE_COPY: ["b"] },
    ],
    [
      "plain texts and other types are not shown",
      ["legacy.pdf", { path: "g", type: "GENERIC" }, { path: "i", type: "INVOICE" }],
      [],
      { INVOICE: ["i"] },
    ],
    [
      "entries without path or type are not shown",
      [{ path: "", type: "INVOICE" }, { type: "INVOICE" }, { path: "x" }, null, 5],
      [],
      {},
    ],
    [
      "detached paths are not shown",
      [
        { path: "a", type: "INVOICE" },
        { path: "b", type: "INVOICE" },
      ],
      ["a"],
      { INVOICE: ["b"] },
    ],
    ["anything but a list shows nothing", "a.pdf", [], {}],
  ])("%s", (_, documents, detached, grouped) => {
    expect(Object.fromEntries(storedDocumentsByType(documents, tiles, new Set(detached)))).toEqual(grouped);
  });

  it("appends stored pages after those held, skipping held and replaced paths", () => {
    const held = lists([
      "INVOICE",
      [local("INVOICE", "n1", "x.png"), stored("INVOICE", "a"), local("INVOICE", "n2", "y.png", { replacesPath: "b" })],
    ]);
    const merged = mergeStoredPages(
      held,
      new Map([
        ["INVOICE", ["a", "b", "c"]],
        ["CHEQUE_COPY", ["d"]],
      ]),
      (path) => (path === "c" ? "http://s/attachments/c?v=1" : undefined),
    );
    expect(keysOf(merged)).toEqual({ INVOICE: ["n1", "existing:a", "n2", "existing:c"], CHEQUE_COPY: ["existing:d"] });
    expect(merged.get("INVOICE")![3]).toEqual({
      key: "existing:c",
      type: "INVOICE",
      status: "UPLOADED",
      path: "c",
      resolvedUrl: "http://s/attachments/c?v=1",
      existing: true,
    });
    expect(merged.get("CHEQUE_COPY")![0].resolvedUrl).toBeUndefined();
  });
});

describe("upload plan", () => {
  const context = {
    mainType: "BANK_PAYMENT",
    recordId: "p1",
    recordData: { pvNo: "12", chequeNo: "55", description: "Rent" },
    configs: [
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV-{pvNo}", isRequired: false, requiredFor: null },
      {
        mainType: "BANK_RECEIPT",
        documentType: "CHEQUE_COPY",
        namingFormat: "WRONG-{pvNo}",
        isRequired: false,
        requiredFor: null,
      },
    ],
  };
  const name = (naming: Parameters<typeof buildDocumentFileName>[0]) => buildDocumentFileName(naming);

  it.each([
    [
      "one stored and two new pages are pages 2 and 3 of 3",
      () =>
        lists([
          "CHEQUE_COPY",
          [stored("CHEQUE_COPY", "c.png"), local("CHEQUE_COPY", "n1", "a.JPG"), local("CHEQUE_COPY", "n2", "b.pdf")],
        ]),
      [
        ["n1", "CHEQUE_COPY", 2, 3, "CHQ-55-p2.JPG"],
        ["n2", "CHEQUE_COPY", 3, 3, "CHQ-55-p3.pdf"],
      ],
    ],
    [
      "a single page has no page number; the naming format of the entity type applies",
      () => lists(["INVOICE", [local("INVOICE", "n1", "bill.pdf")]]),
      [["n1", "INVOICE", 1, 1, "INV-12.pdf"]],
    ],
    [
      "a configuration of another entity type does not apply",
      () => lists(["CHEQUE_COPY", [local("CHEQUE_COPY", "n1", "scan.png")]]),
      [["n1", "CHEQUE_COPY", 1, 1, "CHQ-55.png"]],
    ],
    [
      "types in map order, pages in order; a replacement keeps its position",
      () =>
        lists(
          [
            "PAYMENT_VOUCHER",
            [
              local("PAYMENT_VOUCHER", "v1", "pv.png"),
              stored("PAYMENT_VOUCHER", "pv2.png"),
              local("PAYMENT_VOUCHER", "v3", "pv3.png", { replacesPath: "old.png" }),
            ],
          ],
          ["INVOICE", [local("INVOICE", "i1", "x.png"), local("INVOICE", "i2", "y.png")]],
        ),
      [
        ["v1", "PAYMENT_VOUCHER", 1, 3, "PV-12-p1.png"],
        ["v3", "PAYMENT_VOUCHER", 3, 3, "PV-12-p3.png"],
        ["i1", "INVOICE", 1, 2, "INV-12-p1.png"],
        ["i2", "INVOICE", 2, 2, "INV-12-p2.png"],
      ],
    ],
    ["stored pages alone upload nothing", () => lists(["INVOICE", [stored("INVOICE", "a.pdf")]]), []],
  ])("%s", (_, pages, expected) => {
    expect(planUploads(pages(), context, name).map((u) => [u.key, u.type, u.pageIndex, u.pageTotal, u.fileName])).toEqual(
      expected,
    );
  });

  it("a naming failure marks the page instead of stopping the plan", () => {
    const failing = planUploads(
      lists(["INVOICE", [local("INVOICE", "n1", "a.png"), local("INVOICE", "n2", "b.png")]]),
      context,
      (naming) => {
        if (naming.pageIndex === 1) throw new Error("unreadable date");
        return "ok.png";
      },
    );
    expect(failing.map((u) => [u.key, u.fileName, u.nameError])).toEqual([
      ["n1", undefined, "unreadable date"],
      ["n2", "ok.png", undefined],
    ]);
  });
});

describe("after the uploads", () => {
  const pages = lists(
    [
      "CHEQUE_COPY",
      [
        stored("CHEQUE_COPY", "c1"),
        local("CHEQUE_COPY", "n1", "a.png"),
        local("CHEQUE_COPY", "n2", "b.png", { replacesPath: "c0" }),
      ],
    ],
    [
      "INVOICE",
      [
        local("INVOICE", "n3", "c.png", { replacesPath: "i0" }),
        { key: "s1", type: "INVOICE", status: "UPLOADED", path: "staged" },
      ],
    ],
  );

  it("uploaded pages hold their path, failed ones keep their file with the error, and every path is listed", () => {
    const outcomes = new Map<string, UploadOutcome>([
      ["n1", { path: "up1" }],
      ["n2", { path: "up2" }],
      ["n3", { error: "disk full" }],
    ]);
    const { lists: after, result } = settleUploads(pages, outcomes);
    expect(result).toEqual({
      failed: 1,
      entries: [
        { path: "c1", type: "CHEQUE_COPY", existing: true },
        { path: "up1", type: "CHEQUE_COPY" },
        { path: "up2", type: "CHEQUE_COPY", replacesPath: "c0" },
        { path: "staged", type: "INVOICE" },
      ],
    });
    expect(after.get("CHEQUE_COPY")![1]).toEqual({
      key: "n1",
      type: "CHEQUE_COPY",
      status: "UPLOADED",
      path: "up1",
      unattached: true,
    });
    expect(after.get("CHEQUE_COPY")![2]).toEqual({
      key: "n2",
      type: "CHEQUE_COPY",
      status: "UPLOADED",
      path: "up2",
      replacesPath: "c0",
      unattached: true,
    });
    const failed = after.get("INVOICE")![0];
    expect([failed.file?.name, failed.blobUrl, failed.error, failed.replacesPath]).toEqual([
      "c.png",
      "blob:n3",
      "disk full",
      "i0",
    ]);
  });

  it.each([
    [
      "new pages are attached, then replaced ones detached",
      [
        { path: "c1", type: "A", existing: true },
        { path: "u1", type: "A", replacesPath: "old" },
        { path: "u2", type: "B" },
      ],
      [
        ["u1", "A"],
        ["u2", "B"],
      ],
      [["old", "A"]],
    ],
    [
      "each path once",
      [
        { path: "u1", type: "A" },
        { path: "u1", type: "A" },
      ],
      [["u1", "A"]],
      [],
    ],
    [
      "a replaced path still listed is not detached",
      [
        { path: "x", type: "A", existing: true },
        { path: "u1", type: "A", replacesPath: "x" },
      ],
      [["u1", "A"]],
      [],
    ],
    [
      "two pages replacing one path detach it once",
      [
        { path: "u1", type: "A", replacesPath: "x" },
        { path: "u2", type: "A", replacesPath: "x" },
      ],
      [
        ["u1", "A"],
        ["u2", "A"],
      ],
      [["x", "A"]],
    ],
    ["nothing new, nothing to do", [{ path: "c1", type: "A", existing: true }], [], []],
  ])("%s", (_, entries, attach, detach) => {
    const steps = finishSteps(entries);
    expect(steps.attach.map((d) => [d.path, d.type])).toEqual(attach);
    expect(steps.detach.map((d) => [d.path, d.type])).toEqual(detach);
  });

  it("attached pages count as on the record and detached replacements are forgotten", () => {
    const uploaded = lists([
      "A",
      [
        { key: "n1", type: "A", status: "UPLOADED", path: "u1", replacesPath: "old", unattached: true },
        { key: "n2", type: "A", status: "UPLOADED", path: "u2", replacesPath: "keep", unattached: true },
        local("A", "n3", "x.png"),
      ],
    ]);
    const after = settleAttached(uploaded, ["u1", "u2"], ["old"]).get("A")!;
    expect(after[0]).toEqual({ key: "n1", type: "A", status: "UPLOADED", path: "u1", existing: true });
    expect(after[1]).toEqual({ key: "n2", type: "A", status: "UPLOADED", path: "u2", replacesPath: "keep", existing: true });
    expect(after[2]).toBe(uploaded.get("A")![2]);
  });
});
