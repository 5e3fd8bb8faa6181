"use client";

import { BankReceiptsPage } from "@/components/bank-receipts/BankReceiptsPage";
import { receiptCheckPlace } from "@/components/receipt-check/CheckWithTallyButton";

export default function BankReceipts() {
  return <BankReceiptsPage receiptCheck={receiptCheckPlace} />;
}
