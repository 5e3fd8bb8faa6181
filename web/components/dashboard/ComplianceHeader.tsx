"use client";

// The header row of a compliance table: data columns sort on a click of
// their label and carry the column value filter; document columns are plain
// centred headings.

import { ArrowDownIcon, ArrowUpDownIcon, ArrowUpIcon } from "lucide-react";
import { ColumnFilterPopover } from "@/components/records/header/ColumnFilterPopover";
import type { EngineHeader } from "@/components/records/header/engineTypes";
import { documentColumnLabel } from "@/lib/dashboard/compliance";
import type { ColumnMeta } from "@/lib/types";

const HEAD = "sticky top-0 z-10 h-9 border-b bg-muted px-2 text-[11px] font-bold uppercase";

export function ComplianceHeader({
  headers,
  filterValues,
}: {
  headers: readonly (EngineHeader & {
    column: EngineHeader["column"] & { columnDef: { header?: unknown; meta?: ColumnMeta } };
  })[];
  filterValues: ReadonlyMap<string, unknown>;
}) {
  return (
    <tr>
      {headers.map((header) => {
        const { column } = header;
        const label = String(column.columnDef.header ?? column.id);
        if (column.columnDef.meta?.type === "docs") {
          return (
            <th key={column.id} data-column-id={column.id} className={`${HEAD} text-center`} title={documentColumnLabel(label)}>
              <span className="line-clamp-2 leading-tight">{documentColumnLabel(label)}</span>
            </th>
          );
        }
        const sorted = column.getIsSorted();
        return (
          <th key={column.id} data-column-id={column.id} className={`${HEAD} group/header text-left`}>
            <div className="flex min-w-0 items-center gap-0.5">
              <button
                type="button"
                onClick={column.getToggleSortingHandler()}
                className="flex min-w-0 flex-1 items-center gap-1 text-left whitespace-nowrap uppercase"
              >
                <span className="truncate">{label}</span>
                {sorted === "asc" ? (
                  <ArrowUpIcon aria-label="Sorted ascending" className="size-3 shrink-0 text-primary" />
                ) : sorted === "desc" ? (
                  <ArrowDownIcon aria-label="Sorted descending" className="size-3 shrink-0 text-primary" />
                ) : (
                  <ArrowUpDownIcon className="size-3 shrink-0 opacity-0 group-hover/header:opacity-40" />
                )}
              </button>
              <ColumnFilterPopover column={column} filterValue={filterValues.get(column.id)} />
            </div>
          </th>
        );
      })}
    </tr>
  );
}
