import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { queryWrapper } from "@/tests/queryWrapper";

const mocks = vi.hoisted(() => ({ getBankPayments: vi.fn(), getBankReceipts: vi.fn(), getBankDailyDeposits: vi.fn() }));
vi.mock("@/lib/api", () => ({
  getBankPayments: (year: number) => mocks.getBankPayments(year),
  getBankReceipts: (year: number) => mocks.getBankReceipts(year),
  getBankDailyDeposits: (year: number) => mocks.getBankDailyDeposits(year),
}));

import { DATA_CHANGED, emitWindowEvent, type DataChange } from "@/lib/events";
import { bankPaymentSchema } from "@/lib/types/bankPayment";
import { READ_AGAIN, mergeYearRecordChange, serverKey, useYearRecords } from ".";

type Payment = Record<string, unknown> & { id: string };
const payment = (id: string, fields: Record<string, unknown> = {}): Payment => ({ id, year: 2025, amount: 10, ...fields });
const LIST = [payment("p1", { documents: [{ path: "a.pdf", type: "PV" }] }), payment("p2")];

describe("merging a change into a year's list", () => {
  const merge = (change: DataChange) => mergeYearRecordChange(LIST, change, 2025, bankPaymentSchema);
  const ids = (result: ReturnType<typeof merge>) => (result === READ_AGAIN ? READ_AGAIN : result.map((record) => record.id));

  it.each<[string, DataChange, unknown]>([
    ["a record created in the year is added", { action: "create", data: payment("p3") }, ["p1", "p2", "p3"]],
    ["a record created in another year is not", { action: "create", data: payment("p3", { year: 2024 }) }, ["p1", "p2"]],
    ["a create of a record already there adds nothing", { action: "create", data: payment("p2") }, ["p1", "p2"]],
    ["a delete removes its record", { action: "delete", id: "p1" }, ["p2"]],
    ["a batch delete removes its records", { action: "batch_delete", ids: ["p1", "p2", "p9"] }, []],
    ["a delete of a record not there changes nothing", { action: "delete", id: "p9" }, ["p1", "p2"]],
    [
      "a created record that does not read as a payment is read again",
      { action: "create", data: { id: "p3", amount: 1 } },
      READ_AGAIN,
    ],
    ["a create without its record is read again", { action: "create" }, READ_AGAIN],
    ["a local notice without an action changes nothing", {}, ["p1", "p2"]],
    ["a delete names its record by a number as well", { action: "delete", id: 2 as unknown as string }, ["p1", "p2"]],
    [
      "a create of a record there under a number id adds nothing",
      { action: "create", data: { ...payment("p2"), id: "p2" } },
      ["p1", "p2"],
    ],
    ["an update without its record is read again", { action: "update", id: "p1" }, READ_AGAIN],
    [
      "an attachment without its type is read again",
      { action: "attachment_uploaded", record_id: "p1", file_path: "z.pdf" },
      READ_AGAIN,
    ],
    ["an action this cannot apply is read again", { action: "import", data: [] }, READ_AGAIN],
  ])("%s", (_name, change, expected) => {
    expect(ids(merge({ type: "BankPayment", ...change }))).toEqual(expected);
  });

  it("lays an update's fields over its record, keeping the record's documents when the change has none", () => {
    const merged = merge({ type: "BankPayment", action: "update", id: "p1", data: { amount: 25, documents: null } });
    expect(merged).not.toBe(READ_AGAIN);
    expect((merged as typeof LIST)[0]).toEqual({ ...LIST[0], amount: 25 });
    expect((merged as typeof LIST)[1]).toBe(LIST[1]);
  });

  it.each<[string, DataChange]>([
    ["the same values again", { action: "update", id: "p2", data: payment("p2") }],
    ["an update of a record not in the list", { action: "update", id: "p9", data: payment("p9") }],
    [
      "an attachment already among its record's documents",
      { action: "attachment_uploaded", record_id: "p1", file_path: "a.pdf", sub_type: "PV" },
    ],
  ])("gives back the same list for %s", (_name, change) => {
    expect(merge({ type: "BankPayment", ...change })).toBe(LIST);
  });

  it("adds an uploaded attachment to its record's documents", () => {
    const merged = merge({
      type: "BankPayment",
      action: "attachment_uploaded",
      record_id: "p2",
      file_path: "b.pdf",
      sub_type: "INV",
    });
    expect((merged as typeof LIST)[1].documents).toEqual([{ path: "b.pdf", type: "INV" }]);
  });

  it("reads the list again rather than keep an update that leaves its record unreadable", () => {
    expect(merge({ type: "BankPayment", action: "update", id: "p1", data: { amount: "ten" } })).toBe(READ_AGAIN);
  });

  it("never changes the given records or the change's own", () => {
    const before = structuredClone(LIST);
    const data = payment("p3");
    const merged = merge({ type: "BankPayment", action: "create", data }) as typeof LIST;
    expect(merged.at(-1)).not.toBe(data);
    merge({ type: "BankPayment", action: "update", id: "p1", data: { amount: 1 } });
    merge({ type: "BankPayment", action: "attachment_uploaded", record_id: "p1", file_path: "n.pdf", sub_type: "X" });
    expect(LIST).toEqual(before);
  });
});

describe("a year's records shared through the cache", () => {
  beforeEach(() => {
    mocks.getBankPayments.mockReset().mockImplementation(async (year: number) => [payment(`p${year}`, { year })]);
  });

  /** Two readers of the year's payments, as the dashboard and the payments page are. */
  async function twoReaders() {
    const { client, wrapper } = queryWrapper();
    const first = renderHook(() => useYearRecords("payments", 2025), { wrapper });
    const second = renderHook(() => useYearRecords("payments", 2025), { wrapper });
    await waitFor(() => expect(second.result.current.data).toHaveLength(1));
    return { client, first, second };
  }
  const idsOf = (data: { id: string }[] | undefined) => data?.map((record) => record.id);

  it("is read once for every reader, and a pushed change reaches them all without a read", async () => {
    const { client, first, second } = await twoReaders();
    expect(mocks.getBankPayments).toHaveBeenCalledTimes(1);
    const readAt = client.getQueryState(serverKey("get_bank_payments", { year: 2025 }))!.dataUpdatedAt;

    act(() => emitWindowEvent(DATA_CHANGED, { type: "BANK_PAYMENT", action: "create", data: payment("new") }));
    await waitFor(() => expect(idsOf(first.result.current.data)).toEqual(["p2025", "new"]));
    expect(idsOf(second.result.current.data)).toEqual(["p2025", "new"]);
    expect(mocks.getBankPayments).toHaveBeenCalledTimes(1);
    // A merged change keeps the time of the read.
    expect(client.getQueryState(serverKey("get_bank_payments", { year: 2025 }))!.dataUpdatedAt).toBe(readAt);
  });

  it("reads the year again when a change cannot be merged exactly, and leaves other kinds alone", async () => {
    const { first } = await twoReaders();
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankReceipt", action: "create", data: payment("r1") }));
    expect(mocks.getBankPayments).toHaveBeenCalledTimes(1);

    mocks.getBankPayments.mockResolvedValue([payment("p2025"), payment("p-server")]);
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "reconciled", id: "p2025" }));
    await waitFor(() => expect(idsOf(first.result.current.data)).toEqual(["p2025", "p-server"]));
    expect(mocks.getBankPayments).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["a first read", false],
    ["a read again (a reconnection)", true],
  ])(
    "keeps a change merged while %s is on its way, whose answer predates it, and reads the year once more",
    async (_name, readAgain) => {
      const { client, wrapper } = queryWrapper();
      const key = serverKey("get_bank_payments", { year: 2025 });
      // The read on its way was answered by the server before the create.
      let answer: (records: Payment[]) => void = () => undefined;
      const answeredBefore = () => new Promise<Payment[]>((resolve) => (answer = resolve));
      if (!readAgain) mocks.getBankPayments.mockImplementationOnce(answeredBefore);
      const reader = renderHook(() => useYearRecords("payments", 2025), { wrapper });
      if (readAgain) {
        await waitFor(() => expect(reader.result.current.data).toHaveLength(1));
        mocks.getBankPayments.mockImplementationOnce(answeredBefore);
        void client.invalidateQueries({ queryKey: key });
      }
      await waitFor(() => expect(client.getQueryState(key)?.fetchStatus).toBe("fetching"));
      const calls = mocks.getBankPayments.mock.calls.length;
      mocks.getBankPayments.mockResolvedValue([payment("p2025"), payment("new")]);

      act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: payment("new") }));
      act(() => answer([payment("p2025")]));
      await waitFor(() => expect(idsOf(reader.result.current.data)).toEqual(["p2025", "new"]));
      expect(mocks.getBankPayments).toHaveBeenCalledTimes(calls + 1);
      // Once every read has answered, the create is still there.
      await waitFor(() => expect(client.getQueryState(key)?.fetchStatus).toBe("idle"));
      expect(idsOf(reader.result.current.data)).toEqual(["p2025", "new"]);
    },
  );

  it("merges a change into every cached year, each by its own year", async () => {
    const { wrapper } = queryWrapper();
    const thisYear = renderHook(() => useYearRecords("payments", 2025), { wrapper });
    const lastYear = renderHook(() => useYearRecords("payments", 2024), { wrapper });
    await waitFor(() => expect(lastYear.result.current.data).toHaveLength(1));
    await waitFor(() => expect(thisYear.result.current.data).toHaveLength(1));
    act(() => emitWindowEvent(DATA_CHANGED, { type: "BankPayment", action: "create", data: payment("late", { year: 2024 }) }));
    await waitFor(() => expect(idsOf(lastYear.result.current.data)).toEqual(["p2024", "late"]));
    expect(idsOf(thisYear.result.current.data)).toEqual(["p2025"]);
  });
});
