"use client";

import {
  amountColumn,
  dateColumn,
  flagColumn,
  narrationColumn,
  paymentTypeColumn,
  serialColumn,
  textColumn,
} from "@/components/records/cells/columnKinds";
import type { RecordColumn } from "@/components/records/table/types";
import { DEFAULT_RECEIPT_TYPE, RECEIPT_ENTITY_TYPE, receiptRowNarration, type ReceiptRow } from "./receiptRules";

// With posting on, a flag changes by posting it; with posting off, its box saves the flag alone as a cell edit.
const receiptFlag = (kind: "BANK_ENTRY" | "BANK_RECO") => ({ kind, entity: RECEIPT_ENTITY_TYPE }) as const;

/** The data columns of the bank receipts table, in display order. */
export const bankReceiptColumns: RecordColumn<ReceiptRow>[] = [
  serialColumn(),
  textColumn("chequeNo", "CHEQUE", 120, "number"),
  paymentTypeColumn(140, DEFAULT_RECEIPT_TYPE),
  textColumn("bank", "BANK", 100),
  dateColumn("chequeDate", "CHQ DATE", 130),
  textColumn("favouredTo", "FAVOURED TO", 200),
  textColumn("ref", "Ref", 120),
  textColumn("party", "PARTY", 200),
  amountColumn(),
  dateColumn("depDate", "CHQ/TT DEP. DATE", 150),
  dateColumn("realizationDate", "REALIZATION DATE", 150),
  textColumn("billNo", "BILL NO:", 120, "number"),
  textColumn("status", "STATUS", 120, "select"),
  flagColumn("bankEntry", "BANK ENTRY", receiptFlag("BANK_ENTRY")),
  flagColumn("bankReconciled", "BANK RECO", receiptFlag("BANK_RECO")),
  textColumn("remarks", "REMARKS", 200),
  narrationColumn(receiptRowNarration),
];
