"use client";

import type { ReactNode } from "react";
import { PAYMENT_TYPES } from "@/lib/domainConstants";
import type { ColumnMeta, DocumentConfig } from "@/lib/types";
import { formatColumnDate, formatColumnNumber, isEmptyValue, readNumber, readRecordDate } from "./cellValues";
import { recordIdText, type CellUpdate } from "../cells/cellUpdate";
import { FlagCheckboxCell } from "../cells/FlagCheckboxCell";
import { InlineSelectCell } from "../cells/InlineSelectCell";
import { TallyFlagCell } from "../tally/TallyFlagCell";
import { DocumentsCellSlot } from "./slots";
import type { RecordColumn, TableRecord } from "./types";

export type { CellUpdate } from "../cells/cellUpdate";

const STATUS_OPTIONS = ["PENDING", "COMPLETED", "CANCELLED"] as const;

/** The inline choices of the select columns that can be edited in place. */
const INLINE_SELECT_OPTIONS: Readonly<Record<string, readonly string[]>> = {
  paymentType: PAYMENT_TYPES,
  status: STATUS_OPTIONS,
};

export interface TableCellInput<T extends TableRecord = TableRecord> {
  value: unknown;
  record: T;
  columnId: string;
  column?: RecordColumn<T>;
  /** The table's entity type. */
  entityType?: string;
  /** For the documents column. */
  documentConfigs?: readonly DocumentConfig[];
}

function plainValue(value: unknown): ReactNode {
  if (isEmptyValue(value) || typeof value === "object") return null;
  return String(value);
}

function ownRenderer<T extends TableRecord>(cell: TableCellInput<T>): ReactNode {
  const render = cell.column?.cell;
  return render ? render({ value: cell.value, record: cell.record, columnId: cell.columnId }) : plainValue(cell.value);
}

/** The content of one body cell, by the column's type in effect and its format. */
export function renderTableCell<T extends TableRecord>(
  cell: TableCellInput<T>,
  meta: ColumnMeta,
  onUpdate?: CellUpdate,
): ReactNode {
  const { value, record, columnId } = cell;

  if (meta.type === "docs") {
    return (
      <DocumentsCellSlot
        record={record}
        entityType={cell.entityType}
        documents={value}
        documentConfigs={cell.documentConfigs ?? []}
      />
    );
  }

  if (meta.type === "checkbox") {
    const fallback = (
      <FlagCheckboxCell record={record} columnId={columnId} value={value} entityType={cell.entityType} onUpdate={onUpdate} />
    );
    const flagKind = cell.column?.meta?.tallyFlag;
    if (!flagKind) return fallback;
    return (
      <TallyFlagCell
        entityType={cell.column?.meta?.tallyEntity ?? cell.entityType ?? "BANK_PAYMENT"}
        entityId={recordIdText(record)}
        flagKind={flagKind}
        value={value}
        row={record}
        isPending={false}
        fallback={fallback}
      />
    );
  }

  if (isEmptyValue(value)) return ownRenderer(cell);

  switch (meta.type) {
    case "number": {
      const number = readNumber(value);
      if (number === null) return ownRenderer(cell);
      const shown = columnId === "chequeNo" ? String(value) : formatColumnNumber(number, meta.format);
      return <div className="text-right tabular-nums">{shown}</div>;
    }
    case "date":
      return readRecordDate(value) ? formatColumnDate(value, meta.format) : ownRenderer(cell);
    case "select":
      if (onUpdate && INLINE_SELECT_OPTIONS[columnId]) {
        const options = INLINE_SELECT_OPTIONS[columnId];
        return <InlineSelectCell record={record} columnId={columnId} value={value} options={options} onUpdate={onUpdate} />;
      }
      return (
        <span className="inline-flex rounded bg-muted px-1.5 py-0.5 text-[10px] font-semibold uppercase">{String(value)}</span>
      );
    default:
      return ownRenderer(cell);
  }
}
