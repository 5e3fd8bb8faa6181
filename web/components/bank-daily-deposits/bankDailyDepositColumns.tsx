"use client";

import { DEFAULT_DATE_FORMAT, parseDateFormat } from "@/lib/dateFormatUtils";
import { formatAmount } from "@/lib/formatUtils";
import { NarrationCell } from "@/components/records/cells/NarrationCell";
import { plainTextCell, shortDateCell } from "@/components/records/cells/textCells";
import type { CellRenderContext, RecordColumn } from "@/components/records/table/types";
import type { DepositRow } from "./depositRules";
import { salesCashDateList, salesCashDisplayText } from "./salesCashDates";

type Cell = CellRenderContext<DepositRow>;

const SHORT_DATE = parseDateFormat(DEFAULT_DATE_FORMAT);

/** The sales-cash dates as dd/MM/yy: one as plain text, several as small tags in a wrapping line. */
function SalesCashDatesCell({ value }: Cell) {
  const parts = salesCashDateList(typeof value === "string" ? value : null);
  if (parts.length === 0) return null;
  if (parts.length === 1) return <>{salesCashDisplayText(parts[0], SHORT_DATE)}</>;
  return (
    <div className="flex flex-wrap gap-1">
      {parts.map((part, index) => (
        <span key={`${part}-${index}`} className="rounded bg-muted px-1.5 py-0.5 font-mono text-xs">
          {salesCashDisplayText(part, SHORT_DATE)}
        </span>
      ))}
    </div>
  );
}

/** The data columns of the daily deposits table, in display order. */
export const bankDailyDepositColumns: RecordColumn<DepositRow>[] = [
  {
    accessorKey: "slNo",
    header: "Sl No",
    meta: { type: "number" },
    sortFn: "alphanumeric",
    size: 70,
    minSize: 70,
    cell: plainTextCell,
  },
  { accessorKey: "date", header: "Date", meta: { type: "date" }, sortFn: "datetime", minSize: 130, cell: shortDateCell },
  {
    accessorKey: "salesCashDate",
    header: "Sales Cash Of",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 130,
    cell: SalesCashDatesCell,
  },
  // The table engine chooses the description's sorting itself.
  { accessorKey: "description", header: "Description", meta: { type: "text" }, minSize: 250, cell: plainTextCell },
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
    accessorKey: "narration",
    header: "Narration",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 300,
    cell: ({ value }: Cell) => <NarrationCell text={typeof value === "string" ? value : ""} />,
  },
];
