import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const listTallyLedgers = vi.fn();
vi.mock("@/lib/api", () => ({
  listTallyLedgers: (filter: string) => listTallyLedgers(filter),
  logger: { error: vi.fn(), debug: vi.fn(), info: vi.fn(), warn: vi.fn() },
}));

import { DATA_CHANGED, TALLY_LEDGERS_CHANGED, TALLY_SYNC_DONE, emitWindowEvent, onWindowEvent } from "@/lib/events";
import { filterLedgers, loadTallyLedgers, resetLedgerCacheForTests, type TallyLedger } from "./tallyLedgers";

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

describe("loadTallyLedgers", () => {
  beforeEach(() => {
    resetLedgerCacheForTests();
    listTallyLedgers.mockReset();
  });
  afterEach(() => resetLedgerCacheForTests());

  it("shares one request per filter, pending or finished", async () => {
    listTallyLedgers.mockResolvedValue([ledger("Cash")]);
    const first = loadTallyLedgers("payment");
    expect(loadTallyLedgers("payment")).toBe(first);
    await first;
    expect(loadTallyLedgers("payment")).toBe(first);
    await loadTallyLedgers("receipt");
    expect(listTallyLedgers.mock.calls).toEqual([["payment"], ["receipt"]]);
  });

  it("drops a failed request so the next load asks again, and passes the failure on", async () => {
    listTallyLedgers.mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce([ledger("Rent")]);
    await expect(loadTallyLedgers("payment")).rejects.toThrow("offline");
    await expect(loadTallyLedgers("payment")).resolves.toEqual([ledger("Rent")]);
    expect(listTallyLedgers).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["a ledger change", DATA_CHANGED, { type: "TallyLedger" }, true],
    ["a change of the accounting settings", DATA_CHANGED, { key: "tally" }, true],
    ["a ledger sync", TALLY_SYNC_DONE, undefined, true],
    ["a payment change", DATA_CHANGED, { type: "BankPayment", action: "update" }, false],
  ] as const)("is emptied by %s", async (_name, event, detail, empties) => {
    listTallyLedgers.mockResolvedValue([]);
    await loadTallyLedgers("payment");
    const announced = vi.fn();
    const stop = onWindowEvent(TALLY_LEDGERS_CHANGED, announced);
    emitWindowEvent(event, detail as never);
    stop();
    await loadTallyLedgers("payment");
    expect(listTallyLedgers).toHaveBeenCalledTimes(empties ? 2 : 1);
    expect(announced).toHaveBeenCalledTimes(empties ? 1 : 0);
  });
});
