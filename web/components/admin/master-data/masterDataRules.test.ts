import { describe, expect, it } from "vitest";
import { matchLedgers } from "@/components/records";
import type { FieldMemory, TallyLedger } from "@/lib/types";
import { matchCountText, memoriesByLedger, syncLineText } from "./masterDataRules";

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
