"use client";

import type { ComponentType, ReactNode } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { deleteBankReceipt, deleteBankReceiptsBatch, getBankReceipts, updateBankReceipt } from "@/lib/api";
import { RecordsPageTable } from "@/components/records/page/RecordsPageTable";
import { useRecordsPage, type RecordsPageKind } from "@/components/records/page/useRecordsPage";
import { useRowAlerts } from "@/components/records/rules/rowAlerts";
import { TallyPostProvider } from "@/components/records/tally/TallyPostProvider";
import { bankReceiptColumns } from "./bankReceiptColumns";
import { BankReceiptRowForm } from "./BankReceiptRowForm";
import { RECEIPTS_TABLE_ID, RECEIPT_ENTITY_TYPE, normalizeReceipt, type ReceiptRow } from "./receiptRules";

const RECEIPTS_PAGE: RecordsPageKind<ReceiptRow> = {
  kind: "bankReceipt",
  entityType: RECEIPT_ENTITY_TYPE,
  tableId: RECEIPTS_TABLE_ID,
  logTag: "[BankReceipts]",
  normalize: normalizeReceipt,
  list: getBankReceipts,
  update: updateBankReceipt,
  remove: deleteBankReceipt,
  removeBatch: deleteBankReceiptsBatch,
  texts: {
    deleted: "Bank receipt deleted successfully",
    batchDeleted: (count) => `${count} bank receipts deleted successfully`,
    deleteFailed: "Error deleting bank receipt:",
    batchDeleteFailed: "Error batch deleting bank receipts:",
  },
  // A posted receipt and the rows a check updates come back whole: held as loaded ones are.
  normalizeMerged: true,
};

/** What the tool bar's receipt check is given: the working year, the user's role, and the merge of the rows it updated. */
export interface ReceiptCheckPlace {
  year: number;
  role: string | null;
  applyRows(rows: readonly unknown[]): void;
}

/**
 * The header's "Documents" button, which with the `docs.open` shortcut opens
 * the documents browser over the receipts' documents. The browser is not
 * built yet; until it is, the page offers neither the button nor the shortcut.
 */
const DocumentsBrowserButton: ComponentType<{ entityType: string }> | null = null;

export interface BankReceiptsPageProps {
  /** The tool bar's place for the check of the receipts against the accounting package (before the other buttons). */
  receiptCheck?: (place: ReceiptCheckPlace) => ReactNode;
}

/** The bank receipts of the working year in the records table, with their row form and their posting flags. */
export function BankReceiptsPage({ receiptCheck }: BankReceiptsPageProps) {
  const { year } = useYear();
  const page = useRecordsPage(RECEIPTS_PAGE, year);
  const rowAlerts = useRowAlerts(page.rows, "receipts", page.role);

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-4">
      {/* Inside the posting context: the receipt check is shown only while posting is enabled. */}
      <TallyPostProvider onRowUpdate={page.mergeRecord}>
        <header className="flex items-center justify-between gap-2">
          <h1 className="text-2xl font-semibold">Bank Receipts</h1>
          {!page.loading && (
            <div className="flex items-center gap-2" data-toolbar="bank-receipts">
              {receiptCheck?.({ year, role: page.role, applyRows: page.mergeRecords })}
              {DocumentsBrowserButton && <DocumentsBrowserButton entityType={RECEIPT_ENTITY_TYPE} />}
            </div>
          )}
        </header>
        {!page.loading && (
          <RecordsPageTable<ReceiptRow>
            page={page}
            year={year}
            tableId={RECEIPTS_TABLE_ID}
            entityType={RECEIPT_ENTITY_TYPE}
            columns={bankReceiptColumns}
            rowForm={BankReceiptRowForm}
            rowAlerts={rowAlerts}
          />
        )}
      </TallyPostProvider>
    </div>
  );
}
