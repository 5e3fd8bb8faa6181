"use client";

// One kind's records with a column per document type. All rows show, in one
// scrolling box that draws only the rows in view. A click on a row marks it
// and opens its entry preview; working in a document cell only marks it.

import { memo, useCallback, useState, type KeyboardEvent } from "react";
import { EntryPreviewDialog } from "@/components/entry-preview";
import type { TableRecord } from "@/components/records/table/types";
import { TableSearchInput } from "@/components/records/toolbar/TableSearchInput";
import { TooltipProvider } from "@/components/ui/tooltip";
import { SpaceRow, useVirtualRows } from "@/components/ui/virtualRows";
import {
  COMPLIANCE_COLUMNS,
  complianceCellText,
  complianceEmptyText,
  complianceShowingText,
  documentTypesOf,
  type ComplianceColumn,
} from "@/lib/dashboard/compliance";
import { KIND_ENTITY_TYPES, type DashboardKind, type DashboardRecord } from "@/lib/dashboard/dashboardData";
import { cn } from "@/lib/utils";
import { ComplianceHeader } from "./ComplianceHeader";
import { DocumentComplianceCell } from "./DocumentComplianceCell";
import { refocusWhenLost } from "./refocusWhenLost";
import { useComplianceTable } from "./useComplianceTable";

/** Every row has this height, so the rows out of view are counted in exactly. */
export const COMPLIANCE_ROW_HEIGHT = 40;

interface RowProps {
  record: DashboardRecord;
  kind: DashboardKind;
  marked: boolean;
  onMark: (id: string) => void;
  onOpen: (record: DashboardRecord, rowId: string) => void;
  rowId: string;
}

const ComplianceRow = memo(function ComplianceRow({ record, kind, marked, onMark, onOpen, rowId }: RowProps) {
  const entityType = KIND_ENTITY_TYPES[kind];
  const onKeyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
    // Only the row's own keys: those of its buttons and dialogs are theirs.
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    onOpen(record, rowId);
  };
  return (
    <tr
      data-row-id={rowId}
      data-marked={marked || undefined}
      tabIndex={0}
      style={{ height: COMPLIANCE_ROW_HEIGHT }}
      className={cn(
        "cursor-pointer border-b outline-none hover:bg-muted/40 focus-visible:bg-muted/60",
        marked && "bg-primary/5 ring-2 ring-primary ring-inset",
      )}
      onClick={() => onOpen(record, rowId)}
      onKeyDown={onKeyDown}
    >
      {COMPLIANCE_COLUMNS[kind].map((column: ComplianceColumn) => (
        <td
          key={column.id}
          data-column-id={column.id}
          className={cn(
            "overflow-hidden px-2 whitespace-nowrap text-ellipsis",
            column.kind === "number" && "text-right tabular-nums",
          )}
        >
          {complianceCellText(column, record)}
        </td>
      ))}
      {documentTypesOf(kind).map((type) => (
        <td key={type} data-column-id={`doc:${type}`} className="overflow-hidden px-1">
          <DocumentComplianceCell record={record} entityType={entityType} documentType={type} onWork={() => onMark(rowId)} />
        </td>
      ))}
    </tr>
  );
});

function useMarkedRow() {
  const [marked, setMarked] = useState<string | null>(null);
  const [preview, setPreview] = useState<DashboardRecord | null>(null);
  const onOpen = useCallback((record: DashboardRecord, rowId: string) => {
    setMarked(rowId);
    setPreview(record);
  }, []);
  return { marked, onMark: setMarked, preview, setPreview, onOpen };
}

export function DocumentComplianceTable({ kind, records }: { kind: DashboardKind; records: readonly DashboardRecord[] }) {
  const { table, rows, headers, search, narrowed, bodyRef } = useComplianceTable(kind, records);
  const {
    boxRef,
    headRef,
    rows: drawn,
    spaceAbove,
    spaceBelow,
  } = useVirtualRows({
    count: rows.length,
    rowHeight: COMPLIANCE_ROW_HEIGHT,
    keyOf: (index) => rows[index].id,
  });
  const marks = useMarkedRow();
  const total = records.length;
  const span = headers.length;
  const showing = complianceShowingText(rows.length, total, narrowed);
  const previewId = marks.preview?.id;
  // The preview follows its record as changes arrive.
  const previewRecord = marks.preview && (records.find((record) => record.id === previewId) ?? marks.preview);

  return (
    <div className="flex h-full min-h-0 flex-col gap-2" data-compliance-table={kind}>
      {total > 0 && (
        <div className="flex flex-wrap items-center justify-between gap-2">
          <TableSearchInput value={search.search} onChange={search.changeSearch} matching={rows.length} total={total} />
          {showing && <p className="text-xs text-muted-foreground">{showing}</p>}
        </div>
      )}
      <TooltipProvider>
        <div ref={boxRef} className="relative min-h-0 flex-1 overflow-auto rounded-md border">
          <table className="w-full table-fixed border-collapse text-sm" style={{ minWidth: table.getTotalSize() }}>
            <colgroup>
              {headers.map((header) => (
                <col key={header.column.id} style={{ width: header.getSize() }} />
              ))}
            </colgroup>
            <thead ref={headRef}>
              <ComplianceHeader headers={headers} filterValues={search.filterValues} />
            </thead>
            <tbody ref={bodyRef}>
              <SpaceRow height={spaceAbove} span={span} />
              {drawn.map(({ index }) => {
                const row = rows[index];
                return (
                  <ComplianceRow
                    key={row.id}
                    rowId={row.id}
                    record={row.original as DashboardRecord}
                    kind={kind}
                    marked={marks.marked === row.id}
                    onMark={marks.onMark}
                    onOpen={marks.onOpen}
                  />
                );
              })}
              <SpaceRow height={spaceBelow} span={span} />
            </tbody>
          </table>
          {rows.length === 0 && (
            <p className="p-8 text-center text-sm text-muted-foreground">{complianceEmptyText(total, search.search)}</p>
          )}
        </div>
      </TooltipProvider>
      <EntryPreviewDialog
        open={marks.preview !== null}
        onOpenChange={(open) => {
          if (open) return;
          marks.setPreview(null);
          const rowId = marks.marked;
          refocusWhenLost(() =>
            rowId === null ? null : bodyRef.current?.querySelector<HTMLElement>(`tr[data-row-id="${CSS.escape(rowId)}"]`),
          );
        }}
        record={previewRecord as TableRecord | null}
        entityType={KIND_ENTITY_TYPES[kind]}
        entityId={previewId === undefined || previewId === null ? undefined : String(previewId)}
      />
    </div>
  );
}
