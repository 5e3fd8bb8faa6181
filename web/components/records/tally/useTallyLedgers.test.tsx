import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DATA_CHANGED, TALLY_SYNC_DONE, emitWindowEvent } from "@/lib/events";
import { announceSignIn, endSession } from "@/lib/session";
import { queryWrapper } from "@/tests/queryWrapper";
import type { TallyLedger } from "./tallyLedgers";

const mocks = vi.hoisted(() => ({ list: vi.fn() }));
vi.mock("@/lib/api", () => ({ listTallyLedgers: (filter: string) => mocks.list(filter) }));

import { useTallyLedgers } from "./useTallyLedgers";

const ledger = (name: string): TallyLedger => ({ id: name, name, parentGroup: "Bank Accounts", closingBalance: null });

/** Each read waits until the test answers it. */
function answers() {
  const pending: { filter: string; answer: (list: TallyLedger[]) => void; fail: () => void }[] = [];
  mocks.list.mockImplementation(
    (filter: string) =>
      new Promise<TallyLedger[]>((resolve, reject) =>
        pending.push({ filter, answer: resolve, fail: () => reject(new Error("offline")) }),
      ),
  );
  return pending;
}

/** The hook for `filter` inside `wrapper` (one cache shared by every render given it). */
const renderLedgers = (wrapper = queryWrapper().wrapper, filter = "payment") =>
  renderHook(() => useTallyLedgers(filter), { wrapper });

beforeEach(() => {
  mocks.list.mockReset();
});

describe("useTallyLedgers", () => {
  it("is loading until the first answer, and reads again with the old list kept after the ledgers changed", async () => {
    const pending = answers();
    const { result } = renderLedgers();
    expect(result.current).toEqual({ ledgers: [], loading: true });
    await act(async () => pending[0].answer([ledger("Petty cash")]));
    expect(result.current).toEqual({ ledgers: [ledger("Petty cash")], loading: false });

    act(() => emitWindowEvent(TALLY_SYNC_DONE));
    await waitFor(() => expect(result.current).toEqual({ ledgers: [ledger("Petty cash")], loading: true }));
    await act(async () => pending[1].answer([ledger("Cash in hand")]));
    expect(result.current).toEqual({ ledgers: [ledger("Cash in hand")], loading: false });
  });

  it("gives an empty list when the read fails, and asks again when next shown", async () => {
    const pending = answers();
    const { wrapper } = queryWrapper();
    const first = renderLedgers(wrapper);
    await act(async () => pending[0].fail());
    expect(first.result.current).toEqual({ ledgers: [], loading: false });
    first.unmount();

    const second = renderLedgers(wrapper);
    await act(async () => pending[1].answer([ledger("Rent")]));
    expect(second.result.current).toEqual({ ledgers: [ledger("Rent")], loading: false });
  });

  it("shows nothing of the filter no longer asked for", async () => {
    const pending = answers();
    const { result, rerender } = renderHook(({ filter }) => useTallyLedgers(filter), {
      initialProps: { filter: "payment" },
      wrapper: queryWrapper().wrapper,
    });
    rerender({ filter: "receipt" });
    expect(result.current.loading).toBe(true);
    await act(async () => pending[0].answer([ledger("Petty cash")]));
    expect(result.current).toEqual({ ledgers: [], loading: true });
    await act(async () => pending[1].answer([ledger("Sales")]));
    expect(pending.map((read) => read.filter)).toEqual(["payment", "receipt"]);
    expect(result.current).toEqual({ ledgers: [ledger("Sales")], loading: false });
  });

  it("reads each filter once for every picker showing it, pending or answered", async () => {
    mocks.list.mockImplementation(async (filter: string) => [ledger(filter)]);
    const { wrapper } = queryWrapper();
    const pickers = [renderLedgers(wrapper), renderLedgers(wrapper), renderLedgers(wrapper, "receipt")];
    await waitFor(() => expect(pickers.every((picker) => !picker.result.current.loading)).toBe(true));
    pickers[0].unmount();
    const later = renderLedgers(wrapper);
    expect(later.result.current).toEqual({ ledgers: [ledger("payment")], loading: false });
    expect(mocks.list.mock.calls).toEqual([["payment"], ["receipt"]]);
  });

  it.each([
    ["a ledger change", () => emitWindowEvent(DATA_CHANGED, { type: "TallyLedger" }), 2],
    ["a change of the accounting settings", () => emitWindowEvent(DATA_CHANGED, { key: "tally" }), 2],
    ["a ledger sync", () => emitWindowEvent(TALLY_SYNC_DONE), 2],
    ["the end of the session", endSession, 2],
    ["the next sign-in", announceSignIn, 2],
    ["a payment change", () => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "update" }), 1],
    ["another settings group", () => emitWindowEvent(DATA_CHANGED, { key: "general" }), 1],
  ])("after %s, a picker shown next reads the ledgers %i time(s) in all", async (_name, happen, reads) => {
    mocks.list.mockImplementation(async () => [ledger(`Cash ${mocks.list.mock.calls.length}`)]);
    const { wrapper } = queryWrapper();
    const first = renderLedgers(wrapper);
    await waitFor(() => expect(first.result.current.ledgers).toEqual([ledger("Cash 1")]));
    first.unmount();
    act(() => happen());

    const next = renderLedgers(wrapper);
    await waitFor(() => expect(next.result.current.loading).toBe(false));
    expect(next.result.current.ledgers).toEqual([ledger(`Cash ${reads}`)]);
    expect(mocks.list).toHaveBeenCalledTimes(reads);
  });
});
