"use client";

import { useCallback, useMemo, type ComponentType } from "react";
import { useYear } from "@/components/shell/YearProvider";
import { deleteBankPayment, deleteBankPaymentsBatch, getBankPayments, updateBankPayment } from "@/lib/api";
import { DataTable } from "@/components/records/table/DataTable";
import type { TablePreferenceState } from "@/components/records/table/types";
import { DeleteRecordItem } from "@/components/records/page/DeleteRecordItem";
import { RecordsPageContext } from "@/components/records/page/RecordsPageContext";
import { useRecordsPage, type RecordsPageKind } from "@/components/records/page/useRecordsPage";
import { useRowAlerts } from "@/components/records/rules/rowAlerts";
import { TallyPostProvider } from "@/components/records/tally/TallyPostProvider";
import { bankPaymentColumns } from "./bankPaymentColumns";
import { BankPaymentRowForm } from "./BankPaymentRowForm";
import { PAYMENTS_TABLE_ID, PAYMENT_ENTITY_TYPE, normalizePayment, type PaymentRow } from "./paymentRules";

const PAYMENTS_PAGE: RecordsPageKind<PaymentRow> = {
  kind: "bankPayment",
  entityType: PAYMENT_ENTITY_TYPE,
  tableId: PAYMENTS_TABLE_ID,
  logTag: "[BankPayments]",
  normalize: normalizePayment,
  list: getBankPayments,
  update: updateBankPayment,
  remove: deleteBankPayment,
  removeBatch: deleteBankPaymentsBatch,
  texts: {
    deleted: "Bank payment deleted successfully",
    batchDeleted: (count) => `${count} bank payments deleted successfully`,
    deleteFailed: "Error deleting bank payment:",
  },
};

/**
 * The header's "Documents" button, which with the `docs.open` shortcut opens
 * the documents browser over the payments' documents. The browser is not
 * built yet; until it is, the page offers neither the button nor the shortcut.
 */
const DocumentsBrowserButton: ComponentType<{ entityType: string }> | null = null;

const INITIAL_PREFERENCES: TablePreferenceState = { sorting: [{ id: "slNo", desc: true }] };

/** The bank payments of the working year in the records table, with their row form and their posting flags. */
export function BankPaymentsPage() {
  const { year } = useYear();
  const page = useRecordsPage(PAYMENTS_PAGE, year);
  const rowAlerts = useRowAlerts(page.rows, "payments", page.role);
  const context = useMemo(() => ({ rows: page.rows, year }), [page.rows, year]);
  const { deleteRecord } = page;
  const deleteItem = useCallback(
    (record: PaymentRow) => <DeleteRecordItem onDelete={() => deleteRecord(String(record.id))} />,
    [deleteRecord],
  );

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-4">
      <header className="flex items-center justify-between gap-2">
        <h1 className="text-2xl font-semibold">Bank Payments</h1>
        {!page.loading && DocumentsBrowserButton && <DocumentsBrowserButton entityType={PAYMENT_ENTITY_TYPE} />}
      </header>
      <TallyPostProvider onRowUpdate={page.mergeRecord}>
        {!page.loading && (
          <RecordsPageContext.Provider value={context}>
            <div className="min-h-0 flex-1">
              <DataTable<PaymentRow>
                columns={bankPaymentColumns}
                data={page.rows}
                inlineAddRow={BankPaymentRowForm}
                tableId={PAYMENTS_TABLE_ID}
                entityType={PAYMENT_ENTITY_TYPE}
                allowedColumns={page.allowedColumns}
                initialPreferences={INITIAL_PREFERENCES}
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
        )}
      </TallyPostProvider>
    </div>
  );
}
