// The records the page benchmarks seed the stand-in server with (payments,
// receipts patterned on them, and daily deposits), and how they print their
// timings.

import { randomUUID } from "node:crypto";
import { demoPayments } from "../../../test-server/src/demo.ts";
import type { BankRecord } from "../../../test-server/src/store.ts";

/** `count` payments of the year, patterned on the demonstration data, with unique numbers. */
export function payments(count: number, year: number) {
  const pattern = demoPayments(year, new Date());
  return Array.from({ length: count }, (_, index) => {
    const base = pattern[index % pattern.length];
    return {
      ...base,
      id: randomUUID(),
      slNo: String(index + 1),
      pvNo: String(100_000 + index),
      chequeNo: base.chequeNo ? String(index).padStart(6, "0") : base.chequeNo,
    };
  });
}

/** `count` receipts of the year, patterned on the demonstration payments, with unique cheque numbers. */
export function receipts(count: number, year: number) {
  return (payments(count, year) as BankRecord[]).map((payment, index) => ({
    id: payment.id,
    year,
    slNo: payment.slNo,
    paymentType: payment.paymentType,
    chequeNo: payment.chequeNo,
    bank: "Emirates NBD",
    chequeDate: payment.chequeDate,
    favouredTo: "Main Account",
    ref: `INV-${index + 1}`,
    party: payment.favoredTo,
    amount: payment.amount,
    depDate: payment.pvDate,
    realizationDate: payment.realizedDate,
    billNo: String(5000 + index),
    status: payment.status,
    bankEntry: payment.bankEntry,
    bankReconciled: payment.bankReconciled,
    remarks: "",
    narration: payment.narration,
    documents: payment.documents,
    createdBy: payment.createdBy,
    createdAt: payment.createdAt,
    updatedBy: payment.updatedBy,
    updatedAt: payment.updatedAt,
  }));
}

/** `count` daily deposits of the year, one to three a day, each carrying the one or two days of sales cash before it. */
export function deposits(count: number, year: number) {
  const start = Date.UTC(year, 0, 2);
  const days = 360;
  return Array.from({ length: count }, (_, index) => {
    const dayMs = start + Math.floor((index / count) * days) * 86_400_000;
    const day = (offset: number) => new Date(dayMs - offset * 86_400_000).toISOString().slice(0, 10);
    const salesCashDate = index % 3 === 0 ? `${day(2)},${day(1)}` : day(1);
    const amount = 500 + ((index * 137) % 9_500) + (index % 4) * 0.25;
    const description = index % 5 === 0 ? "Branch takings" : "Shop sales cash";
    const date = new Date(dayMs).toISOString();
    return {
      id: randomUUID(),
      year,
      slNo: String(index + 1),
      date,
      salesCashDate,
      amount,
      description,
      narration: `SALES CASH DT: ${salesCashDate} (${description}) DEPOSITED AED ${amount.toFixed(2)}`,
      documents: [],
      createdBy: "Bench",
      createdAt: date,
      updatedBy: "Bench",
      updatedAt: date,
    };
  });
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  return sorted.length % 2 ? sorted[Math.floor(middle)] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function summary(name: string, values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const ms = (value: number) => `${value.toFixed(0).padStart(5)} ms`;
  return `${name.padEnd(66)} median ${ms(median(values))}  min ${ms(sorted[0])}  max ${ms(sorted.at(-1)!)}  (${values.length} runs)`;
}
