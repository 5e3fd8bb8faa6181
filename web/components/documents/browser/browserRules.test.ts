import { describe, expect, it } from "vitest";
import type { RecentDocument } from "@/lib/types";
import {
  browserSubtitle,
  changeDropsShown,
  cardName,
  cardSize,
  gridRows,
  pickedDescription,
  pickedDocument,
  previewDocuments,
  shownDocuments,
  withReplacedPath,
} from "./browserRules";

const doc = (id: string, docType: string, extra: Partial<RecentDocument> = {}): RecentDocument => ({
  id,
  filePath: `2025/${id}.pdf`,
  docType,
  entityId: `rec-${id}`,
  fileSize: 10,
  ...extra,
});

const LIST = [doc("a", "CHEQUE_COPY"), doc("b", "PAYMENT_VOUCHER"), doc("c", "CHEQUE_COPY"), doc("d", "DEPOSIT SLIP")];

describe("documents shown", () => {
  it.each([
    ["no type: every document in the order received", undefined, ["a", "b", "c", "d"]],
    ["an empty type counts as none", "", ["a", "b", "c", "d"]],
    ["a type with underscores", "CHEQUE_COPY", ["a", "c"]],
    ["a type spelt with a space", "DEPOSIT SLIP", ["d"]],
    ["a type no document has", "TT_COPY", []],
    ["the type must match exactly", "cheque_copy", []],
  ])("%s", (_what, docType, ids) => {
    expect(shownDocuments(LIST, docType).map((d) => d.id)).toEqual(ids);
  });
});

describe("subtitle", () => {
  it.each([
    [undefined, "Select a document to attach."],
    ["CHEQUE_COPY", "Select a cheque copy to attach."],
    ["BANK CHEQUE SLIP", "Select a bank cheque slip to attach."],
    ["TT_COPY", "Select a tt copy to attach."],
  ])("for %s", (docType, text) => {
    expect(browserSubtitle(docType)).toBe(text);
  });
});

describe("card texts", () => {
  it.each([
    ["the uploaded name", "Cheque front.png", "2025/CHQ-1.png", "Cheque front.png"],
    ["the last part of the path without a name", undefined, "2025/03/CHQ-1.png", "CHQ-1.png"],
    ["the last part of the path for an empty name", "", "CHQ-1.png", "CHQ-1.png"],
    ["the path itself when it ends in a slash", null, "2025/", "2025/"],
    ["Document when there is nothing", null, "", "Document"],
  ])("name: %s", (_what, name, path, shown) => {
    expect(cardName(name, path)).toBe(shown);
  });

  it.each([
    [0, null],
    [null, null],
    [undefined, null],
    [-5, null],
    [Number.NaN, null],
    [512, "512 B"],
    [1536, "1.5 KB"],
    [5 * 1024 * 1024, "5.0 MB"],
  ])("size %s shows as %s", (size, shown) => {
    expect(cardSize(size)).toBe(shown);
  });
});

describe("picking and previewing", () => {
  it("hands the caller the stored path and type, and names the file in the toast", () => {
    const named = doc("a", "CHEQUE_COPY", { originalName: "front.png" });
    expect(pickedDocument(named)).toEqual({ path: "2025/a.pdf", type: "CHEQUE_COPY" });
    expect(pickedDescription(named)).toBe("front.png will be attached.");
    expect(pickedDescription(doc("b", "INVOICE", { originalName: null }))).toBe("b.pdf will be attached.");
  });

  it("gives the preview every shown document with the record it belongs to", () => {
    expect(previewDocuments(LIST.slice(0, 2))).toEqual([
      { path: "2025/a.pdf", type: "CHEQUE_COPY", entityId: "rec-a" },
      { path: "2025/b.pdf", type: "PAYMENT_VOUCHER", entityId: "rec-b" },
    ]);
  });

  it("shows a replaced document under its new path and keeps the list when the path is not there", () => {
    const replaced = withReplacedPath(LIST, "2025/b.pdf", "2025/b-edited.png");
    expect(replaced.map((d) => d.filePath)).toEqual(["2025/a.pdf", "2025/b-edited.png", "2025/c.pdf", "2025/d.pdf"]);
    expect(replaced[1]).toMatchObject({ id: "b", entityId: "rec-b" });
    expect(withReplacedPath(LIST, "2025/none.pdf", "x")).toBe(LIST);
  });
});

describe("grid rows", () => {
  it.each([
    [0, []],
    [3, [3]],
    [4, [4]],
    [9, [4, 4, 1]],
  ])("%i documents make rows of %j", (count, sizes) => {
    const list = Array.from({ length: count }, (_, index) => index);
    const rows = gridRows(list);
    expect(rows.map((row) => row.length)).toEqual(sizes);
    expect(rows.flat()).toEqual(list);
  });
});

describe("changes that make the list stale", () => {
  const shown = [doc("a", "CHEQUE_COPY"), doc("b", "INVOICE")];
  it.each<[string, Record<string, unknown> | null, boolean]>([
    [
      "a shown document replaced on its record",
      {
        type: "BankPayment",
        action: "update",
        data: { id: "rec-a", documents: [{ path: "2025/new.png", type: "CHEQUE_COPY" }] },
      },
      true,
    ],
    [
      "a shown document detached (upper-case kind, no action)",
      { type: "BANK_PAYMENT", data: { id: "rec-b", documents: [] } },
      true,
    ],
    [
      "the record keeps its shown document, a plain path included",
      { type: "BankPayment", action: "update", data: { id: "rec-a", documents: ["2025/a.pdf", { path: "x", type: "T" }] } },
      false,
    ],
    ["a record with no shown document", { type: "BankPayment", action: "update", data: { id: "rec-z", documents: [] } }, false],
    ["an update without documents", { type: "BankPayment", action: "update", data: { id: "rec-a", amount: 5 } }, false],
    ["a deleted record with a shown document", { type: "BankPayment", action: "delete", id: "rec-b" }, true],
    ["a deleted record without one", { type: "BankPayment", action: "delete", id: "rec-z" }, false],
    ["a batch delete naming one", { type: "BankPayment", action: "batch_delete", ids: ["rec-z", "rec-a"] }, true],
    ["another kind", { type: "BankReceipt", action: "update", data: { id: "rec-a", documents: [] } }, false],
    ["no change", null, false],
  ])("%s", (_what, change, stale) => {
    expect(changeDropsShown(shown, change, "BANK_PAYMENT")).toBe(stale);
  });
});
