"use client";

import { createBankReceipt, updateBankReceipt } from "@/lib/api";
import { PAYMENT_TYPES } from "@/lib/domainConstants";
import { DATE_FIELD, NO_INPUT, TEXT_FIELD, ledgerField, rememberedField } from "@/components/records/form/fieldKinds";
import { pageRowForm } from "@/components/records/form/pageRowForm";
import type { FieldKind, RowFormConfig } from "@/components/records/form/RecordRowForm";
import { cleanChequeNoInput, padChequeNo } from "@/components/records/rules/recordFields";
import {
  RECEIPTS_TABLE_ID,
  RECEIPT_CHEQUE_TAKEN,
  RECEIPT_ENTITY_TYPE,
  RECEIPT_RECORD_TYPE,
  buildReceiptRequest,
  cleanBillNoInput,
  cleanLeadingZeros,
  isReceiptFieldEmpty,
  receiptFormValues,
  validateReceiptForm,
  withLiveReceiptNarration,
  type ReceiptFormValues,
  type ReceiptRow,
} from "./receiptRules";

/** The receipt's fields in the form; the flags have no input. */
const RECEIPT_FIELDS: Readonly<Record<string, FieldKind>> = {
  chequeNo: { kind: "input", align: "right", inputMode: "numeric", clean: cleanChequeNoInput, onLeave: padChequeNo },
  amount: { kind: "input", number: true, align: "right", clean: cleanLeadingZeros },
  billNo: { kind: "input", align: "right", inputMode: "numeric", clean: cleanBillNoInput },
  bank: TEXT_FIELD,
  ref: TEXT_FIELD,
  status: TEXT_FIELD,
  chequeDate: DATE_FIELD,
  depDate: DATE_FIELD,
  realizationDate: DATE_FIELD,
  favouredTo: ledgerField("receipt"),
  party: rememberedField({
    tableId: RECEIPTS_TABLE_ID,
    columnId: "party",
    placeholder: "Select...",
    linkedColumnId: "favouredTo",
  }),
  remarks: rememberedField({ tableId: RECEIPTS_TABLE_ID, columnId: "remarks", placeholder: "Remarks..." }),
  bankEntry: NO_INPUT,
  bankReconciled: NO_INPUT,
  paymentType: { kind: "select", options: PAYMENT_TYPES },
  slNo: { kind: "position" },
  narration: { kind: "narration" },
  docs: { kind: "documents" },
};

/**
 * How the records row form adds and edits a bank receipt. The flags have no
 * input here: they change only in the table's flag cells (by posting, or as a
 * cell edit while posting is off), and a save never sends them.
 */
export const bankReceiptFormConfig: RowFormConfig<ReceiptFormValues, ReceiptRow> = {
  fields: RECEIPT_FIELDS,
  entityType: RECEIPT_ENTITY_TYPE,
  recordType: RECEIPT_RECORD_TYPE,
  create: (request) => createBankReceipt(request) as Promise<unknown> as Promise<ReceiptRow>,
  update: (id, patch) => updateBankReceipt(id, patch) as Promise<unknown> as Promise<ReceiptRow>,
  initialValues: (row) => receiptFormValues(row),
  // The narration is built as its fields come and follows them; a save builds none.
  onFieldChange: withLiveReceiptNarration,
  narration: (values) => values.narration,
  buildRequest: buildReceiptRequest,
  validate: (values, context) => validateReceiptForm(values, context),
  isFieldEmpty: isReceiptFieldEmpty,
  delayedSaveFields: ["favouredTo"],
  uniqueFields: [{ field: "chequeNo", message: RECEIPT_CHEQUE_TAKEN }],
  fieldMemory: { tableId: RECEIPTS_TABLE_ID, columnId: "party", linkedColumnId: "favouredTo" },
  requiredDocuments: { paymentTypeField: "paymentType" },
  // The arriving serial number counts as a change; a save with nothing to send raises nothing.
  snapshotOnSerialNumber: false,
  emptyPatchEvent: false,
};

/** The row form of the bank receipts table: adds a receipt, or edits the one it opened on. */
export const BankReceiptRowForm = pageRowForm(bankReceiptFormConfig);
