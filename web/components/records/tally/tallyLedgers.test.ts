import { describe, expect, it } from "vitest";
import { filterLedgers, type TallyLedger } from "./tallyLedgers";

const ledger = (name: string, index = 0): TallyLedger => ({
  id: `l${index}-${name}`,
  name,
  parentGroup: "Sundry Creditors",
  closingBalance: null,
});

describe("filterLedgers", () => {
  const ledgers = ["Petty cash", "Cash in hand", "Bank charges", "CASHIER advance", "Rent"].map(ledger);

  it.each([
    ["cash", ["Cash in hand", "CASHIER advance", "Petty cash"]],
    ["  CASH ", ["Cash in hand", "CASHIER advance", "Petty cash"]],
    ["charges", ["Bank charges"]],
    ["zzz", []],
    ["", ["Petty cash", "Cash in hand", "Bank charges", "CASHIER advance", "Rent"]],
  ])("%j", (query, names) => {
    expect(filterLedgers(ledgers, query).map((l) => l.name)).toEqual(names);
  });

  it("lists at most 50, those starting with the query first", () => {
    const many = [
      ...Array.from({ length: 40 }, (_, i) => ledger(`Supplier ${i} cash`, i)),
      ...Array.from({ length: 30 }, (_, i) => ledger(`Cash account ${i}`, 100 + i)),
    ];
    const found = filterLedgers(many, "cash");
    expect(found).toHaveLength(50);
    expect(found[0].name).toBe("Cash account 0");
    expect(found[29].name).toBe("Cash account 29");
    expect(found[30].name).toBe("Supplier 0 cash");
    expect(filterLedgers(many, "")).toEqual(many.slice(0, 50));
  });
});
