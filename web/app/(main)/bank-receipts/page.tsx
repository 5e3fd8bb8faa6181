import { BankReceiptsPage } from "@/components/bank-receipts/BankReceiptsPage";

export default function BankReceipts() {
  return <BankReceiptsPage />;
}
