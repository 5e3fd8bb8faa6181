"use client";

// The table of a records page as its configuration gives it: the page's rows
// (or the list it shows in their place), columns and row form, the page's
// configuration as loaded, the Delete item, cell edits, batch delete and row
// selection, sorted by serial number, newest first, until the user sorts.

import { useCallback, useMemo, type ComponentType } from "react";
import type { BankEntityType, RecordsTableId } from "@/lib/domainConstants";
import { DataTable } from "../table/DataTable";
import type { RecordColumn, RowFormProps, TablePreferenceState, TableRecord } from "../table/types";
import type { RowAlertLookup } from "../rules/rowAlerts";
import { DeleteRecordItem } from "./DeleteRecordItem";
import { RecordsPageContext } from "./RecordsPageContext";
import type { RecordsPageKind, RecordsPageState } from "./useRecordsPage";

const BY_SERIAL_NEWEST_FIRST: TablePreferenceState = { sorting: [{ id: "slNo", desc: true }] };

export interface RecordsPageTableProps<T extends TableRecord> {
  page: RecordsPageState<T>;
  /** The page's kind: its records' kind and texts. */
  kind: RecordsPageKind<T>;
  year: number;
  tableId: RecordsTableId;
  entityType: BankEntityType;
  columns: RecordColumn<T>[];
  rowForm: ComponentType<RowFormProps<T>>;
  /** The rows shown, when the page shows another list than the one it holds (default: the page's rows). */
  shownRows?: readonly T[];
  rowAlerts?: RowAlertLookup;
  getDocuments?: (record: T) => unknown;
}

export function RecordsPageTable<T extends TableRecord>({
  page,
  kind,
  year,
  tableId,
  entityType,
  columns,
  rowForm,
  shownRows,
  rowAlerts,
  getDocuments,
}: RecordsPageTableProps<T>) {
  const { kind: recordKind, texts } = kind;
  const context = useMemo(
    () => ({ rows: page.rows, year, deletion: { kind: recordKind, message: texts.deletedElsewhere } }),
    [page.rows, year, recordKind, texts.deletedElsewhere],
  );
  const { deleteRecord } = page;
  const deleteItem = useCallback(
    (record: T) => <DeleteRecordItem onDelete={() => deleteRecord(String(record.id))} />,
    [deleteRecord],
  );
  return (
    <RecordsPageContext.Provider value={context}>
      <div className="min-h-0 flex-1">
        <DataTable<T>
          columns={columns}
          data={shownRows ?? page.rows}
          inlineAddRow={rowForm}
          getDocuments={getDocuments}
          tableId={tableId}
          entityType={entityType}
          allowedColumns={page.allowedColumns}
          initialPreferences={BY_SERIAL_NEWEST_FIRST}
          initialDocumentConfigs={page.documentConfigs}
          pageConfig={page.pageConfig}
          requiredFields={page.requiredFields}
          customActions={deleteItem}
          onUpdate={page.updateCell}
          onBatchDelete={page.batchDelete}
          enableRowSelection
          userRole={page.role}
          rowAlerts={rowAlerts}
        />
      </div>
    </RecordsPageContext.Provider>
  );
}
