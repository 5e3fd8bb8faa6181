"use client";

import { createBankPayment, updateBankPayment } from "@/lib/api";
import { PAYMENT_TYPES } from "@/lib/domainConstants";
import { FieldMemoryInput } from "@/components/records/editing/FieldMemoryInput";
import { RecordRowForm, listFieldProps, type RowFormConfig } from "@/components/records/form/RecordRowForm";
import { useRecordsPageContext } from "@/components/records/page/RecordsPageContext";
import type { RowFormProps } from "@/components/records/table/types";
import { TallyLedgerPicker } from "@/components/records/tally/TallyLedgerPicker";
import {
  CHEQUE_TAKEN,
  PAYMENTS_TABLE_ID,
  PAYMENT_ENTITY_TYPE,
  PAYMENT_RECORD_TYPE,
  PAYMENT_STATUSES,
  PV_TAKEN,
  buildPaymentRequest,
  cleanChequeNoInput,
  cleanPvNoInput,
  isPaymentFieldEmpty,
  padChequeNo,
  paymentFormValues,
  paymentNarrationFor,
  togglePaymentFlag,
  validatePaymentForm,
  type PaymentFlag,
  type PaymentFormValues,
  type PaymentRow,
} from "./paymentRules";

const text = (value: unknown) =>
  typeof value === "string" ? value : value === null || value === undefined ? "" : String(value);

/** How the records row form adds and edits a bank payment. */
export const bankPaymentFormConfig: RowFormConfig<PaymentFormValues, PaymentRow> = {
  entityType: PAYMENT_ENTITY_TYPE,
  recordType: PAYMENT_RECORD_TYPE,
  fields: {
    slNo: { kind: "position" },
    paymentType: { kind: "select", options: PAYMENT_TYPES },
    status: { kind: "select", options: PAYMENT_STATUSES },
    pvNo: { kind: "input", align: "right", inputMode: "numeric", clean: cleanPvNoInput },
    chequeNo: { kind: "input", align: "right", inputMode: "numeric", clean: cleanChequeNoInput, onLeave: padChequeNo },
    amount: { kind: "input", number: true, align: "right" },
    ref: { kind: "input" },
    pvDate: { kind: "date" },
    chequeDate: { kind: "date" },
    realizedDate: { kind: "date" },
    pdcEntry: { kind: "flag" },
    bankEntry: { kind: "flag" },
    bankReconciled: { kind: "flag" },
    narration: { kind: "narration" },
    docs: { kind: "documents" },
    favoredTo: {
      kind: "custom",
      render: (cell) => (
        <TallyLedgerPicker filter="payment" placeholder="Select..." className="h-8" {...listFieldProps(cell)} />
      ),
    },
    description: {
      kind: "custom",
      render: (cell) => (
        <FieldMemoryInput
          tableId={PAYMENTS_TABLE_ID}
          columnId="description"
          variant="popover"
          placeholder="Description..."
          linkedColumnId="favoredTo"
          linkedValue={text(cell.values.favoredTo)}
          {...listFieldProps(cell)}
        />
      ),
    },
  },
  delayedSaveFields: ["favoredTo", "description"],
  uniqueFields: [
    { field: "chequeNo", message: CHEQUE_TAKEN },
    { field: "pvNo", message: PV_TAKEN },
  ],
  initialValues: (row) => paymentFormValues(row),
  toggleFlag: (values, field, set) => togglePaymentFlag(values, field as PaymentFlag, set),
  isFlagDimmed: (values, field) => field === "bankReconciled" && values.realizedDate === "",
  validate: (values, context) => validatePaymentForm(values, context),
  isFieldEmpty: isPaymentFieldEmpty,
  narration: paymentNarrationFor,
  buildRequest: buildPaymentRequest,
  create: (request) => createBankPayment(request) as Promise<unknown> as Promise<PaymentRow>,
  update: (id, patch) => updateBankPayment(id, patch) as Promise<unknown> as Promise<PaymentRow>,
  requiredDocuments: { paymentTypeField: "paymentType" },
  fieldMemory: { tableId: PAYMENTS_TABLE_ID, columnId: "description", linkedColumnId: "favoredTo" },
  log: { created: "Created bank payment", updated: "Updated bank payment" },
};

/** The row form of the bank payments table: adds a payment, or edits the one it opened on. */
export function BankPaymentRowForm(props: RowFormProps<PaymentRow>) {
  const { rows, year } = useRecordsPageContext();
  return <RecordRowForm config={bankPaymentFormConfig} year={year} rows={rows} {...props} />;
}
