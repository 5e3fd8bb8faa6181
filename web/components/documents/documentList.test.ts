import { describe, expect, it } from "vitest";
import type { DocumentRef } from "@/lib/types";
import {
  bankEntityTypeOf,
  changeCellDocuments,
  readCellDocuments,
  sameDocuments,
  shownDocuments,
  sortDocumentsByType,
  withDocumentBack,
  withReportedDocument,
  withoutDocument,
  type CellDocumentsChange,
} from "./documentList";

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

describe("a cell's copy of the documents", () => {
  const read = (...list: string[]): CellDocumentsChange => ({ kind: "read", documents: list.map((path) => doc(path, "X")) });
  const added = (path: string): CellDocumentsChange => ({ kind: "added", document: { path, type: "X" } });
  const removing = (path: string): CellDocumentsChange => ({ kind: "removing", path });
  const removed = (path: string): CellDocumentsChange => ({ kind: "removed", path });
  const refused = (path: string): CellDocumentsChange => ({ kind: "refused", path });

  it.each<[string, string[], CellDocumentsChange[], string[]]>([
    ["a removal on its way keeps its document off", ["a", "b"], [removing("a")], ["b"]],
    ["a removal done keeps it off", ["a", "b"], [removing("a"), removed("a")], ["b"]],
    [
      "a refused removal brings its document back at its place",
      ["a", "b", "c"],
      [removing("b"), refused("b")],
      ["a", "b", "c"],
    ],
    [
      "a refused removal brings back its own document only, not one removed since",
      ["p1", "p2"],
      [removing("p1"), removing("p2"), removed("p2"), refused("p1")],
      ["p1"],
    ],
    [
      "the same when the list read after the other removal came first",
      ["p1", "p2"],
      [removing("p1"), removing("p2"), removed("p2"), read("p1"), refused("p1")],
      ["p1"],
    ],
    ["a list read keeps a removal on its way off", ["a", "b"], [removing("a"), read("a", "b", "c")], ["b", "c"]],
    [
      "a refused removal keeps the uploads since, after the list read",
      ["a", "b"],
      [removing("a"), added("n"), refused("a")],
      ["a", "b", "n"],
    ],
    [
      "a refused removal of an upload not yet read brings it back",
      ["a"],
      [added("n"), removing("n"), refused("n")],
      ["a", "n"],
    ],
    [
      "a refused removal brings nothing back that the server no longer lists",
      ["a", "b"],
      [removing("a"), read("b"), refused("a")],
      ["b"],
    ],
    [
      "a list read replaces the uploads and removals before it",
      ["a", "b"],
      [added("n"), removed("a"), read("a", "c")],
      ["a", "c"],
    ],
    ["an upload already listed is listed once", ["a"], [added("a"), added("n"), added("n")], ["a", "n"]],
    ["the attach dialog's removal takes a document off", ["a", "b"], [removed("b")], ["a"]],
  ])("%s", (_name, first, changes, expected) => {
    const cell = changes.reduce(changeCellDocuments, readCellDocuments(first.map((path) => doc(path, "X"))));
    expect(paths(shownDocuments(cell))).toEqual(expected);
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

describe("withDocumentBack", () => {
  const p1 = doc("p1", "INVOICE");
  const p2 = doc("p2", "INVOICE");
  const p3 = doc("p3", "INVOICE");
  it.each<[string, DocumentRef[], DocumentRef[], DocumentRef, string[]]>([
    ["returns alone, another removal since staying", [p3], [p1, p2, p3], p2, ["p2", "p3"]],
    ["returns at its place among those left", [p1, p3], [p1, p2, p3], p2, ["p1", "p2", "p3"]],
    ["returns first when everything before it went", [p3], [p1, p2, p3], p1, ["p1", "p3"]],
    ["keeps an upload made since, after it", [p1, doc("new", "INVOICE")], [p1, p2], p2, ["p1", "p2", "new"]],
    ["is not doubled when listed again meanwhile", [p1, p2], [p1, p2], p2, ["p1", "p2"]],
    ["returns into an empty list", [], [p1, p2], p2, ["p2"]],
  ])("%s", (_name, now, before, back, expected) => {
    expect(paths(withDocumentBack(now, before, back))).toEqual(expected);
  });
});
