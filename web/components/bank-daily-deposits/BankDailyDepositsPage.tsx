"use client";

import { useYear } from "@/components/shell/YearProvider";
import { deleteBankDailyDeposit, deleteBankDailyDepositsBatch, updateBankDailyDeposit } from "@/lib/api";
import { DocumentsBrowserButton } from "@/components/documents/browser";
import { RecordsPageTable } from "@/components/records/page/RecordsPageTable";
import { useRecordsPage, type RecordsPageKind } from "@/components/records/page/useRecordsPage";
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
  records: "deposits",
  update: updateBankDailyDeposit,
  remove: deleteBankDailyDeposit,
  removeBatch: deleteBankDailyDepositsBatch,
  texts: {
    deleted: "Bank daily deposit deleted successfully",
    deletedElsewhere: "This bank daily deposit was deleted by another user; what you typed was not saved.",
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

const documentsOf = (record: DepositRow) => (Array.isArray(record.documents) ? record.documents : []);

/** The daily bank deposits of sales cash of the working year in the records table, with their row form. */
export function BankDailyDepositsPage() {
  const { year } = useYear();
  const page = useRecordsPage(DEPOSITS_PAGE, year);
  // A change of one deposit redraws one row: unchanged rows keep their shown objects.
  const shownRows = useSeamlessTableData(page.rows, { compareFields: DEPOSIT_COMPARE_FIELDS });
  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-4">
      <header className="flex items-center justify-between gap-2">
        <h1 className="text-2xl font-semibold">Bank Daily Deposits</h1>
        {!page.loading && <DocumentsBrowserButton entityType={DEPOSIT_ENTITY_TYPE} />}
      </header>
      {page.loading ? null : (
        <RecordsPageTable<DepositRow>
          page={page}
          kind={DEPOSITS_PAGE}
          year={year}
          tableId={DEPOSITS_TABLE_ID}
          entityType={DEPOSIT_ENTITY_TYPE}
          columns={bankDailyDepositColumns}
          rowForm={BankDailyDepositRowForm}
          shownRows={shownRows}
          getDocuments={documentsOf}
        />
      )}
    </div>
  );
}
