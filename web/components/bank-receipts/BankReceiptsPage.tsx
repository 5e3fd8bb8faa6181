"use client";

import type { ReactNode } from "react";
import { deleteBankReceipt, deleteBankReceiptsBatch, updateBankReceipt } from "@/lib/api";
import { DocumentsBrowserButton } from "@/components/documents/browser";
import { AutoAddButton } from "@/components/reconciliation/auto-add/AutoAddButton";
import { RecordsPageView, type RecordsPageViewProps } from "@/components/records/page/RecordsPageView";
import type { RecordsPageKind, RecordsPageState } from "@/components/records/page/useRecordsPage";
import { bankReceiptColumns } from "./bankReceiptColumns";
import { BankReceiptRowForm } from "./BankReceiptRowForm";
import { RECEIPTS_TABLE_ID, RECEIPT_ENTITY_TYPE, normalizeReceipt, type ReceiptRow } from "./receiptRules";

const RECEIPTS_PAGE: RecordsPageKind<ReceiptRow> = {
  kind: "bankReceipt",
  entityType: RECEIPT_ENTITY_TYPE,
  tableId: RECEIPTS_TABLE_ID,
  logTag: "[BankReceipts]",
  normalize: normalizeReceipt,
  records: "receipts",
  update: updateBankReceipt,
  remove: deleteBankReceipt,
  removeBatch: deleteBankReceiptsBatch,
  texts: {
    deleted: "Bank receipt deleted successfully",
    deletedElsewhere: "This bank receipt was deleted by another user; what you typed was not saved.",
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

export interface BankReceiptsPageProps {
  /** The tool bar's place for the check of the receipts against the accounting package (before the other buttons). */
  receiptCheck?: (place: ReceiptCheckPlace) => ReactNode;
}

const RECEIPTS_VIEW: Omit<RecordsPageViewProps<ReceiptRow>, "toolbar"> = {
  kind: RECEIPTS_PAGE,
  title: "Bank Receipts",
  columns: bankReceiptColumns,
  rowForm: BankReceiptRowForm,
  alertKind: "receipts",
};

/** The bank receipts of the working year in the records table, with their row form and their posting flags. */
export function BankReceiptsPage({ receiptCheck }: BankReceiptsPageProps) {
  const toolbar = (page: RecordsPageState<ReceiptRow>, year: number) => (
    <>
      {receiptCheck?.({ year, role: page.role, applyRows: page.mergeRecords })}
      <AutoAddButton entityType={RECEIPT_ENTITY_TYPE} year={year} />
      <DocumentsBrowserButton entityType={RECEIPT_ENTITY_TYPE} />
    </>
  );
  return <RecordsPageView<ReceiptRow> {...RECEIPTS_VIEW} toolbar={toolbar} />;
}
