"use client";

import type { ReactNode } from "react";
import { toast } from "sonner";
import { PAYMENT_TYPES } from "@/lib/domainConstants";
import { flagText, isFlagSet } from "@/lib/flags";
import type { ColumnMeta, DocumentConfig } from "@/lib/records";
import { mergeClassNames } from "@/lib/uiUtils";
import { formatColumnDate, formatColumnNumber, isEmptyValue, readNumber, readRecordDate } from "./cellValues";
import { DocumentsCellSlot, FlagCellSlot } from "./slots";
import { TableCheckbox } from "./TableCheckbox";
import type { RecordColumn, TableRecord } from "./types";

export const RECONCILE_WITHOUT_REALIZED_DATE = "Cannot check Bank Reconciled if Realized Date is empty";

const STATUS_OPTIONS = ["PENDING", "COMPLETED", "CANCELLED"] as const;

/** The inline choices of the select columns that can be edited in place. */
const INLINE_SELECT_OPTIONS: Readonly<Record<string, readonly string[]>> = {
  paymentType: PAYMENT_TYPES,
  status: STATUS_OPTIONS,
};

export type CellUpdate = (id: string, patch: Record<string, unknown>) => unknown;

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

const stop = (event: { stopPropagation(): void }) => event.stopPropagation();

function plainValue(value: unknown): ReactNode {
  if (isEmptyValue(value) || typeof value === "object") return null;
  return String(value);
}

function ownRenderer<T extends TableRecord>(cell: TableCellInput<T>): ReactNode {
  const render = cell.column?.cell;
  return render ? render({ value: cell.value, record: cell.record, columnId: cell.columnId }) : plainValue(cell.value);
}

function recordId(record: TableRecord): string {
  return record.id === null || record.id === undefined ? "" : String(record.id);
}

/** The realised date that must exist before a record can be marked reconciled. */
function realizedDateOf(record: TableRecord, entityType: string | undefined): unknown {
  if (entityType === "BANK_RECEIPT") return record.realizationDate;
  if (entityType === "BANK_PAYMENT") return record.realizedDate;
  return "realizationDate" in record ? record.realizationDate : record.realizedDate;
}

function FlagCheckbox({
  record,
  columnId,
  value,
  entityType,
  onUpdate,
}: {
  record: TableRecord;
  columnId: string;
  value: unknown;
  entityType: string | undefined;
  onUpdate?: CellUpdate;
}) {
  const checked = isFlagSet(value);
  const blocked = columnId === "bankReconciled" && isEmptyValue(realizedDateOf(record, entityType));
  return (
    <div className="flex items-center justify-center" onClick={stop}>
      <TableCheckbox
        checked={checked}
        aria-label={columnId}
        className={mergeClassNames(blocked && "opacity-50")}
        onCheckedChange={(ticked) => {
          if (blocked && ticked) {
            toast.error(RECONCILE_WITHOUT_REALIZED_DATE);
            return;
          }
          if (!onUpdate) return;
          const patch: Record<string, unknown> = { [columnId]: flagText(ticked) };
          if (columnId === "bankReconciled" && ticked) patch.status = "COMPLETED";
          void onUpdate(recordId(record), patch);
        }}
      />
    </div>
  );
}

function InlineSelect({
  record,
  columnId,
  value,
  options,
  onUpdate,
}: {
  record: TableRecord;
  columnId: string;
  value: unknown;
  options: readonly string[];
  onUpdate: CellUpdate;
}) {
  const current = String(value);
  // The platform's own select: a page holds two per row, and it costs nothing to draw.
  return (
    <select
      aria-label={columnId}
      value={current}
      onClick={stop}
      onChange={(event) => void onUpdate(recordId(record), { [columnId]: event.target.value })}
      className="h-7 w-full cursor-pointer rounded-md border border-input bg-transparent px-1.5 text-xs outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50"
    >
      {!options.includes(current) && <option value={current}>{current}</option>}
      {options.map((option) => (
        <option key={option} value={option}>
          {option}
        </option>
      ))}
    </select>
  );
}

/** The content of one body cell, by the column's type in effect and its format. */
export function renderTableCell<T extends TableRecord>(cell: TableCellInput<T>, meta: ColumnMeta, onUpdate?: CellUpdate): ReactNode {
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
      <FlagCheckbox record={record} columnId={columnId} value={value} entityType={cell.entityType} onUpdate={onUpdate} />
    );
    const flagKind = cell.column?.meta?.tallyFlag;
    if (!flagKind) return fallback;
    return (
      <FlagCellSlot
        entityType={cell.column?.meta?.tallyEntity ?? "BANK_PAYMENT"}
        entityId={recordId(record)}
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
        return <InlineSelect record={record} columnId={columnId} value={value} options={options} onUpdate={onUpdate} />;
      }
      return (
        <span className="inline-flex rounded bg-muted px-1.5 py-0.5 text-[10px] font-semibold uppercase">{String(value)}</span>
      );
    default:
      return ownRenderer(cell);
  }
}
