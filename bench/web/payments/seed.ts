// The payments the page benchmarks seed the stand-in server with, and how
// they print their timings.

import { randomUUID } from "node:crypto";
import { demoPayments } from "../../../test-server/src/demo.ts";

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

export function summary(name: string, values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  const median = sorted.length % 2 ? sorted[Math.floor(middle)] : (sorted[middle - 1] + sorted[middle]) / 2;
  const ms = (value: number) => `${value.toFixed(0).padStart(5)} ms`;
  return `${name.padEnd(52)} median ${ms(median)}  min ${ms(sorted[0])}  max ${ms(sorted.at(-1)!)}  (${values.length} runs)`;
}
