// The year of payments and the payments table's columns the web benchmarks
// draw: the table benchmark and the documents benchmark.

import { isFlagSet } from "@/lib/flags";
import { columnValuesFilterFn } from "@/components/records/header/columnValuesFilter";
import { buildPaymentNarration } from "@/components/records/rules/narrationBuilders";
import type { RecordColumn, TableRecord } from "@/components/records/table/types";
import { DEMO_DESCRIPTIONS, DEMO_PAYEES } from "../../../test-server/src/demoBasics.ts";

export interface Payment extends TableRecord {
  id: string;
  year: number;
  slNo: string;
  paymentType: string;
  pvNo: string;
  pvDate: string | null;
  chequeNo: string | null;
  chequeDate: string | null;
  ref: string;
  favoredTo: string;
  description: string;
  amount: number;
  realizedDate: string | null;
  status: string;
  pdcEntry: string;
  bankEntry: string;
  bankReconciled: string;
  narration: string;
  documents: unknown[];
}

const TYPES = ["CHEQUE", "CHEQUE", "CHEQUE", "TT", "CASH"];

function day(year: number, dayOfYear: number): string {
  return new Date(Date.UTC(year, 0, 1 + dayOfYear)).toISOString();
}

export function makePayments(count: number, year = 2025): Payment[] {
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  return Array.from({ length: count }, (_, i) => {
    const paymentType = TYPES[i % TYPES.length];
    const pvDay = Math.floor((i * 365) / count);
    const settled = next() < 0.7;
    return {
      id: `pay-${i + 1}`,
      year,
      slNo: String(i + 1),
      paymentType,
      pvNo: String(10000 + i),
      pvDate: day(year, pvDay),
      chequeNo: paymentType === "TT" ? null : String(100000 + i).padStart(6, "0"),
      chequeDate: paymentType === "TT" ? null : day(year, Math.min(364, pvDay + Math.floor(next() * 20))),
      ref: paymentType === "TT" ? `TT/${year}/${i}` : "",
      favoredTo: DEMO_PAYEES[Math.floor(next() * DEMO_PAYEES.length)],
      description: DEMO_DESCRIPTIONS[Math.floor(next() * DEMO_DESCRIPTIONS.length)],
      amount: Math.round((500 + next() * 49500) * 100) / 100,
      realizedDate: settled ? day(year, Math.min(364, pvDay + 25)) : null,
      status: settled ? "COMPLETED" : "PENDING",
      pdcEntry: settled ? "Yes" : "",
      bankEntry: settled ? "Yes" : "",
      bankReconciled: settled && next() < 0.7 ? "Yes" : "",
      narration: "",
      documents: [],
    };
  });
}

const col = (accessorKey: string, header: string, extra: Partial<RecordColumn<Payment>> = {}): RecordColumn<Payment> => ({
  accessorKey,
  header,
  filterFn: columnValuesFilterFn,
  sortFn: "alphanumeric",
  ...extra,
});

export const paymentColumns: RecordColumn<Payment>[] = [
  col("slNo", "SL NO", { meta: { type: "number" }, size: 70, minSize: 70 }),
  col("pvNo", "PV NO.", { meta: { type: "number" }, minSize: 100 }),
  col("paymentType", "PAYMENT TYPE", { meta: { type: "select" }, minSize: 120 }),
  col("pvDate", "PV DATE", { meta: { type: "date" }, sortFn: "datetime", minSize: 130 }),
  col("chequeNo", "CHEQUE", { meta: { type: "text" }, minSize: 100 }),
  col("chequeDate", "CHQ DATE", { meta: { type: "date" }, sortFn: "datetime", minSize: 130 }),
  col("ref", "Ref", { meta: { type: "text" }, minSize: 150 }),
  col("favoredTo", "FAVORED TO", { meta: { type: "text" }, minSize: 200 }),
  col("description", "DESCRIPTION", { meta: { type: "text" }, minSize: 200 }),
  col("amount", "AMOUNT", { meta: { type: "number", format: "decimal-separator" }, sortFn: "basic", minSize: 120 }),
  col("realizedDate", "REALIZED DATE", { meta: { type: "date" }, sortFn: "datetime", minSize: 150 }),
  col("status", "STATUS", { meta: { type: "select" }, minSize: 120 }),
  col("pdcEntry", "PDC ENTRY", {
    meta: { type: "checkbox", tallyFlag: "PDC_ENTRY", tallyEntity: "BANK_PAYMENT" },
    sortFn: "basic",
    minSize: 120,
  }),
  col("bankEntry", "BANK ENTRY", {
    meta: { type: "checkbox", tallyFlag: "BANK_ENTRY", tallyEntity: "BANK_PAYMENT" },
    sortFn: "basic",
    minSize: 120,
  }),
  col("bankReconciled", "BANK RECO", {
    meta: { type: "checkbox", tallyFlag: "BANK_RECO", tallyEntity: "BANK_PAYMENT" },
    sortFn: "basic",
    minSize: 120,
  }),
  col("narration", "NARRATION", {
    meta: { type: "text" },
    minSize: 300,
    cell: ({ record }) => {
      const built = buildPaymentNarration({
        ...record,
        pdcEntry: isFlagSet(record.pdcEntry),
        bankEntry: isFlagSet(record.bankEntry),
        bankReconciled: isFlagSet(record.bankReconciled),
      });
      return <span className="font-mono text-xs">{built}</span>;
    },
  }),
];
