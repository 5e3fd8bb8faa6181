import { describe, expect, it, vi } from "vitest";
import { bankPaymentSchema } from "../types/bankPayment";
import { ReplyShapeError, checkListInSlices, checkReply } from "./replies";
import { z } from "zod";

vi.mock("../logger", () => ({ logger: { error: vi.fn(), warn: vi.fn(), info: vi.fn(), debug: vi.fn() } }));

const payment = (id: number) => ({ id: `p${id}`, year: 2025, amount: id, pvDate: "2025-03-01T00:00:00.000Z" });
const list = (count: number) => Array.from({ length: count }, (_, index) => payment(index));

describe("a list checked in slices", () => {
  it("gives what a check of the whole list gives", async () => {
    const reply = list(50);
    expect(await checkListInSlices("get_bank_payments", bankPaymentSchema, reply, 0)).toEqual(
      checkReply("get_bank_payments", z.array(bankPaymentSchema), reply),
    );
  });

  it("gives back the reply's own records, keys the schema does not name included", async () => {
    const reply = [{ ...payment(0), addedByServer: "kept" }, payment(1)];
    const checked = await checkListInSlices("get_bank_payments", bankPaymentSchema, reply, 0);
    expect(checked).toHaveLength(2);
    checked.forEach((record, index) => expect(record).toBe(reply[index]));
    expect(checked[0]).toMatchObject({ addedByServer: "kept" });
  });

  it.each([
    ["a record that does not match", [...list(5), { ...payment(5), amount: "five" }, { ...payment(6), pvDate: "soon" }]],
    ["a reply that is no list", { records: [] }],
  ])("fails on %s with the whole check's message", async (_name, reply) => {
    const whole = (() => {
      try {
        checkReply("get_bank_payments", z.array(bankPaymentSchema), reply);
      } catch (failure) {
        return failure as ReplyShapeError;
      }
    })();
    expect(whole).toBeInstanceOf(ReplyShapeError);
    await expect(checkListInSlices("get_bank_payments", bankPaymentSchema, reply, 0)).rejects.toThrow(whole!.message);
  });

  it("lets other tasks run between its slices, and none inside one", async () => {
    const ran: string[] = [];
    const counting = bankPaymentSchema.transform((record) => {
      ran.push(record.id);
      return record;
    });
    let ticking = true;
    const tick = () =>
      setTimeout(() => {
        ran.push("task");
        if (ticking) tick();
      }, 0);
    tick();
    const records = (from: number) => ran.slice(from).filter((entry) => entry !== "task");
    const between = (from: number) => ran.slice(ran.indexOf("p0", from), ran.indexOf("p2", from) + 1);

    await checkListInSlices("get_bank_payments", counting, list(3), 0);
    expect(records(0)).toEqual(["p0", "p1", "p2"]);
    // A slice of no time checks one record: other tasks run between each.
    expect(between(0)).toEqual(["p0", "task", "p1", "task", "p2"]);

    const second = ran.length;
    await checkListInSlices("get_bank_payments", counting, list(3), 60_000);
    ticking = false;
    expect(between(second)).toEqual(["p0", "p1", "p2"]);
  });
});
