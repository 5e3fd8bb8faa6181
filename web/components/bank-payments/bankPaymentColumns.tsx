"use client";

import { formatAmount } from "@/lib/formatUtils";
import { NarrationCell } from "@/components/records/cells/NarrationCell";
import { plainTextCell, shortDateCell } from "@/components/records/cells/textCells";
import type { CellRenderContext, RecordColumn } from "@/components/records/table/types";
import { DEFAULT_PAYMENT_TYPE, paymentRowNarration, type PaymentRow } from "./paymentRules";

type Cell = CellRenderContext<PaymentRow>;

/** The data columns of the bank payments table, in display order. */
export const bankPaymentColumns: RecordColumn<PaymentRow>[] = [
  {
    accessorKey: "slNo",
    header: "SL NO",
    meta: { type: "number" },
    sortFn: "alphanumeric",
    size: 70,
    minSize: 70,
    cell: plainTextCell,
  },
  {
    accessorKey: "pvNo",
    header: "PV NO.",
    meta: { type: "number" },
    sortFn: "alphanumeric",
    minSize: 100,
    cell: plainTextCell,
  },
  {
    accessorKey: "paymentType",
    header: "PAYMENT TYPE",
    meta: { type: "select" },
    sortFn: "alphanumeric",
    minSize: 120,
    cell: ({ value }: Cell) => (
      <span className="font-semibold text-primary">{value ? String(value) : DEFAULT_PAYMENT_TYPE}</span>
    ),
  },
  { accessorKey: "pvDate", header: "PV DATE", meta: { type: "date" }, sortFn: "datetime", minSize: 130, cell: shortDateCell },
  {
    accessorKey: "chequeNo",
    header: "CHEQUE",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 100,
    cell: plainTextCell,
  },
  {
    accessorKey: "chequeDate",
    header: "CHQ DATE",
    meta: { type: "date" },
    sortFn: "datetime",
    minSize: 130,
    cell: shortDateCell,
  },
  { accessorKey: "ref", header: "Ref", meta: { type: "text" }, sortFn: "alphanumeric", minSize: 150, cell: plainTextCell },
  {
    accessorKey: "favoredTo",
    header: "FAVORED TO",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 200,
    cell: plainTextCell,
  },
  {
    accessorKey: "description",
    header: "DESCRIPTION",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 200,
    cell: plainTextCell,
  },
  {
    accessorKey: "amount",
    header: "AMOUNT",
    meta: { type: "number", format: "decimal-separator" },
    sortFn: "basic",
    minSize: 120,
    cell: ({ value }: Cell) => (
      <div className="text-right tabular-nums">
        {formatAmount(typeof value === "number" && Number.isFinite(value) ? value : 0)}
      </div>
    ),
  },
  {
    accessorKey: "realizedDate",
    header: "REALIZED DATE",
    meta: { type: "date" },
    sortFn: "datetime",
    minSize: 150,
    cell: shortDateCell,
  },
  {
    accessorKey: "status",
    header: "STATUS",
    meta: { type: "select" },
    sortFn: "alphanumeric",
    minSize: 120,
    cell: plainTextCell,
  },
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
    cell: ({ record }: Cell) => <NarrationCell text={paymentRowNarration(record)} />,
  },
];
