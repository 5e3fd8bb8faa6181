"use client";

import { ChevronLeftIcon, ChevronRightIcon, ChevronsLeftIcon, ChevronsRightIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { pagePosition } from "./pageArithmetic";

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
    <div className="flex items-center gap-4" data-toast-free>
      {selectedCount > 0 && (
        <div className="text-sm text-muted-foreground">
          {selectedCount} of {filteredCount} row(s) selected.
        </div>
      )}
      <div className="text-sm font-medium whitespace-nowrap" data-testid="page-position">
        {pagePosition(pageIndex, pageCount)}
      </div>
      <div className="flex items-center gap-1">
        {[
          { label: "Go to first page", Icon: ChevronsLeftIcon, enabled: canPrevious, target: 0, wideOnly: true },
          { label: "Go to previous page", Icon: ChevronLeftIcon, enabled: canPrevious, target: pageIndex - 1, wideOnly: false },
          { label: "Go to next page", Icon: ChevronRightIcon, enabled: canNext, target: pageIndex + 1, wideOnly: false },
          { label: "Go to last page", Icon: ChevronsRightIcon, enabled: canNext, target: pageCount - 1, wideOnly: true },
        ].map(({ label, Icon, enabled, target, wideOnly }) => (
          <Button
            key={label}
            variant="outline"
            size="icon"
            className={wideOnly ? "hidden size-8 lg:flex" : "size-8"}
            aria-label={label}
            disabled={!enabled}
            onClick={() => setPageIndex(target)}
          >
            <Icon />
          </Button>
        ))}
      </div>
    </div>
  );
}
