"use client";

// The header row of a compliance table: data columns sort on a click of
// their label and carry the column value filter; document columns are plain
// centred headings.

import { ColumnFilterPopover } from "@/components/records/header/ColumnFilterPopover";
import { ColumnSortLabel } from "@/components/records/header/DraggableColumnHeader";
import type { EngineHeader } from "@/components/records/header/engineTypes";
import { documentColumnLabel } from "@/lib/dashboard/compliance";
import type { ColumnMeta } from "@/lib/types";

const HEAD = "sticky top-0 z-10 h-9 border-b bg-muted px-2 text-[11px] font-bold uppercase";

type ComplianceHeaderCell = EngineHeader & {
  column: EngineHeader["column"] & { columnDef: { header?: unknown; meta?: ColumnMeta } };
};

export function ComplianceHeader({
  headers,
  filterValues,
}: {
  headers: readonly ComplianceHeaderCell[];
  filterValues: ReadonlyMap<string, unknown>;
}) {
  return (
    <tr>
      {headers.map((header) => {
        const { column } = header;
        const label = String(column.columnDef.header ?? column.id);
        if (column.columnDef.meta?.type === "docs") {
          const shown = documentColumnLabel(label);
          return (
            <th key={column.id} data-column-id={column.id} className={`${HEAD} text-center`} title={shown}>
              <span className="line-clamp-2 leading-tight">{shown}</span>
            </th>
          );
        }
        return (
          <th key={column.id} data-column-id={column.id} className={`${HEAD} group/header text-left`}>
            <div className="flex min-w-0 items-center gap-0.5">
              <ColumnSortLabel column={column} sorted={column.getIsSorted()}>
                {label}
              </ColumnSortLabel>
              <ColumnFilterPopover column={column} filterValue={filterValues.get(column.id)} />
            </div>
          </th>
        );
      })}
    </tr>
  );
}
