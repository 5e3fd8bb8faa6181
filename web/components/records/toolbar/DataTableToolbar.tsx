"use client";

// The bar above the records table: the search, the page's settings, adding a
// record, and the pages.

import { PlusIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import type { RecordsTableId } from "@/lib/domainConstants";
import { PageSettingsSlot } from "../table/slots";
import { TablePagination } from "../table/TablePagination";
import type { TableRecord } from "../table/types";
import { TableSearchInput } from "./TableSearchInput";

export interface DataTableToolbarProps {
  tableId?: RecordsTableId;
  records: readonly TableRecord[];
  search: string;
  onSearchChange: (next: string) => void;
  filteredCount: number;
  /** Given, the bar offers adding a record. */
  onAdd?: () => void;
  pageIndex: number;
  pageCount: number;
  selectedCount: number;
  setPageIndex: (index: number) => void;
}

export function DataTableToolbar({
  tableId,
  records,
  search,
  onSearchChange,
  filteredCount,
  onAdd,
  pageIndex,
  pageCount,
  selectedCount,
  setPageIndex,
}: DataTableToolbarProps) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-2">
      <div className="flex items-center gap-2">
        <TableSearchInput value={search} onChange={onSearchChange} matching={filteredCount} total={records.length} />
        <PageSettingsSlot tableId={tableId} records={records} />
        {onAdd && (
          <Button size="sm" onClick={onAdd}>
            <PlusIcon />
            Add Record
          </Button>
        )}
      </div>
      <TablePagination
        pageIndex={pageIndex}
        pageCount={pageCount}
        selectedCount={selectedCount}
        filteredCount={filteredCount}
        setPageIndex={setPageIndex}
      />
    </div>
  );
}
