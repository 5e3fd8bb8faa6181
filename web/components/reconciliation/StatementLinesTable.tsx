"use client";

// The statement lines of the working year by month: line statuses, column
// filters, search, date gaps, and the statement and matching dialogs opened
// from the tool bar and the lines.

import { useCallback, useMemo, useState } from "react";
import { toast } from "sonner";
import { DataTableHeader } from "@/components/records/header/DataTableHeader";
import { TablePagination } from "@/components/records/table/TablePagination";
import { useYear } from "@/components/shell/YearProvider";
import { ACTIVITY_REFRESH, emitWindowEvent } from "@/lib/events";
import { emptyText, footerText, type LineRecord } from "@/lib/reconciliation/statementLines";
import type { ColumnMeta, ReconciliationPreview, StatementImport, StatementRow } from "@/lib/types";
import { StatementImportDialog, StatementImportsDialog } from "./import";
import { LinesToolbar } from "./LinesToolbar";
import { ManualMatchDialog, MatchDetailDialog, ReconciliationPreviewDialog } from "./matching/matchingPlaces";
import { StatementGapReportDialog } from "./StatementGapReportDialog";
import { StatementLinesBody, type LineActions } from "./StatementLinesBody";
import { COLUMN_LABELS, COLUMN_TYPES } from "./useLineColumns";
import { useStatementLinesTable } from "./useStatementLinesTable";

export interface StatementLinesTableProps {
  rows: readonly StatementRow[];
  imports: readonly StatementImport[];
  years: readonly number[];
  linkedIds: ReadonlySet<string>;
  preview: ReconciliationPreview | null;
  /** Reads the preview again (a failure is logged by the read and passed on). */
  refreshPreview: () => Promise<ReconciliationPreview>;
  onImportDeleted: (importBatchId: string) => void;
}

const NO_TYPE_CHANGERS: ReadonlyMap<string, (meta: ColumnMeta) => void> = new Map();
const noSelectAll = () => undefined;

type OpenDialog = "import" | "preview" | "gaps" | "files" | null;

function useLineDialogs(refreshPreview: () => Promise<ReconciliationPreview>) {
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [matchRow, setMatchRow] = useState<StatementRow | null>(null);
  const [detailRow, setDetailRow] = useState<StatementRow | null>(null);
  const opener = (name: OpenDialog) => (open: boolean) => setDialog(open ? name : null);

  /** After an import, a confirmation or a manual match: the preview again, and the activity told. */
  const afterChange = useCallback(() => {
    refreshPreview().catch(() => undefined);
    emitWindowEvent(ACTIVITY_REFRESH);
  }, [refreshPreview]);

  const refresh = useCallback(() => {
    const id = toast.loading("Re-matching…");
    refreshPreview().then(
      () => toast.success("Preview refreshed", { id }),
      () => toast.error("Preview failed", { id }),
    );
  }, [refreshPreview]);

  const actions: LineActions = useMemo(
    () => ({
      onMatch: (record: LineRecord) => setMatchRow(record.row),
      onDetail: (record: LineRecord) => setDetailRow(record.row),
    }),
    [],
  );
  return { dialog, setDialog, opener, matchRow, setMatchRow, detailRow, setDetailRow, afterChange, refresh, actions };
}

export function StatementLinesTable({
  rows,
  imports,
  years,
  linkedIds,
  preview,
  refreshPreview,
  onImportDeleted,
}: StatementLinesTableProps) {
  const { year } = useYear();
  const { containerRef, headerRef, rowRef, bodyRef, ...view } = useStatementLinesTable(rows, imports, preview);
  const dialogs = useLineDialogs(refreshPreview);
  const { table, search } = view;
  const total = view.monthLines.length;
  const showRows = view.filteredCount > 0;

  return (
    <div className="flex h-full min-h-0 flex-col gap-2" data-table-id="bank-reconciliation">
      <LinesToolbar
        imports={imports}
        missingCount={view.missingCount}
        month={view.month}
        months={view.months}
        onMonthChange={view.setMonth}
        search={search.search}
        onSearchChange={search.changeSearch}
        matching={view.filteredCount}
        total={total}
        counts={view.counts}
        statusFilter={view.statusFilter}
        onPill={view.togglePill}
        onImport={() => dialogs.setDialog("import")}
        onAutoMatch={() => dialogs.setDialog("preview")}
        onRefresh={dialogs.refresh}
        onMissingDates={() => dialogs.setDialog("gaps")}
        onFiles={() => dialogs.setDialog("files")}
      />
      <div
        ref={containerRef}
        data-table-scroll=""
        className="@container relative min-h-0 flex-1 overflow-auto rounded-md border"
      >
        <table className="table-fixed border-collapse text-sm" style={{ width: table.getTotalSize() }}>
          <thead ref={headerRef} className="sticky top-0 z-10 bg-background">
            <DataTableHeader
              headers={(table.getHeaderGroups()[0]?.headers ?? []).filter((header) => COLUMN_LABELS.has(header.column.id))}
              sortableIds={view.columns.columnOrder}
              onDragEnd={view.columns.onDragEnd}
              labels={COLUMN_LABELS}
              types={COLUMN_TYPES}
              typeChangers={NO_TYPE_CHANGERS}
              filterValues={search.filterValues}
              sorting={view.sorting}
              sizing={view.columns.columnSizing}
              resizingColumn={table.state.columnResizing?.isResizingColumn}
              selectAll={false}
              onSelectAll={noSelectAll}
              typeMenus={false}
            />
          </thead>
          <StatementLinesBody
            bodyRef={bodyRef}
            items={view.items}
            cells={view.cells}
            actions={dialogs.actions}
            rowRef={rowRef}
          />
        </table>
        {!showRows && (
          <p className="p-8 text-center text-sm text-muted-foreground" data-testid="lines-empty">
            {emptyText(total, search.search)}
          </p>
        )}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <p className="text-xs text-muted-foreground" data-testid="lines-footer">
          {showRows &&
            footerText({
              search: search.search,
              matches: view.filteredCount,
              onPage: view.pageRows.length,
              total,
              year,
              gapRows: view.gapRows,
            })}
        </p>
        <TablePagination
          pageIndex={view.pageIndex}
          pageCount={view.pageCount}
          selectedCount={0}
          filteredCount={view.filteredCount}
          setPageIndex={view.setPageIndex}
        />
      </div>
      <StatementImportDialog
        open={dialogs.dialog === "import"}
        onOpenChange={dialogs.opener("import")}
        onImported={dialogs.afterChange}
      />
      <StatementImportsDialog
        rows={rows}
        imports={imports}
        open={dialogs.dialog === "files"}
        onOpenChange={dialogs.opener("files")}
        onDeleted={onImportDeleted}
      />
      <ReconciliationPreviewDialog
        open={dialogs.dialog === "preview"}
        onOpenChange={dialogs.opener("preview")}
        rows={rows}
        years={years}
        linkedIds={linkedIds}
        onConfirmed={dialogs.afterChange}
      />
      <StatementGapReportDialog
        rows={rows}
        imports={imports}
        open={dialogs.dialog === "gaps"}
        onOpenChange={dialogs.opener("gaps")}
      />
      <ManualMatchDialog
        row={dialogs.matchRow}
        years={years}
        linkedIds={linkedIds}
        open={dialogs.matchRow !== null}
        onOpenChange={(open) => !open && dialogs.setMatchRow(null)}
        onMatched={dialogs.afterChange}
      />
      <MatchDetailDialog
        row={dialogs.detailRow}
        open={dialogs.detailRow !== null}
        onOpenChange={(open) => !open && dialogs.setDetailRow(null)}
      />
    </div>
  );
}
