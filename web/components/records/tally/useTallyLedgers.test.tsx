import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { TALLY_LEDGERS_CHANGED, emitWindowEvent } from "@/lib/events";
import type { TallyLedger } from "./tallyLedgers";

const mocks = vi.hoisted(() => ({ load: vi.fn() }));
vi.mock("./tallyLedgers", () => ({ loadTallyLedgers: (filter: string) => mocks.load(filter) }));

import { useTallyLedgers } from "./useTallyLedgers";

const ledger = (name: string): TallyLedger => ({ id: name, name, parentGroup: "Bank Accounts", closingBalance: null });

/** Each load waits until the test answers it. */
function answers() {
  const pending: { filter: string; answer: (list: TallyLedger[]) => void; fail: () => void }[] = [];
  mocks.load.mockImplementation(
    (filter: string) =>
      new Promise<TallyLedger[]>((resolve, reject) =>
        pending.push({ filter, answer: resolve, fail: () => reject(new Error("offline")) }),
      ),
  );
  return pending;
}

beforeEach(() => {
  mocks.load.mockReset();
});

describe("useTallyLedgers", () => {
  it("is loading until the first answer, and loads again with the old list kept after the ledgers changed", async () => {
    const pending = answers();
    const { result } = renderHook(() => useTallyLedgers("payment"));
    expect(result.current).toEqual({ ledgers: [], loading: true });
    await act(async () => pending[0].answer([ledger("Petty cash")]));
    expect(result.current).toEqual({ ledgers: [ledger("Petty cash")], loading: false });

    act(() => emitWindowEvent(TALLY_LEDGERS_CHANGED));
    expect(result.current).toEqual({ ledgers: [ledger("Petty cash")], loading: true });
    await act(async () => pending[1].answer([ledger("Cash in hand")]));
    expect(result.current).toEqual({ ledgers: [ledger("Cash in hand")], loading: false });
  });

  it("gives an empty list when loading fails", async () => {
    const pending = answers();
    const { result } = renderHook(() => useTallyLedgers("payment"));
    await act(async () => pending[0].fail());
    expect(result.current).toEqual({ ledgers: [], loading: false });
  });

  it("drops the answer for a filter no longer asked for", async () => {
    const pending = answers();
    const { result, rerender } = renderHook(({ filter }) => useTallyLedgers(filter), { initialProps: { filter: "payment" } });
    rerender({ filter: "receipt" });
    expect(result.current.loading).toBe(true);
    await act(async () => pending[0].answer([ledger("Petty cash")]));
    expect(result.current).toEqual({ ledgers: [], loading: true });
    await act(async () => pending[1].answer([ledger("Sales")]));
    expect(pending.map((load) => load.filter)).toEqual(["payment", "receipt"]);
    expect(result.current).toEqual({ ledgers: [ledger("Sales")], loading: false });
  });
});
