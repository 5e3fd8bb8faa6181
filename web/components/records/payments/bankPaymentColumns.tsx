"use client";

import type { ReactNode } from "react";
import { formatAmount } from "@/lib/formatUtils";
import { CopyNarrationButton } from "../editing/CopyNarrationButton";
import { formatRecordDate } from "../rules/recordDates";
import type { CellRenderContext, RecordColumn } from "../table/types";
import { DEFAULT_PAYMENT_TYPE, paymentRowNarration, type PaymentRow } from "./paymentRules";

type Cell = CellRenderContext<PaymentRow>;

const plain = ({ value }: Cell): ReactNode => (value === null || value === undefined ? "" : String(value));
const shortDate = ({ value }: Cell): ReactNode => formatRecordDate(value, "dd/MM/yy");

/** The narration of a row on one line, the whole text as its tooltip, with a copy button on hover. */
export function PaymentNarrationCell({ row }: { row: PaymentRow }) {
  const text = paymentRowNarration(row);
  if (text === "") return null;
  return (
    <div className="group/narration flex min-w-0 items-center gap-1">
      <span className="min-w-0 flex-1 truncate font-mono text-xs" title={text}>
        {text}
      </span>
      <CopyNarrationButton text={text} className="size-6 opacity-0 group-hover/narration:opacity-100 focus-visible:opacity-100" />
    </div>
  );
}

/** The data columns of the bank payments table, in display order. */
export const bankPaymentColumns: RecordColumn<PaymentRow>[] = [
  { accessorKey: "slNo", header: "SL NO", meta: { type: "number" }, sortFn: "alphanumeric", size: 70, minSize: 70, cell: plain },
  { accessorKey: "pvNo", header: "PV NO.", meta: { type: "number" }, sortFn: "alphanumeric", minSize: 100, cell: plain },
  {
    accessorKey: "paymentType",
    header: "PAYMENT TYPE",
    meta: { type: "select" },
    sortFn: "alphanumeric",
    minSize: 120,
    cell: ({ value }: Cell) => <span className="font-semibold text-primary">{value ? String(value) : DEFAULT_PAYMENT_TYPE}</span>,
  },
  { accessorKey: "pvDate", header: "PV DATE", meta: { type: "date" }, sortFn: "datetime", minSize: 130, cell: shortDate },
  { accessorKey: "chequeNo", header: "CHEQUE", meta: { type: "text" }, sortFn: "alphanumeric", minSize: 100, cell: plain },
  { accessorKey: "chequeDate", header: "CHQ DATE", meta: { type: "date" }, sortFn: "datetime", minSize: 130, cell: shortDate },
  { accessorKey: "ref", header: "Ref", meta: { type: "text" }, sortFn: "alphanumeric", minSize: 150, cell: plain },
  { accessorKey: "favoredTo", header: "FAVORED TO", meta: { type: "text" }, sortFn: "alphanumeric", minSize: 200, cell: plain },
  { accessorKey: "description", header: "DESCRIPTION", meta: { type: "text" }, sortFn: "alphanumeric", minSize: 200, cell: plain },
  {
    accessorKey: "amount",
    header: "AMOUNT",
    meta: { type: "number", format: "decimal-separator" },
    sortFn: "basic",
    minSize: 120,
    cell: ({ value }: Cell) => (
      <div className="text-right tabular-nums">{formatAmount(typeof value === "number" && Number.isFinite(value) ? value : 0)}</div>
    ),
  },
  { accessorKey: "realizedDate", header: "REALIZED DATE", meta: { type: "date" }, sortFn: "datetime", minSize: 150, cell: shortDate },
  { accessorKey: "status", header: "STATUS", meta: { type: "select" }, sortFn: "alphanumeric", minSize: 120, cell: plain },
  {
    accessorKey: "pdcEntry",
    header: "PDC ENTRY",
    meta: { type: "checkbox", tallyFlag: "PDC_ENTRY", tallyEntity: "BANK_PAYMENT" },
    sortFn: "basic",
    minSize: 120,
  },
  {
    accessorKey: "bankEntry",
    header: "BANK ENTRY",
    meta: { type: "checkbox", tallyFlag: "BANK_ENTRY", tallyEntity: "BANK_PAYMENT" },
    sortFn: "basic",
    minSize: 120,
  },
  {
    accessorKey: "bankReconciled",
    header: "BANK RECO",
    meta: { type: "checkbox", tallyFlag: "BANK_RECO", tallyEntity: "BANK_PAYMENT" },
    sortFn: "basic",
    minSize: 120,
  },
  {
    accessorKey: "narration",
    header: "NARRATION",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 300,
    cell: ({ record }: Cell) => <PaymentNarrationCell row={record} />,
  },
];
