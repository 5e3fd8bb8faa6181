"use client";

import { ChevronLeftIcon, ChevronRightIcon, ChevronsLeftIcon, ChevronsRightIcon } from "lucide-react";
import { Button } from "@/components/ui/button";

/** What the pagination bar reads of the table. */
export interface PaginationSource {
  pageIndex: number;
  pageCount: number;
  selectedCount: number;
  filteredCount: number;
  setPageIndex: (index: number) => void;
}

/** The pagination bar: the selection count while rows are selected, the page and the four page buttons. */
export function TablePagination({ pageIndex, pageCount, selectedCount, filteredCount, setPageIndex }: PaginationSource) {
  const canPrevious = pageIndex > 0;
  const canNext = pageIndex < pageCount - 1;
  return (
    <div className="flex items-center gap-4">
      {selectedCount > 0 && (
        <div className="text-sm text-muted-foreground">
          {selectedCount} of {filteredCount} row(s) selected.
        </div>
      )}
      <div className="text-sm font-medium whitespace-nowrap" data-testid="page-position">
        Page {pageIndex + 1} of {pageCount}
      </div>
      <div className="flex items-center gap-1">
        <Button
          variant="outline"
          size="icon"
          className="hidden size-8 lg:flex"
          aria-label="Go to first page"
          disabled={!canPrevious}
          onClick={() => setPageIndex(0)}
        >
          <ChevronsLeftIcon />
        </Button>
        <Button
          variant="outline"
          size="icon"
          className="size-8"
          aria-label="Go to previous page"
          disabled={!canPrevious}
          onClick={() => setPageIndex(pageIndex - 1)}
        >
          <ChevronLeftIcon />
        </Button>
        <Button
          variant="outline"
          size="icon"
          className="size-8"
          aria-label="Go to next page"
          disabled={!canNext}
          onClick={() => setPageIndex(pageIndex + 1)}
        >
          <ChevronRightIcon />
        </Button>
        <Button
          variant="outline"
          size="icon"
          className="hidden size-8 lg:flex"
          aria-label="Go to last page"
          disabled={!canNext}
          onClick={() => setPageIndex(pageCount - 1)}
        >
          <ChevronsRightIcon />
        </Button>
      </div>
    </div>
  );
}
