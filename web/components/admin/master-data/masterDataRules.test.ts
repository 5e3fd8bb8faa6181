import { describe, expect, it } from "vitest";
import { matchLedgers } from "@/components/records";
import type { FieldMemory, TallyLedger } from "@/lib/types";
import { editedMemoryForm, isTypedOver, matchCountText, memoriesByLedger, syncLineText } from "./masterDataRules";

const memory = (id: string, linkedValue: string | null, isActive = true): FieldMemory => ({
  id,
  tableId: "bank-payments",
  columnId: "description",
  value: `value ${id}`,
  useCount: 1,
  linkedColumnId: "favoredTo",
  linkedValue,
  isActive,
});

describe("memories by ledger", () => {
  it("groups the active memories with a linked value, in list order, by the exact value", () => {
    const groups = memoriesByLedger([
      memory("1", "Cash in Hand"),
      memory("2", ""),
      memory("3", null),
      memory("4", "Cash in Hand", false),
      memory("5", "cash in hand"),
      memory("6", "Cash in Hand"),
    ]);
    expect([...groups].map(([key, list]) => [key, list.map((m) => m.id)])).toEqual([
      ["Cash in Hand", ["1", "6"]],
      ["cash in hand", ["5"]],
    ]);
  });
});

describe("an open edit of a remembered value", () => {
  it.each<[string, string | null, { text: string } | null]>([
    ["shows the value as stored", "2", { text: "value 2" }],
    ["has nothing to show for a value removed meanwhile", "9", null],
    ["has nothing to show without a value", null, null],
  ])("%s", (_name, id, expected) => {
    expect(editedMemoryForm([memory("1", "A"), memory("2", "B")], id)).toEqual(expected);
  });

  it.each<[string, string | undefined, boolean]>([
    ["value 1", "value 1", false],
    ["  value 1 ", "value 1", false],
    ["value 1s", "value 1", true],
    ["", "value 1", true],
    ["value 1", undefined, true],
  ])("%j typed over %j changes it: %s", (text, stored, changed) => {
    expect(isTypedOver(text, stored)).toBe(changed);
  });
});

describe("ledgers matching the search", () => {
  const ledgers = (names: string[]): TallyLedger[] =>
    names.map((name, i) => ({ id: String(i), name, parentGroup: "Sundry Creditors", closingBalance: null }));
  const names = (list: TallyLedger[]) => list.map((ledger) => ledger.name);

  it.each([
    ["", ["Petty cash", "Cash in hand", "Rent", "Cash at bank"]],
    ["  CASH ", ["Cash in hand", "Cash at bank", "Petty cash"]],
    ["zzz", []],
  ])("search %j", (search, expected) => {
    expect(names(matchLedgers(ledgers(["Petty cash", "Cash in hand", "Rent", "Cash at bank"]), search))).toEqual(expected);
  });

  it("keeps every match, beyond the rows a list draws", () => {
    const many = ledgers(Array.from({ length: 150 }, (_, i) => `Supplier ${i}`));
    expect(matchLedgers(many, "supp")).toHaveLength(150);
  });

  it.each([
    [0, "0"],
    [100, "100"],
    [101, "101 (showing 100)"],
  ])("counts %i matches as %j", (count, text) => {
    expect(matchCountText(count)).toBe(text);
  });
});

describe("the sync line", () => {
  const when = (date: Date) => date.toISOString();
  it.each([
    [{ ledgerCount: 12, finishedAt: "2025-03-01T10:00:00.000Z" }, "12 ledgers synced · last sync 2025-03-01T10:00:00.000Z"],
    [{ ledgerCount: 0, finishedAt: null }, "0 ledgers synced · never synced"],
    [{ finishedAt: "" }, "0 ledgers synced · never synced"],
  ])("%j reads %j", (status, text) => {
    expect(syncLineText(status, when)).toBe(text);
  });
});
