import { BankPaymentsPage } from "@/components/records/payments/BankPaymentsPage";

export default function BankPayments() {
  return <BankPaymentsPage />;
}
