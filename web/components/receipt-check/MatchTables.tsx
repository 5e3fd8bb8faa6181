"use client";

// The three tables of the receipt check: the matched receipts to choose
// from, and the receipts without a voucher or left out, with their reasons.

import { Checkbox } from "@/components/ui/checkbox";
import {
  EmptyText,
  VIRTUAL_TABLE_HEAD,
  VirtualTable,
  type VirtualRowLook,
  type VirtualTableProps,
} from "@/components/ui/VirtualTable";
import type { TallyMatchItem, TallyMatchReceipt } from "@/lib/types";
import { cn } from "@/lib/utils";
import { ChangesCell, EvidenceCell, ReceiptCell, VoucherCell, WarningsCell } from "./MatchCells";
import { receiptName } from "./tallyMatchRules";

const HEAD = VIRTUAL_TABLE_HEAD;
const CELL = "px-2 py-2 align-top";
/** A year can hold thousands of receipts: only the rows near the view are drawn, the others counted at this height. */
const ESTIMATED_ROW_HEIGHT = 72;

export interface MatchedTableProps {
  visible: readonly TallyMatchItem[];
  chosen: ReadonlySet<string>;
  everyVisibleChosen: boolean;
  disabled: boolean;
  onToggle: (id: string) => void;
  onToggleAll: () => void;
}

/** A table of receipts that draws only the rows near the view, in its own scrolling box. */
function ReceiptRowsTable<T extends { receipt: TallyMatchReceipt }>(
  props: Pick<VirtualTableProps<T>, "items" | "testId" | "head" | "row">,
) {
  return <VirtualTable {...props} keyOf={receiptId} estimatedRowHeight={ESTIMATED_ROW_HEIGHT} />;
}

const receiptId = (item: { receipt: TallyMatchReceipt }) => item.receipt.id;

export function MatchedTable({ visible, chosen, everyVisibleChosen, disabled, onToggle, onToggleAll }: MatchedTableProps) {
  const someChosen = visible.some((item) => chosen.has(item.receipt.id));
  const head = (
    <>
      <th className={cn(HEAD, "w-8")}>
        <Checkbox
          aria-label="Select all matched receipts"
          checked={everyVisibleChosen ? true : someChosen ? "indeterminate" : false}
          disabled={disabled}
          onCheckedChange={onToggleAll}
        />
      </th>
      <th className={HEAD}>Receipt</th>
      <th className={HEAD}>Match evidence</th>
      <th className={HEAD}>Tally voucher</th>
      <th className={HEAD}>Old → new</th>
      <th className={HEAD}>Warnings</th>
    </>
  );
  const row = (item: TallyMatchItem): VirtualRowLook => {
    const isChosen = chosen.has(item.receipt.id);
    return {
      data: { "data-receipt-id": item.receipt.id, "data-chosen": isChosen },
      className: cn(isChosen && "bg-primary/5"),
      cells: (
        <>
          <td className={CELL}>
            <Checkbox
              aria-label={`Select receipt ${receiptName(item.receipt)}`}
              checked={isChosen}
              disabled={disabled}
              onCheckedChange={() => onToggle(item.receipt.id)}
            />
          </td>
          <td className={CELL}>
            <ReceiptCell receipt={item.receipt} />
          </td>
          <td className={cn(CELL, "max-w-72")}>
            <EvidenceCell tier={item.tier} evidence={item.evidence} />
          </td>
          <td className={CELL}>
            <VoucherCell voucher={item.voucher} />
          </td>
          <td className={CELL}>
            <ChangesCell changes={item.changes ?? []} />
          </td>
          <td className={CELL}>
            <WarningsCell warnings={item.warnings} />
          </td>
        </>
      ),
    };
  };
  return <ReceiptRowsTable items={visible} testId="matched-table" head={head} row={row} />;
}

export interface ReasonRow {
  receipt: TallyMatchReceipt;
  reason?: string | null;
  warnings?: readonly string[] | null;
}

const REASON_HEAD = (
  <>
    <th className={HEAD}>Receipt</th>
    <th className={HEAD}>Reason</th>
    <th className={HEAD}>Warnings</th>
  </>
);

const reasonRow = (row: ReasonRow): VirtualRowLook => ({
  data: { "data-receipt-id": row.receipt.id },
  cells: (
    <>
      <td className={CELL}>
        <ReceiptCell receipt={row.receipt} />
      </td>
      <td className={CELL}>{row.reason || "—"}</td>
      <td className={CELL}>
        <WarningsCell warnings={row.warnings} />
      </td>
    </>
  ),
});

/** The receipts without a voucher, or left out: receipt, reason and (for those without a voucher) warnings. */
export function ReasonTable({ rows, emptyText, testId }: { rows: readonly ReasonRow[]; emptyText: string; testId: string }) {
  if (rows.length === 0) return <EmptyText>{emptyText}</EmptyText>;
  return <ReceiptRowsTable items={rows} testId={testId} head={REASON_HEAD} row={reasonRow} />;
}
