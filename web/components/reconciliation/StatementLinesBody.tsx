"use client";

// The body of the statement lines table: the page's lines, with month
// dividers and missing-day gap rows between them. Only the current page is
// drawn; a line is drawn again only when its record or the columns change.

import { memo, type ReactNode, type Ref, type RefObject } from "react";
import { formatAmount } from "@/lib/formatUtils";
import { LINE_STATUS_STYLES, formatRecoDate } from "@/lib/reconciliation/reconciliationRules";
import type { DrawnItem, LineRecord } from "@/lib/reconciliation/statementLines";
import { cn } from "@/lib/utils";

/** A drawn column: its id and width. */
export type LineCellLayout = readonly [id: string, width: number];

export interface LineActions {
  /** Opens manual matching of the line. */
  onMatch: (record: LineRecord) => void;
  /** Opens the match detail of a done line. */
  onDetail: (record: LineRecord) => void;
}

const amountText = (value: number | null) => (value === null ? "" : formatAmount(value));

function LineCell({ id, record, actions }: { id: string; record: LineRecord; actions: LineActions }) {
  switch (id) {
    case "date":
    case "valueDate":
      return <>{formatRecoDate(record[id])}</>;
    case "recoDate":
      return record.row.link ? (
        <>{formatRecoDate(record.recoDate)}</>
      ) : (
        <button
          type="button"
          title="No reconciliation date yet — click to match"
          className="rounded px-1 text-muted-foreground hover:bg-accent hover:text-foreground"
          onClick={() => actions.onMatch(record)}
        >
          —
        </button>
      );
    case "txnType": {
      const debit = record.txnType.toLowerCase() === "debit";
      return <span className={debit ? "font-bold text-red-600" : "font-bold text-green-600"}>{record.txnType}</span>;
    }
    case "description":
      return (
        <div className="max-w-[420px] truncate" title={record.description}>
          {record.description}
        </div>
      );
    case "debit":
    case "credit":
      return <div className="text-right tabular-nums">{amountText(record[id])}</div>;
    case "balance":
      return <div className="text-right text-muted-foreground tabular-nums">{amountText(record.balance)}</div>;
    case "status": {
      const style = LINE_STATUS_STYLES[record.status];
      return (
        <button
          type="button"
          data-status={record.status}
          className={cn("rounded-full border px-2 py-0.5 text-xs font-medium", style.className)}
          onClick={() => (record.status === "done" ? actions.onDetail(record) : actions.onMatch(record))}
        >
          {style.label}
        </button>
      );
    }
    default:
      return <>{String(record[id] ?? "")}</>;
  }
}

const LineRow = memo(function LineRow({
  record,
  cells,
  actions,
  rowRef,
}: {
  record: LineRecord;
  cells: readonly LineCellLayout[];
  actions: LineActions;
  rowRef?: Ref<HTMLTableRowElement>;
}) {
  return (
    <tr ref={rowRef} data-row-id={record.id} className="h-9 border-b hover:bg-muted/40">
      {cells.map(([id, width]) => (
        <td key={id} data-column-id={id} style={{ width }} className="overflow-hidden px-2 whitespace-nowrap">
          <LineCell id={id} record={record} actions={actions} />
        </td>
      ))}
    </tr>
  );
});

/**
 * The text of a row spanning every column: centred on the visible part of
 * the table (the scroll container's width) and held there while the table is
 * scrolled sideways, so it stays in view in a window narrower than the table.
 * It keeps to one line, cut short when too long (a gap row's tooltip names
 * every day), as the pages are cut to the rows' heights.
 */
function SpanningText({ children }: { children: ReactNode }) {
  return <div className="sticky left-0 w-[100cqw] truncate px-2">{children}</div>;
}

export function StatementLinesBody({
  bodyRef,
  items,
  cells,
  actions,
  rowRef,
}: {
  bodyRef: RefObject<HTMLTableSectionElement | null>;
  items: readonly DrawnItem[];
  cells: readonly LineCellLayout[];
  actions: LineActions;
  rowRef: Ref<HTMLTableRowElement>;
}) {
  const firstLine = items.findIndex((item) => item.kind === "line");
  return (
    <tbody ref={bodyRef}>
      {items.map((item, index) => {
        if (item.kind === "divider")
          return (
            <tr key={item.key} data-divider="" className="h-7 bg-muted/60">
              <td colSpan={cells.length} className="p-0 text-center text-xs font-semibold text-muted-foreground">
                <SpanningText>{item.label}</SpanningText>
              </td>
            </tr>
          );
        if (item.kind === "gap")
          return (
            <tr key={item.key} data-gap="" className="h-7 bg-amber-500/10">
              <td
                colSpan={cells.length}
                title={item.tooltip}
                className="p-0 text-center text-xs text-amber-700 italic dark:text-amber-400"
              >
                <SpanningText>{item.text}</SpanningText>
              </td>
            </tr>
          );
        return (
          <LineRow
            key={item.record.id}
            record={item.record}
            cells={cells}
            actions={actions}
            rowRef={index === firstLine ? rowRef : undefined}
          />
        );
      })}
    </tbody>
  );
}
