"use client";

import { createBankReceipt, updateBankReceipt } from "@/lib/api";
import { PAYMENT_TYPES } from "@/lib/domainConstants";
import { ledgerField, rememberedField } from "@/components/records/form/fieldKinds";
import { pageRowForm } from "@/components/records/form/pageRowForm";
import type { RowFormConfig } from "@/components/records/form/RecordRowForm";
import { cleanChequeNoInput, padChequeNo } from "@/components/records/rules/recordFields";
import {
  RECEIPTS_TABLE_ID,
  RECEIPT_CHEQUE_TAKEN,
  RECEIPT_ENTITY_TYPE,
  RECEIPT_RECORD_TYPE,
  buildReceiptRequest,
  cleanBillNoInput,
  cleanLeadingZeros,
  fillReceiptNarration,
  isReceiptFieldEmpty,
  receiptFormValues,
  validateReceiptForm,
  type ReceiptFormValues,
  type ReceiptRow,
} from "./receiptRules";

/**
 * How the records row form adds and edits a bank receipt. The flags have no
 * input here: they change only by posting, and a save never sends them.
 */
export const bankReceiptFormConfig: RowFormConfig<ReceiptFormValues, ReceiptRow> = {
  entityType: RECEIPT_ENTITY_TYPE,
  recordType: RECEIPT_RECORD_TYPE,
  fields: {
    slNo: { kind: "position" },
    paymentType: { kind: "select", options: PAYMENT_TYPES },
    chequeNo: { kind: "input", align: "right", inputMode: "numeric", clean: cleanChequeNoInput, onLeave: padChequeNo },
    amount: { kind: "input", number: true, align: "right", clean: cleanLeadingZeros },
    billNo: { kind: "input", align: "right", inputMode: "numeric", clean: cleanBillNoInput },
    bank: { kind: "input" },
    ref: { kind: "input" },
    status: { kind: "input" },
    chequeDate: { kind: "date" },
    depDate: { kind: "date" },
    realizationDate: { kind: "date" },
    bankEntry: { kind: "blank" },
    bankReconciled: { kind: "blank" },
    narration: { kind: "narration" },
    docs: { kind: "documents" },
    favouredTo: ledgerField("receipt"),
    party: rememberedField({
      tableId: RECEIPTS_TABLE_ID,
      columnId: "party",
      placeholder: "Select...",
      linkedColumnId: "favouredTo",
    }),
    remarks: rememberedField({ tableId: RECEIPTS_TABLE_ID, columnId: "remarks", placeholder: "Remarks..." }),
  },
  delayedSaveFields: ["favouredTo"],
  uniqueFields: [{ field: "chequeNo", message: RECEIPT_CHEQUE_TAKEN }],
  initialValues: (row) => receiptFormValues(row),
  validate: (values, context) => validateReceiptForm(values, context),
  isFieldEmpty: isReceiptFieldEmpty,
  // The narration is filled in as its fields come; a save builds none.
  narration: (values) => values.narration,
  onFieldChange: fillReceiptNarration,
  buildRequest: buildReceiptRequest,
  create: (request) => createBankReceipt(request) as Promise<unknown> as Promise<ReceiptRow>,
  update: (id, patch) => updateBankReceipt(id, patch) as Promise<unknown> as Promise<ReceiptRow>,
  requiredDocuments: { paymentTypeField: "paymentType" },
  fieldMemory: { tableId: RECEIPTS_TABLE_ID, columnId: "party", linkedColumnId: "favouredTo" },
  snapshotOnSerialNumber: false,
  emptyPatchEvent: false,
};

/** The row form of the bank receipts table: adds a receipt, or edits the one it opened on. */
export const BankReceiptRowForm = pageRowForm(bankReceiptFormConfig);
