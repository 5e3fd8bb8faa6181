import { describe, expect, it } from "vitest";
import type { ColumnMeta } from "@/lib/types";
import { clickOpensEditor, isDocumentsCellIncomplete, isMarkedEmpty } from "./cellMarks";
import {
  columnTypeInEffect,
  defaultColumnWidth,
  initialColumnOrder,
  initialColumnTypes,
  mergeColumnOrder,
  normalizeColumnOrder,
  shownDataColumns,
} from "./columnLayout";
import { rowIdsOf } from "./engine";
import { clampPageIndex, pageCount, pageIndexAfterResize, pageOfPosition, pagePosition, rowsPerPage } from "./pageArithmetic";
import { scrollToShow } from "./tableView";
import { columnKey, type RecordColumn } from "./types";

describe("page size", () => {
  it.each([
    ["500 px, 40 px header, 36 px rows", 500, 40, 36, 12],
    ["a container smaller than one row", 30, 40, 36, 1],
    ["an empty container", 0, null, null, 1],
    ["no header or row laid out counts 48 px each", 600, null, null, 11],
    ["heights of 0 count as not laid out", 600, 0, 0, 11],
    ["exactly fitting", 40 + 4 + 36 * 10, 40, 36, 10],
    ["one pixel short", 40 + 4 + 36 * 10 - 1, 40, 36, 9],
  ])("%s", (_name, container, header, row, expected) => {
    expect(rowsPerPage(container, header, row)).toBe(expected);
  });
});

describe("row ids", () => {
  const records = [{ id: "p-1" }, { id: 7 }, { id: null }, {}, { id: "" }];

  it.each([
    ["a text id", "p-1", true],
    ["a number id as text", "7", true],
    ["a record without id by its position", "2", true],
    ["a record with an undefined id by its position", "3", true],
    ["an empty text id", "", true],
    ["an id no record holds", "p-2", false],
    ["the position of a record that has an id", "0", false],
  ])("%s", (_name, id, held) => {
    expect(rowIdsOf(records).has(id)).toBe(held);
  });

  it("reads the records only at the first question, and once", () => {
    let reads = 0;
    const counted = Array.from({ length: 3 }, (_, index) => ({
      get id() {
        reads++;
        return `r-${index}`;
      },
    }));
    const ids = rowIdsOf(counted);
    expect(reads).toBe(0);
    expect(ids.has("r-2")).toBe(true);
    const firstQuestion = reads;
    expect(firstQuestion).toBeGreaterThanOrEqual(3);
    expect(ids.has("r-9")).toBe(false);
    expect(ids.has("r-0")).toBe(true);
    expect(reads).toBe(firstQuestion);
  });
});

describe("page index", () => {
  it.each([
    ["index 2 of 10-row pages to 25 rows", 2, 10, 25, 0],
    ["index 5 of 12-row pages to 20 rows", 5, 12, 20, 3],
    ["index 3 of 20-row pages to 10 rows", 3, 20, 10, 6],
    ["first page stays first", 0, 10, 7, 0],
  ])("after a resize: %s", (_name, index, oldSize, newSize, expected) => {
    expect(pageIndexAfterResize(index, oldSize, newSize)).toBe(expected);
  });

  it.each([
    ["95 rows filtered to 7 while on page 4 of 10-row pages", 3, 7, 10, 0],
    ["beyond the last page moves to it", 9, 45, 10, 4],
    ["on the last page stays", 4, 45, 10, 4],
    ["no row passing reads page 1", 6, 0, 10, 0],
    ["no row passing from the first page", 0, 0, 10, 0],
    ["the first page is never moved", 0, 3, 10, 0],
  ])("clamped: %s", (_name, index, rows, size, expected) => {
    expect(clampPageIndex(index, rows, size)).toBe(expected);
  });

  it.each([
    [0, 10, 0],
    [95, 10, 10],
    [100, 10, 10],
    [1, 12, 1],
  ])("%i rows of %i make %i pages", (rows, size, pages) => {
    expect(pageCount(rows, size)).toBe(pages);
  });

  it.each([
    ["an empty table has its one page", 0, 0, "Page 1 of 1"],
    ["the first of one page", 0, 1, "Page 1 of 1"],
    ["the third of five", 2, 5, "Page 3 of 5"],
    ["the last of 45", 44, 45, "Page 45 of 45"],
  ])("the bar reads: %s", (_name, index, pages, expected) => {
    expect(pagePosition(index, pages)).toBe(expected);
  });

  it.each([
    [0, 10, 0],
    [9, 10, 0],
    [10, 10, 1],
    [37, 12, 3],
  ])("row %i with %i per page is on page index %i", (position, size, page) => {
    expect(pageOfPosition(position, size)).toBe(page);
  });
});

describe("column order", () => {
  it.each([
    [
      "specials moved to their places",
      ["a", "actions", "b", "select", "docs", "c", "expand"],
      ["expand", "select", "a", "b", "c", "docs", "actions"],
    ],
    ["data only", ["b", "a"], ["b", "a"]],
    ["select after expand", ["select", "expand", "a"], ["expand", "select", "a"]],
    ["actions after docs", ["actions", "a", "docs"], ["a", "docs", "actions"]],
    ["empty", [], []],
  ])("normalised: %s", (_name, order, expected) => {
    expect(normalizeColumnOrder(order)).toEqual(expected);
  });

  const ids = ["slNo", "pvNo", "amount", "narration"];

  it.each([
    [
      "the definitions with docs and actions",
      { columnIds: ids, selection: false },
      ["slNo", "pvNo", "amount", "narration", "docs", "actions"],
    ],
    [
      "select first when offered",
      { columnIds: ids, selection: true },
      ["select", "slNo", "pvNo", "amount", "narration", "docs", "actions"],
    ],
    [
      "only the allowed columns",
      { columnIds: ids, selection: true, allowedColumns: ["amount", "pvNo"] },
      ["select", "pvNo", "amount", "docs", "actions"],
    ],
    [
      "a page's own docs column keeps its place among the specials",
      { columnIds: ["docs", "pvNo"], selection: false },
      ["pvNo", "docs", "actions"],
    ],
    [
      "the preferred order, normalised",
      { preferred: ["amount", "select", "pvNo"], columnIds: ids, selection: true },
      ["select", "amount", "pvNo"],
    ],
    [
      "an empty preferred order is ignored",
      { preferred: [], columnIds: ["pvNo"], selection: false },
      ["pvNo", "docs", "actions"],
    ],
  ])("initial: %s", (_name, input, expected) => {
    expect(initialColumnOrder(input)).toEqual(expected);
  });

  it("keeps what still exists, appends new ids and normalises again", () => {
    const previous = ["amount", "pvNo", "docs", "actions"];
    expect(mergeColumnOrder(previous, ["select", "pvNo", "amount", "slNo", "docs", "actions"])).toEqual([
      "select",
      "amount",
      "pvNo",
      "slNo",
      "docs",
      "actions",
    ]);
    expect(mergeColumnOrder(previous, ["pvNo", "docs", "actions"])).toEqual(["pvNo", "docs", "actions"]);
  });

  it("gives back the same order when nothing changed", () => {
    const previous = ["select", "pvNo", "docs", "actions"];
    expect(mergeColumnOrder(previous, ["actions", "docs", "pvNo", "select"])).toBe(previous);
  });
});

describe("columns shown", () => {
  const columns: RecordColumn[] = [
    { accessorKey: "slNo" },
    { accessorKey: "pvNo" },
    { id: "docs" },
    { accessorKey: "amount" },
    { id: "narration" },
  ];

  it("moves docs last without column limits", () => {
    expect(shownDataColumns(columns, null).map(columnKey)).toEqual(["slNo", "pvNo", "amount", "narration", "docs"]);
  });

  it("keeps only allowed columns, in the order of the definitions, docs last", () => {
    expect(shownDataColumns(columns, ["amount", "pvNo"]).map(columnKey)).toEqual(["pvNo", "amount", "docs"]);
  });
});

describe("column widths and types", () => {
  it.each([
    ["slNo", undefined, 60],
    ["sl.no", undefined, 60],
    ["pvDate", undefined, 130],
    ["status", "date", 130],
    ["amount", undefined, 120],
    ["pvNo", "number", 120],
    ["select", "checkbox", 40],
    ["docs", "docs", 200],
    ["favoredTo", "text", 150],
  ] as const)("%s (%s) is %i px", (id, type, width) => {
    expect(defaultColumnWidth(id, type)).toBe(width);
  });

  const columns: RecordColumn[] = [
    { accessorKey: "amount", meta: { type: "number", format: "decimal-separator" } },
    { accessorKey: "pdcEntry", meta: { type: "checkbox", tallyFlag: "PDC_ENTRY", tallyEntity: "BANK_PAYMENT" } },
    { accessorKey: "ref" },
    { id: "select" },
    { id: "docs" },
  ];

  it("starts from each column's own type, keeping only type and format", () => {
    expect(initialColumnTypes(undefined, columns)).toEqual({
      amount: { type: "number", format: "decimal-separator" },
      pdcEntry: { type: "checkbox" },
      ref: { type: "text" },
      select: { type: "checkbox" },
      docs: { type: "docs" },
    });
  });

  it("starts from the preferred types when there are some", () => {
    expect(initialColumnTypes({ ref: { type: "number", format: "raw" } }, columns)).toEqual({
      ref: { type: "number", format: "raw" },
    });
    expect(initialColumnTypes({}, columns).amount).toEqual({ type: "number", format: "decimal-separator" });
  });

  it("takes the type in effect from the column types, else the definition, else text", () => {
    expect(columnTypeInEffect("ref", { ref: { type: "date", format: "dd-MM-yy" } }, { type: "text" })).toEqual({
      type: "date",
      format: "dd-MM-yy",
    });
    expect(columnTypeInEffect("amount", {}, { type: "number", format: "raw", tallyFlag: "BANK_ENTRY" })).toEqual({
      type: "number",
      format: "raw",
    });
    expect(columnTypeInEffect("x", {}, undefined)).toEqual({ type: "text" });
  });
});

describe("cell marks", () => {
  const text = { type: "text" } as const;

  it.each<[string, ColumnMeta, unknown, boolean]>([
    ["pvNo", text, "", true],
    ["pvNo", text, null, true],
    ["pvNo", text, 0, false],
    ["pvNo", text, "17", false],
    ["ref", text, "", false],
    ["narration", text, null, false],
    ["actions", text, undefined, false],
    ["expand", text, undefined, false],
    ["select", { type: "checkbox" }, undefined, false],
    ["pdcEntry", { type: "checkbox" }, "", false],
    ["paymentType", { type: "select" }, "", false],
    ["paymentType", text, "", true],
    ["status", { type: "select" }, "", true],
    ["docs", { type: "docs" }, [], false],
  ])("%s (%j) holding %j is marked empty: %s", (id, meta, value, marked) => {
    expect(isMarkedEmpty(id, meta, value)).toBe(marked);
  });

  it.each<[string, ColumnMeta, boolean]>([
    ["pvNo", text, true],
    ["amount", { type: "number" }, true],
    ["status", { type: "select" }, true],
    ["actions", text, false],
    ["narration", text, false],
    ["docs", { type: "docs" }, false],
    ["bankEntry", { type: "checkbox" }, false],
    ["paymentType", { type: "select" }, false],
    ["paymentType", text, true],
  ])("a click on %s (%j) opens the row form: %s", (id, meta, opens) => {
    expect(clickOpensEditor(id, meta)).toBe(opens);
  });

  const config = (documentType: string, requiredFor: string | null = null) => ({
    mainType: "BANK_PAYMENT" as const,
    documentType,
    isRequired: true,
    requiredFor,
  });
  const configs = [config("CHEQUE_COPY", "cheque, cash"), config("PAYMENT_VOUCHER"), config("INVOICE", "TT")];

  it.each<[string, unknown, unknown, boolean]>([
    [
      "a cheque with both of its types",
      [
        { path: "a", type: "CHEQUE_COPY" },
        { path: "b", documentType: "PAYMENT_VOUCHER" },
      ],
      "CHEQUE",
      false,
    ],
    [
      "a cheque with one type twice",
      [
        { path: "a", type: "CHEQUE_COPY" },
        { path: "b", type: "CHEQUE_COPY" },
      ],
      "cheque",
      true,
    ],
    [
      "a transfer with its two types",
      [
        { path: "a", type: "INVOICE" },
        { path: "b", type: "PAYMENT_VOUCHER" },
      ],
      "TT",
      false,
    ],
    [
      "no payment type needs all three",
      [
        { path: "a", type: "INVOICE" },
        { path: "b", type: "PAYMENT_VOUCHER" },
      ],
      null,
      true,
    ],
    ["plain paths count as one generic type", ["x/y.pdf", "x/z.pdf"], "TT", true],
    ["distinct types are counted", ["x/y.pdf", { path: "b", type: "INVOICE" }], "TT", false],
    ["no documents", null, "CASH", true],
  ])("documents: %s", (_name, documents, paymentType, incomplete) => {
    expect(isDocumentsCellIncomplete(documents, paymentType, configs)).toBe(incomplete);
  });

  it("without configurations marks only a record without documents", () => {
    expect(isDocumentsCellIncomplete([], "CHEQUE", [])).toBe(true);
    expect(isDocumentsCellIncomplete(["a.pdf"], "CHEQUE", null)).toBe(false);
  });
});

describe("scrolling a focused field into the seen part of the table", () => {
  // A seen part from 300 to 700 (the side bar left of it, the pinned column right of it).
  it.each([
    ["whole inside", 400, 500, 0],
    ["touching both edges", 300, 700, 0],
    ["cut by the left edge: to that edge", 250, 350, 250 - 300],
    ["cut by the right edge: to that edge", 650, 750, 750 - 700],
    ["all left of it, under the side bar: to the middle", 100, 200, 150 - 500],
    ["all right of it, under the pinned column: to the middle", 720, 780, 750 - 500],
    ["ending on the left edge counts as not shown", 200, 300, 250 - 500],
    ["longer than the room: its start at the left edge", 100, 600, 100 - 300],
    ["longer than the room and shown: its start at the left edge", 350, 800, 350 - 300],
  ])("%s", (_name, start, end, expected) => {
    expect(scrollToShow(start, end, 300, 700)).toBe(expected);
  });
});
