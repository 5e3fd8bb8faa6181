import { describe, expect, it } from "vitest";
import type { DocumentRef } from "@/lib/types";
import { bankEntityTypeOf, sameDocuments, sortDocumentsByType, withReportedDocument, withoutDocument } from "./documentList";

const doc = (path: string, type: string): DocumentRef => ({ path, type });
const paths = (list: readonly DocumentRef[]) => list.map((entry) => entry.path);

describe("sortDocumentsByType", () => {
  it.each([
    [
      "orders by the entity type's list of types",
      "BANK_PAYMENT",
      [doc("inv", "INVOICE"), doc("pv", "PAYMENT_VOUCHER"), doc("chq", "CHEQUE_COPY")],
      ["chq", "pv", "inv"],
    ],
    [
      "keeps the order within one type",
      "BANK_PAYMENT",
      [doc("pv2", "PAYMENT_VOUCHER"), doc("chq", "CHEQUE_COPY"), doc("pv1", "PAYMENT_VOUCHER")],
      ["chq", "pv2", "pv1"],
    ],
    [
      "puts unlisted types after the listed ones, in their order",
      "BANK_PAYMENT",
      [doc("g", "GENERIC"), doc("x", "X_RAY"), doc("o", "OTHERS"), doc("chq", "CHEQUE_COPY")],
      ["chq", "o", "g", "x"],
    ],
    ["sorts by another entity type's list", "BANK_RECEIPT", [doc("chq", "CHEQUE_COPY"), doc("tt", "TT_COPY")], ["tt", "chq"]],
    ["leaves the list as it is for an entity type without types", "", [doc("b", "B"), doc("a", "A")], ["b", "a"]],
  ])("%s", (_name, mainType, list, expected) => {
    expect(paths(sortDocumentsByType(list, mainType))).toEqual(expected);
  });

  it("does not change the list it is given", () => {
    const list = [doc("inv", "INVOICE"), doc("chq", "CHEQUE_COPY")];
    sortDocumentsByType(list, "BANK_PAYMENT");
    expect(paths(list)).toEqual(["inv", "chq"]);
  });
});

describe("sameDocuments", () => {
  it.each([
    ["equal lists", [doc("a", "X")], [doc("a", "X")], true],
    ["two empty lists", [], [], true],
    ["another type", [doc("a", "X")], [doc("a", "Y")], false],
    ["another path", [doc("a", "X")], [doc("b", "X")], false],
    ["another order", [doc("a", "X"), doc("b", "X")], [doc("b", "X"), doc("a", "X")], false],
    ["another length", [doc("a", "X")], [doc("a", "X"), doc("b", "X")], false],
    ["other fields only", [{ ...doc("a", "X"), mimeType: "image/png" }], [doc("a", "X")], true],
  ])("%s", (_name, a, b, same) => {
    expect(sameDocuments(a, b)).toBe(same);
  });
});

describe("reported documents", () => {
  const list = [doc("a", "PAYMENT_VOUCHER")];

  it.each([
    ["adds a new path at the end", { path: "b", type: "INVOICE" }, ["a", "b"]],
    ["keeps a path that is there once", { path: "a", type: "INVOICE" }, ["a"]],
  ])("%s", (_name, reported, expected) => {
    expect(paths(withReportedDocument(list, reported))).toEqual(expected);
  });

  it.each([
    ["removes that path", "a", []],
    ["leaves another path", "z", ["a"]],
  ])("a deletion %s", (_name, path, expected) => {
    expect(paths(withoutDocument(list, path))).toEqual(expected);
  });
});

describe("bankEntityTypeOf", () => {
  it.each([
    ["BANK_PAYMENT", "BANK_PAYMENT"],
    ["BANK_RECEIPT", "BANK_RECEIPT"],
    ["BANK_DEPOSIT", "BANK_DEPOSIT"],
    ["BANK_STATEMENT", undefined],
    ["", undefined],
    [undefined, undefined],
  ])("%j", (entityType, expected) => {
    expect(bankEntityTypeOf(entityType)).toBe(expected);
  });
});
