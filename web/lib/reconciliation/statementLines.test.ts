import { describe, expect, it } from "vitest";
import type { BankStatement, StatementRow } from "@/lib/types";
import type { DataChange } from "@/lib/events";
import { describeInTimeZones } from "@/tests/timeZones";
import { mergeStatementChange, removeImport, type StatementState } from "./statementChanges";
import {
  ALL_MONTHS,
  drawnItems,
  footerText,
  gapRowsShown,
  lineRecords,
  monthInForce,
  monthOptions,
  pageHolding,
  pageStarts,
  pillActive,
  readLineLayout,
  statusCounts,
  statusFilterAfterPill,
  emptyText,
} from "./statementLines";

const day = (iso: string) => `${iso}T00:00:00.000Z`;

function row(id: string, valueDay: string, fields: Partial<BankStatement> = {}, linked = false): StatementRow {
  return {
    statement: {
      id,
      date: day(valueDay),
      valueDate: day(valueDay),
      txnType: "Credit",
      description: `line ${id}`,
      importBatchId: "b1",
      sourceFile: "f.xlsx",
      ...fields,
    },
    link: linked
      ? {
          id: `l${id}`,
          statementId: id,
          entityType: "BANK_DEPOSIT",
          entityId: `e${id}`,
          matchType: "MANUAL",
          amountDiff: 0,
          dateDiffDays: 0,
          batchId: "x",
          createdAt: day("2025-02-01"),
        }
      : null,
  };
}

describe("line records", () => {
  it("reads a line as the table shows it", () => {
    const [linked, plain] = lineRecords(
      [row("1", "2025-01-05", { debit: 5, txnType: "Debit", chequeNo: null }, true), row("2", "2025-02-01")],
      null,
    );
    expect(linked).toMatchObject({
      id: "1",
      matchedType: "BD",
      statusLabel: "Done",
      recoDate: day("2025-02-01"),
      chequeNo: "",
      debit: 5,
      credit: null,
      month: "2025-01",
    });
    expect(plain).toMatchObject({ matchedType: "", statusLabel: "Pending", recoDate: null, valueDay: "2025-02-01" });
  });

  it("follows the preview into the status", () => {
    const rows = [row("1", "2025-01-05")];
    const before = lineRecords(rows, null)[0];
    const after = lineRecords(rows, {
      auto: [],
      conflicts: [],
      pending: [],
      ignorable: [{ statementId: "1", ignoreCategory: "CASH_DEPOSIT" }],
    })[0];
    expect([before.statusLabel, after.statusLabel]).toEqual(["Pending", "Cash deposit"]);
  });

  it("counts statuses", () => {
    const records = lineRecords([row("1", "2025-01-05", {}, true), row("2", "2025-01-06"), row("3", "2025-01-07")], null);
    expect(statusCounts(records)).toEqual({ done: 1, pending: 2, conflict: 0, charge: 0, cash: 0 });
  });
});

describeInTimeZones("months", () => {
  it("offers the months of the value dates in order, and falls back to all months when one disappears", () => {
    const options = monthOptions([row("1", "2025-03-05"), row("2", "2025-01-31"), row("3", "2025-03-01"), row("4", "x")]);
    expect(options).toEqual([
      { key: "2025-01", label: "Jan 2025" },
      { key: "2025-03", label: "Mar 2025" },
    ]);
    expect(monthInForce("2025-03", options)).toBe("2025-03");
    expect(monthInForce("2025-02", options)).toBe(ALL_MONTHS);
  });
});

describe("status pills", () => {
  it.each([
    ["no filter", undefined, { values: ["Pending"], search: "" }],
    ["exactly this label", { values: ["Pending"], search: "" }, undefined],
    ["this label among others", { values: ["Pending", "Done"], search: "" }, { values: ["Pending"], search: "" }],
    ["another label", { values: ["Done"], search: "" }, { values: ["Pending"], search: "" }],
  ])("clicking Pending with %s", (_name, filter, expected) => {
    expect(statusFilterAfterPill(filter, "pending")).toEqual(expected);
  });

  it("clicking a pill twice clears the filter again", () => {
    expect(statusFilterAfterPill(statusFilterAfterPill(undefined, "cash"), "cash")).toBeUndefined();
  });

  it.each([
    [{ values: ["Cash deposit", "Done"], search: "" }, "cash", true],
    [{ values: ["done"], search: "" }, "done", true],
    [{ values: [], search: "cash" }, "cash", false],
    [undefined, "cash", false],
  ] as const)("filter %j highlights %s: %s", (filter, status, expected) => {
    expect(pillActive(filter, status)).toBe(expected);
  });
});

describeInTimeZones("rows between lines", () => {
  const lines = lineRecords(
    [row("a", "2025-02-02"), row("b", "2025-01-20"), row("c", "2025-01-14"), row("d", "2025-01-10"), row("e", "2025-01-10")],
    null,
  );
  const missing = ["2025-01-11", "2025-01-12", "2025-01-13", "2025-01-25", "2025-03-01"];

  it("puts a divider at each month and a gap where days are missing between two lines", () => {
    const items = drawnItems(lines, { gapRows: true, dividers: true, missing });
    expect(
      items.map((item) => (item.kind === "line" ? item.record.id : item.kind === "divider" ? item.label : item.text)),
    ).toEqual([
      "— Feb 2025 —",
      "a",
      "— Jan 2025 —",
      "⋯ 25/01/25 · 1 day missing ⋯",
      "b",
      "c",
      "⋯ 11/01/25 → 13/01/25 (3 days) · 3 days missing ⋯",
      "d",
      "e",
    ]);
    const gap = items.find((item) => item.kind === "gap" && item.text.includes("3 days"));
    expect(gap).toMatchObject({ tooltip: "Missing: 11 Jan 2025, 12 Jan 2025, 13 Jan 2025" });
  });

  // Lines 36 px high, dividers and gap rows 28 px; the drawn rows are
  // Feb, a, Jan, gap, b, c, gap, d, e.
  const space = (available: number) => ({ available, lineHeight: 36, spacerHeight: 28 });
  it.each<[string, { gapRows: boolean; dividers: boolean }, number, number[]]>([
    ["every row fits: one page", { gapRows: true, dividers: true }, 1000, [0]],
    // Four lines' room: "Feb, a" take 64; "Jan, gap, b" would make 156.
    ["room for four lines holds fewer with the rows between them", { gapRows: true, dividers: true }, 144, [0, 1, 3]],
    ["without gap rows a page holds the lines alone", { gapRows: false, dividers: true }, 144, [0, 4]],
    ["one month: gap rows but no dividers", { gapRows: true, dividers: false }, 144, [0, 3]],
    ['exactly the room of "Feb, a, Jan, gap, b"', { gapRows: true, dividers: true }, 156, [0, 2, 4]],
    ["a page smaller than a line still holds one", { gapRows: false, dividers: true }, 10, [0, 1, 2, 3, 4]],
  ])("pages: %s", (_, shown, available, expected) => {
    expect(pageStarts(lines, { ...shown, missing }, space(available))).toEqual(expected);
  });

  it("gives no page without lines", () => {
    expect(pageStarts([], { gapRows: true, dividers: true, missing }, space(144))).toEqual([]);
  });

  it.each<[number[], number, number]>([
    [[0, 1, 3], 0, 0],
    [[0, 1, 3], 2, 1],
    [[0, 1, 3], 3, 2],
    [[0, 1, 3], 40, 2],
    [[], 5, 0],
  ])("with pages starting at %j the line at %i is on page index %i", (starts, position, page) => {
    expect(pageHolding(starts, position)).toBe(page);
  });

  it("leaves the dividers out for one month, and everything out without gap rows", () => {
    expect(drawnItems(lines, { gapRows: true, dividers: false, missing }).filter((item) => item.kind === "divider")).toEqual(
      [],
    );
    expect(drawnItems(lines, { gapRows: false, dividers: true, missing }).every((item) => item.kind === "line")).toBe(true);
  });

  it.each([
    [[{ id: "valueDate" }], 0, "", true],
    [[{ id: "valueDate" }, { id: "debit" }], 0, "", true],
    [[{ id: "debit" }, { id: "valueDate" }], 0, "", false],
    [[], 0, "", false],
    [[{ id: "valueDate" }], 1, "", false],
    [[{ id: "valueDate" }], 0, "rent", false],
    [[{ id: "valueDate" }], 0, "   ", true],
  ])("sorting %j, %s filters, search %j: gap rows %s", (sorting, filters, search, expected) => {
    expect(gapRowsShown(sorting, filters, search)).toBe(expected);
  });
});

describe("saved layout", () => {
  it.each([
    ["nothing", null, { columnOrder: null, columnSizing: {} }],
    ["no settings", {}, { columnOrder: null, columnSizing: {} }],
    [
      "an order with a foreign column and some of its own",
      { settings: { columnOrder: ["status", "bogus", "debit"], columnSizing: {} } },
      {
        columnOrder: [
          "status",
          "debit",
          "date",
          "valueDate",
          "txnType",
          "description",
          "chequeNo",
          "credit",
          "balance",
          "recoDate",
          "matchedType",
        ],
        columnSizing: {},
      },
    ],
    ["an order of foreign columns only", { settings: { columnOrder: ["x", "y"] } }, { columnOrder: null, columnSizing: {} }],
    [
      "widths with foreign and unreadable entries",
      { settings: { columnSizing: { debit: 150, bogus: 30, credit: "wide" } } },
      { columnOrder: null, columnSizing: { debit: 150 } },
    ],
    ["widths as a list", { settings: { columnSizing: [100, 200] } }, { columnOrder: null, columnSizing: {} }],
  ])("%s", (_name, reply, expected) => {
    expect(readLineLayout(reply)).toEqual(expected);
  });
});

describe("texts", () => {
  it.each([
    [0, "", "No statement lines yet — import your first bank statement to begin."],
    [4, " rent ", 'No lines match "rent" — try a different search term.'],
    [4, "", "No lines match the current filters."],
  ])("%s lines, search %j", (count, search, expected) => {
    expect(emptyText(count, search)).toBe(expected);
  });

  it.each([
    [
      { search: "x", matches: 3, onPage: 3, total: 9, year: 2025, gapRows: false },
      "Showing 3 of 9 lines · year 2025 · clear search to see date gaps.",
    ],
    [
      { search: "", matches: 9, onPage: 5, total: 9, year: 2025, gapRows: true },
      "Showing 5 of 9 lines · year 2025 · click a status pill: Done opens the matched entry, anything else opens manual matching. · gap rows mark days missing between imports only.",
    ],
    [
      { search: "", matches: 9, onPage: 5, total: 9, year: 2025, gapRows: false },
      "Showing 5 of 9 lines · year 2025 · click a status pill: Done opens the matched entry, anything else opens manual matching. · date gaps hidden while sorted/filtered.",
    ],
  ])("footer %#", (options, expected) => {
    expect(footerText(options)).toBe(expected);
  });
});

describe("pushed changes", () => {
  const state: StatementState = {
    rows: [row("1", "2025-01-05", { importBatchId: "b1" }), row("2", "2025-01-06", { importBatchId: "b2" }, true)],
    imports: [
      { id: "b1", sourceFile: "a.xlsx" },
      { id: "b2", sourceFile: "b.xlsx" },
    ],
  };
  const line = (id: string, importBatchId = "b3") => ({ ...row(id, "2025-03-01").statement, importBatchId });
  const ids = (merged: StatementState) => merged.rows.map((item) => `${item.statement.id}${item.link ? "*" : ""}`);

  it.each<[string, DataChange, string[], string[], boolean, boolean]>([
    [
      "an import with its record",
      {
        type: "BankStatement",
        action: "import",
        data: [line("1"), line("3"), line("3")],
        statementImport: { id: "b3", sourceFile: "c.xlsx" },
      },
      ["1", "2*", "3"],
      ["b1", "b2", "b3"],
      false,
      true,
    ],
    [
      "an import repeating a known record",
      {
        type: "BankStatement",
        action: "import",
        data: [line("4", "b1")],
        statementImport: { id: "b1", sourceFile: "renamed.xlsx" },
      },
      ["1", "2*", "4"],
      ["b1", "b2"],
      false,
      true,
    ],
    [
      "an import without its record",
      { type: "BankStatement", action: "import", data: [line("5")] },
      ["1", "2*", "5"],
      ["b1", "b2"],
      true,
      true,
    ],
    [
      "an import without lines",
      { type: "BankStatement", action: "import", data: { id: "9" } },
      ["1", "2*"],
      ["b1", "b2"],
      false,
      false,
    ],
    [
      "a created line",
      { type: "BankStatement", action: "create", data: line("6") },
      ["1", "2*", "6"],
      ["b1", "b2"],
      true,
      true,
    ],
    [
      "a created line without an id",
      { type: "BankStatement", action: "create", data: { description: "x" } },
      ["1", "2*"],
      ["b1", "b2"],
      false,
      false,
    ],
    ["a deleted line", { type: "BankStatement", action: "delete", id: "1" }, ["2*"], ["b1", "b2"], false, false],
    [
      "a deleted file by its batch",
      { type: "BankStatement", action: "importDeleted", importBatchId: "b2" },
      ["1"],
      ["b1"],
      false,
      false,
    ],
    [
      "a deleted file naming its lines",
      { type: "BankStatement", action: "importDeleted", importBatchId: "b2", deletedIds: ["1"] },
      ["2*"],
      ["b1"],
      false,
      false,
    ],
    [
      "a link",
      {
        type: "ReconciliationLink",
        action: "create",
        data: {
          id: "l",
          statementId: "1",
          entityType: "BANK_RECEIPT",
          entityId: "r",
          matchType: "MANUAL",
          createdAt: day("2025-02-01"),
        },
      },
      ["1*", "2*"],
      ["b1", "b2"],
      false,
      false,
    ],
    [
      "a link of the wrong shape",
      { type: "ReconciliationLink", action: "create", data: { id: "l", statementId: "1", entityType: 5 } },
      ["1", "2*"],
      ["b1", "b2"],
      false,
      false,
    ],
    [
      "an import holding a line of the wrong shape",
      {
        type: "BankStatement",
        action: "import",
        data: [{ ...line("8"), debit: "lots" }, line("9")],
        statementImport: { id: "b3" },
      },
      ["1", "2*", "9"],
      ["b1", "b2", "b3"],
      false,
      true,
    ],
    [
      "a removed link",
      { type: "ReconciliationLink", action: "delete", statementId: "2" },
      ["1", "2"],
      ["b1", "b2"],
      false,
      true,
    ],
    [
      "a removed link of a line without one",
      { type: "ReconciliationLink", action: "delete", statementId: "1" },
      ["1", "2*"],
      ["b1", "b2"],
      false,
      false,
    ],
    ["another kind", { type: "BankPayment", action: "delete", id: "1" }, ["1", "2*"], ["b1", "b2"], false, false],
    ["another action", { type: "BankStatement", action: "update", data: line("1") }, ["1", "2*"], ["b1", "b2"], false, false],
  ])("%s", (_name, change, rows, imports, refetchImports, refetchPreview) => {
    const merged = mergeStatementChange(state, change);
    expect(ids(merged)).toEqual(rows);
    expect(merged.imports.map((entry) => entry.id)).toEqual(imports);
    expect([merged.refetchImports, merged.refetchPreview]).toEqual([refetchImports, refetchPreview]);
  });

  it("applies an import twice as once, and keeps the same lists when nothing changed", () => {
    const change: DataChange = { type: "BankStatement", action: "import", data: [line("7")], statementImport: { id: "b3" } };
    const once = mergeStatementChange(state, change);
    const twice = mergeStatementChange(once, change);
    expect(ids(twice)).toEqual(ids(once));
    expect(twice.rows).toBe(once.rows);
    expect(mergeStatementChange(state, { type: "BankStatement", action: "delete", id: "nope" }).rows).toBe(state.rows);
  });

  it("removes a file the files dialog deleted", () => {
    expect(ids({ ...state, ...removeImport(state, "b1") })).toEqual(["2*"]);
  });
});
