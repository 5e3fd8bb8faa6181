"use client";

import { useCallback, useMemo, type ComponentType } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { deleteBankDailyDeposit, deleteBankDailyDepositsBatch, getBankDailyDeposits, updateBankDailyDeposit } from "@/lib/api";
import { DataTable } from "@/components/records/table/DataTable";
import type { TablePreferenceState } from "@/components/records/table/types";
import { DeleteRecordItem } from "@/components/records/page/DeleteRecordItem";
import { RecordsPageContext } from "@/components/records/page/RecordsPageContext";
import { useRecordsPage, type RecordsPageKind, type RecordsPageState } from "@/components/records/page/useRecordsPage";
import { bankDailyDepositColumns } from "./bankDailyDepositColumns";
import { BankDailyDepositRowForm } from "./BankDailyDepositRowForm";
import { DEPOSITS_TABLE_ID, DEPOSIT_ENTITY_TYPE, normalizeDeposit, type DepositRow } from "./depositRules";
import { useSeamlessTableData } from "./useSeamlessTableData";

const DEPOSITS_PAGE: RecordsPageKind<DepositRow> = {
  kind: "bankDailyDeposit",
  entityType: DEPOSIT_ENTITY_TYPE,
  tableId: DEPOSITS_TABLE_ID,
  logTag: "[BankDailyDeposits]",
  normalize: normalizeDeposit,
  list: getBankDailyDeposits,
  update: updateBankDailyDeposit,
  remove: deleteBankDailyDeposit,
  removeBatch: deleteBankDailyDepositsBatch,
  texts: {
    deleted: "Bank daily deposit deleted successfully",
    batchDeleted: (count) => `${count} deposits deleted successfully`,
    deleteFailed: "Error deleting bank daily deposit:",
    updateFailed: "Failed to update deposit:",
    batchDeleteFailed: "Error batch deleting deposits:",
    loadFailed: "Failed to load bank daily deposits:",
  },
  loadRequiredFields: false,
  logChanges: false,
  serverFirstDelete: true,
  passOnCellEditFailure: true,
};

/** The fields whose change reaches the table; a change of any other field alone waits for one of these. */
export const DEPOSIT_COMPARE_FIELDS: readonly string[] = [
  "amount",
  "description",
  "date",
  "salesCashDate",
  "type",
  "documents",
];

/**
 * The header's "Documents" button (with the `docs.open` shortcut) opening the
 * documents browser over the deposits' documents. The browser is not built
 * yet; until it is, the page offers neither the button nor the shortcut.
 */
const DocumentsBrowserButton: ComponentType<{ entityType: string }> | null = null;

const INITIAL_PREFERENCES: TablePreferenceState = { sorting: [{ id: "slNo", desc: true }] };

const documentsOf = (record: DepositRow) => (Array.isArray(record.documents) ? record.documents : []);

/**
 * The deposits table: the page's rows reach it through the seamless list, so
 * a change of one deposit redraws one row. A deleted row leaves the shown
 * list once the server has deleted it.
 */
function BankDailyDepositsTable({ page }: { page: RecordsPageState<DepositRow> }) {
  const { rows: shownRows, removeItem } = useSeamlessTableData(page.rows, { compareFields: DEPOSIT_COMPARE_FIELDS });
  const { deleteRecord } = page;
  const deleteItem = useCallback(
    (record: DepositRow) => {
      const remove = async () => {
        const id = String(record.id);
        const deleted = await deleteRecord(id);
        if (deleted) removeItem(id);
        return deleted;
      };
      return <DeleteRecordItem onDelete={remove} />;
    },
    [deleteRecord, removeItem],
  );
  return (
    <DataTable<DepositRow>
      data={shownRows}
      columns={bankDailyDepositColumns}
      inlineAddRow={BankDailyDepositRowForm}
      tableId={DEPOSITS_TABLE_ID}
      entityType={DEPOSIT_ENTITY_TYPE}
      getDocuments={documentsOf}
      initialPreferences={INITIAL_PREFERENCES}
      allowedColumns={page.allowedColumns}
      userRole={page.role}
      pageConfig={page.pageConfig}
      initialDocumentConfigs={page.documentConfigs}
      enableRowSelection
      customActions={deleteItem}
      onBatchDelete={page.batchDelete}
      onUpdate={page.updateCell}
    />
  );
}

/** The daily bank deposits of sales cash of the working year in the records table, with their row form. */
export function BankDailyDepositsPage() {
  const { year } = useYear();
  const page = useRecordsPage(DEPOSITS_PAGE, year);
  const context = useMemo(() => ({ rows: page.rows, year }), [page.rows, year]);
  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-4">
      <header className="flex items-center justify-between gap-2">
        <h1 className="text-2xl font-semibold">Bank Daily Deposits</h1>
        {!page.loading && DocumentsBrowserButton && <DocumentsBrowserButton entityType={DEPOSIT_ENTITY_TYPE} />}
      </header>
      {page.loading ? null : (
        <RecordsPageContext.Provider value={context}>
          <section className="min-h-0 flex-1">
            <BankDailyDepositsTable page={page} />
          </section>
        </RecordsPageContext.Provider>
      )}
    </div>
  );
}
