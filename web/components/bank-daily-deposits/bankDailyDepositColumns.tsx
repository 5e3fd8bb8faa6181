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

/** A right-aligned amount in the "en-AE" format with two decimals (0.00 for none). */
function AmountCell({ value }: Cell) {
  const amount = typeof value === "number" && Number.isFinite(value) ? value : 0;
  return <div className="text-right tabular-nums">{formatAmount(amount)}</div>;
}

/** The stored narration, as saved; the deposits table does not build one. */
const StoredNarrationCell = ({ value }: Cell) => <NarrationCell text={typeof value === "string" ? value : ""} />;

type ColumnType = NonNullable<RecordColumn["meta"]>;

/** One column: its key, header, type, sort function (none: the engine's own) and minimum width. */
function depositColumn(
  accessorKey: string,
  header: string,
  meta: ColumnType,
  sortFn: RecordColumn["sortFn"],
  minSize: number,
  cell: RecordColumn<DepositRow>["cell"],
): RecordColumn<DepositRow> {
  return { accessorKey, header, meta, ...(sortFn ? { sortFn } : {}), minSize, cell };
}

/** The data columns of the daily deposits table, in display order. */
export const bankDailyDepositColumns: RecordColumn<DepositRow>[] = [
  { ...depositColumn("slNo", "Sl No", { type: "number" }, "alphanumeric", 70, plainTextCell), size: 70 },
  depositColumn("date", "Date", { type: "date" }, "datetime", 130, shortDateCell),
  depositColumn("salesCashDate", "Sales Cash Of", { type: "text" }, "alphanumeric", 130, SalesCashDatesCell),
  depositColumn("description", "Description", { type: "text" }, undefined, 250, plainTextCell),
  depositColumn("amount", "AMOUNT", { type: "number", format: "decimal-separator" }, "basic", 120, AmountCell),
  depositColumn("narration", "Narration", { type: "text" }, "alphanumeric", 300, StoredNarrationCell),
];
