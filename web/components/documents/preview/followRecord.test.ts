import { describe, expect, it } from "vitest";
import type { DataChange } from "@/lib/events";
import { itemsOnRecord, previewedRecordChange, shownItem } from "./followRecord";
import type { PreviewItem } from "./previewItems";

describe("previewedRecordChange", () => {
  const documents = [{ path: "2026/a.png", type: "CHEQUE_COPY" }];
  it.each<[string, DataChange | null, ReturnType<typeof previewedRecordChange>]>([
    ["its delete closes", { type: "BankPayment", action: "delete", id: "p1" }, { gone: true }],
    ["a batch delete naming it closes", { type: "BankPayment", action: "batch_delete", ids: ["p1", "p2"] }, { gone: true }],
    ["its update gives its documents", { type: "BankPayment", action: "update", data: { id: "p1", documents } }, { documents }],
    ["an update without documents says nothing", { type: "BankPayment", action: "update", data: { id: "p1" } }, null],
    ["another record's update", { type: "BankPayment", action: "update", data: { id: "p2", documents: [] } }, null],
    ["a receipt of the same id", { type: "BankReceipt", action: "delete", id: "p1" }, null],
    ["a local notice without a record", { type: "BankPayment" }, null],
    ["nothing", null, null],
  ])("%s", (_name, change, expected) => {
    expect(previewedRecordChange(change, "BANK_PAYMENT", "p1")).toEqual(expected);
  });

  it("follows nothing of an entity type that names no records", () => {
    expect(previewedRecordChange({ type: "BankPayment", action: "delete", id: "p1" }, "", "p1")).toBeNull();
  });
});

describe("itemsOnRecord", () => {
  const items: PreviewItem[] = [
    { path: "2026/a.png", type: "CHEQUE_COPY" },
    "2026/b.pdf",
    { path: "2026/c.png", type: "PAYMENT_VOUCHER" },
    "blob:http://localhost/1234",
  ];
  const own = (path: string) => [path];
  it.each<[string, unknown[], (path: string) => readonly string[], number[]]>([
    [
      "all still there",
      ["2026/a.png", { path: "2026/b.pdf", type: "X" }, { path: "2026/c.png", type: "Y" }],
      own,
      [0, 1, 2, 3],
    ],
    ["one removed", [{ path: "2026/a.png" }, { path: "2026/c.png" }], own, [0, 2, 3]],
    ["all stored ones removed (a local address stays)", [], own, [3]],
    [
      "one replaced here stands for its new file",
      [{ path: "2026/a-edited.png" }, "2026/b.pdf", "2026/c.png"],
      (path) => (path === "2026/a.png" ? [path, "2026/a-edited.png"] : [path]),
      [0, 1, 2, 3],
    ],
    ["a new file not shown is not added", ["2026/a.png", "2026/b.pdf", "2026/c.png", "2026/d.png"], own, [0, 1, 2, 3]],
  ])("%s", (_name, documents, pathsOf, expected) => {
    expect(itemsOnRecord(items, documents, pathsOf)).toEqual(expected);
  });
});

describe("shownItem", () => {
  it.each<[number[], number, number]>([
    [[0, 1, 2], 1, 1],
    [[0, 2], 1, 2],
    [[0, 1], 2, 1],
    [[1, 2], 0, 1],
    [[], 0, -1],
  ])("among %j, wanted %i shows %i", (kept, wanted, expected) => {
    expect(shownItem(kept, wanted)).toBe(expected);
  });
});
