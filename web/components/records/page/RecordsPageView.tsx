"use client";

// A whole records page of the working year: the title, the tool bar the page
// fills once loaded, and the table inside the posting context (so that a tool
// bar button can ask whether posting is enabled).

import type { ComponentType, ReactNode } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { useRowAlerts, type RowAlertKind } from "../rules/rowAlerts";
import { TallyPostProvider } from "../tally/TallyPostProvider";
import type { RecordColumn, RowFormProps, TableRecord } from "../table/types";
import { RecordsPageTable } from "./RecordsPageTable";
import { useRecordsPage, type RecordsPageKind, type RecordsPageState } from "./useRecordsPage";

const NO_ROWS: readonly TableRecord[] = [];

export interface RecordsPageViewProps<T extends TableRecord> {
  kind: RecordsPageKind<T>;
  title: string;
  columns: RecordColumn<T>[];
  rowForm: ComponentType<RowFormProps<T>>;
  /** The row alerts' kind of records; none: the rows carry no alerts. */
  alertKind?: RowAlertKind;
  /** The tool bar's buttons, shown once the page has loaded. */
  toolbar?: (page: RecordsPageState<T>, year: number) => ReactNode;
}

export function RecordsPageView<T extends TableRecord>({
  kind,
  title,
  columns,
  rowForm,
  alertKind,
  toolbar,
}: RecordsPageViewProps<T>) {
  const { year } = useYear();
  const page = useRecordsPage(kind, year);
  const alerts = useRowAlerts(alertKind === undefined ? NO_ROWS : page.rows, alertKind ?? "payments", page.role);
  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-4">
      <TallyPostProvider onRowUpdate={page.mergeRecord}>
        <header className="flex items-center justify-between gap-2">
          <h1 className="text-2xl font-semibold">{title}</h1>
          {!page.loading && toolbar && (
            <div className="flex items-center gap-2" data-toolbar={kind.tableId}>
              {toolbar(page, year)}
            </div>
          )}
        </header>
        {!page.loading && (
          <RecordsPageTable<T>
            page={page}
            kind={kind}
            year={year}
            tableId={kind.tableId}
            entityType={kind.entityType}
            columns={columns}
            rowForm={rowForm}
            rowAlerts={alertKind === undefined ? undefined : alerts}
          />
        )}
      </TallyPostProvider>
    </div>
  );
}
