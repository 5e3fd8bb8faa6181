import { BankReconciliationPage } from "@/components/reconciliation/BankReconciliationPage";

export default function BankReconciliation() {
  return <BankReconciliationPage />;
}
