import { BankDailyDepositsPage } from "@/components/bank-daily-deposits/BankDailyDepositsPage";

export default function BankDailyDeposits() {
  return <BankDailyDepositsPage />;
}
