"use client";

import { DEFAULT_DATE_FORMAT, parseDateFormat } from "@/lib/dateFormatUtils";
import { amountColumn, dateColumn, narrationColumn, serialColumn, textColumn } from "@/components/records/cells/columnKinds";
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

/** The stored narration, as saved; the deposits table does not build one. */
const storedNarration = (record: DepositRow) => (typeof record.narration === "string" ? record.narration : "");

/** The description: the table engine chooses its sorting itself. */
function descriptionColumn(): RecordColumn<DepositRow> {
  const { sortFn: _engineChooses, ...column } = textColumn<DepositRow>("description", "Description", 250);
  return column;
}

/** The data columns of the daily deposits table, in display order. */
export const bankDailyDepositColumns: RecordColumn<DepositRow>[] = [
  { ...serialColumn<DepositRow>(), header: "Sl No" },
  dateColumn<DepositRow>("date", "Date", 130),
  { ...textColumn<DepositRow>("salesCashDate", "Sales Cash Of", 130), cell: SalesCashDatesCell },
  descriptionColumn(),
  amountColumn<DepositRow>(),
  { ...narrationColumn<DepositRow>(storedNarration), header: "Narration" },
];
