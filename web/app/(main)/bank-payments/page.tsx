export default function BankPayments() {
  return (
    <div className="p-6">
      <h1 className="text-2xl font-semibold">Bank Payments</h1>
    </div>
  );
}
