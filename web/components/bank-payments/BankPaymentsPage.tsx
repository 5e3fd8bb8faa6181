"use client";

import { deleteBankPayment, deleteBankPaymentsBatch, updateBankPayment } from "@/lib/api";
import { DocumentsBrowserButton } from "@/components/documents/browser";
import { AutoAddButton } from "@/components/reconciliation/auto-add/AutoAddButton";
import { RecordsPageView } from "@/components/records/page/RecordsPageView";
import type { RecordsPageKind } from "@/components/records/page/useRecordsPage";
import { bankPaymentColumns } from "./bankPaymentColumns";
import { BankPaymentRowForm } from "./BankPaymentRowForm";
import { PAYMENTS_TABLE_ID, PAYMENT_ENTITY_TYPE, normalizePayment, type PaymentRow } from "./paymentRules";

const PAYMENTS_PAGE: RecordsPageKind<PaymentRow> = {
  kind: "bankPayment",
  entityType: PAYMENT_ENTITY_TYPE,
  tableId: PAYMENTS_TABLE_ID,
  logTag: "[BankPayments]",
  normalize: normalizePayment,
  records: "payments",
  update: updateBankPayment,
  remove: deleteBankPayment,
  removeBatch: deleteBankPaymentsBatch,
  texts: {
    deleted: "Bank payment deleted successfully",
    deletedElsewhere: "This bank payment was deleted by another user; what you typed was not saved.",
    batchDeleted: (count) => `${count} bank payments deleted successfully`,
    deleteFailed: "Error deleting bank payment:",
  },
};

/** The bank payments of the working year in the records table, with their row form and their posting flags. */
export function BankPaymentsPage() {
  return (
    <RecordsPageView<PaymentRow>
      kind={PAYMENTS_PAGE}
      title="Bank Payments"
      columns={bankPaymentColumns}
      rowForm={BankPaymentRowForm}
      alertKind="payments"
      toolbar={(_page, year) => (
        <>
          <AutoAddButton entityType={PAYMENT_ENTITY_TYPE} year={year} />
          <DocumentsBrowserButton entityType={PAYMENT_ENTITY_TYPE} />
        </>
      )}
    />
  );
}
