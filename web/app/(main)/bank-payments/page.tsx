import { BankPaymentsPage } from "@/components/bank-payments/BankPaymentsPage";

export default function BankPayments() {
  return <BankPaymentsPage />;
}
