"use client";

// Builders of the column definitions the records pages share: a page lists
// its columns as calls of these, each naming only what differs (key, header,
// width), and the builder adds the type, sort and own cell of that kind.

import type { TallyFlagKind } from "@/lib/types";
import type { BankEntityType } from "@/lib/domainConstants";
import { formatAmount } from "@/lib/formatUtils";
import type { CellRenderContext, RecordColumn, TableRecord } from "../table/types";
import { NarrationCell } from "./NarrationCell";
import { plainTextCell, shortDateCell } from "./textCells";

/** A column of text shown as it is (type text unless said otherwise). */
export function textColumn<T extends TableRecord>(
  key: string,
  header: string,
  minSize: number,
  type: "text" | "number" | "select" = "text",
): RecordColumn<T> {
  return { accessorKey: key, header, meta: { type }, sortFn: "alphanumeric", minSize, cell: plainTextCell };
}

/** The serial number: fixed at 70 pixels. */
export function serialColumn<T extends TableRecord>(): RecordColumn<T> {
  return { ...textColumn<T>("slNo", "SL NO", 70, "number"), size: 70 };
}

/** A calendar date, shown dd/MM/yy. */
export function dateColumn<T extends TableRecord>(key: string, header: string, minSize: number): RecordColumn<T> {
  return { accessorKey: key, header, meta: { type: "date" }, sortFn: "datetime", minSize, cell: shortDateCell };
}

/** The payment type: the value, or the default type when empty, bold in the primary colour. */
export function paymentTypeColumn<T extends TableRecord>(minSize: number, fallback: string): RecordColumn<T> {
  return {
    ...textColumn<T>("paymentType", "PAYMENT TYPE", minSize, "select"),
    cell: ({ value }: CellRenderContext<T>) => (
      <span className="font-semibold text-primary">{value ? String(value) : fallback}</span>
    ),
  };
}

/** The amount in AED with two decimals, right-aligned (none shows 0.00). */
export function amountColumn<T extends TableRecord>(): RecordColumn<T> {
  return {
    accessorKey: "amount",
    header: "AMOUNT",
    meta: { type: "number", format: "decimal-separator" },
    sortFn: "basic",
    minSize: 120,
    cell: ({ value }: CellRenderContext<T>) => (
      <div className="text-right tabular-nums">
        {formatAmount(typeof value === "number" && Number.isFinite(value) ? value : 0)}
      </div>
    ),
  };
}

/**
 * A posting flag: the flag cell of the posting context. `noCellEdit` for a
 * kind whose update request does not carry the flag.
 */
export function flagColumn<T extends TableRecord>(
  key: string,
  header: string,
  flag: { kind: TallyFlagKind; entity: BankEntityType; noCellEdit?: boolean },
): RecordColumn<T> {
  return {
    accessorKey: key,
    header,
    meta: { type: "checkbox", tallyFlag: flag.kind, tallyEntity: flag.entity },
    sortFn: "basic",
    minSize: 120,
    noCellEdit: flag.noCellEdit,
  };
}

/** The narration, as the page works it out for a row, with its copy button. */
export function narrationColumn<T extends TableRecord>(narrationOf: (record: T) => string): RecordColumn<T> {
  return {
    accessorKey: "narration",
    header: "NARRATION",
    meta: { type: "text" },
    sortFn: "alphanumeric",
    minSize: 300,
    cell: ({ record }: CellRenderContext<T>) => <NarrationCell text={narrationOf(record)} />,
  };
}
