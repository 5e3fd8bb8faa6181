// Demonstration data for local runs: an administrator, a year of bank
// payments, receipts and deposits, and the bank's statements of them.
import { randomUUID } from "node:crypto";
import { DEMO_DESCRIPTIONS, DEMO_PAYEES, amountText, dayText, isoDay, random } from "./demoBasics.ts";
import { recordMatchedVoucher } from "./commands/tally.ts";
import { syncedStatus, tallySettings, tallyState } from "./commands/tallyPackage.ts";
import { addUser } from "./commands/users.ts";
import { DEMO_CUSTOMERS, demoDeposits, demoReceipts } from "./demoIncome.ts";
import { BANK_DEPOSIT, BANK_PAYMENT, BANK_RECEIPT } from "./records/kinds.ts";
import { seedDemoStatements } from "./statements/demo.ts";
import type { BankRecord, Store, TallyLedger } from "./store.ts";

/** Sign-in of the demonstration administrator (also in README.md). */
export const DEMO_ADMIN = { name: "Admin", pin: "1234" } as const;

/** What a payment's narration is made of. Dates are midnight UTC of their day. */
export interface DemoNarrationInput {
  paymentType: string;
  pvNo: string;
  pvDate: string;
  chequeNo: string | null;
  chequeDate: string | null;
  favoredTo: string;
  description: string;
  amount: number;
}

/**
 * The narration a payment's row form stores when it creates the payment, in
 * the texts of the interface's payment narrations. A cash withdrawal carries
 * no cheque, so its text leaves the cheque out; a post-dated cheque keeps the
 * "PDC " text it was created with, also once its PDC entry is made.
 */
export function demoNarration(payment: DemoNarrationInput): string {
  const amount = `AED ${amountText(payment.amount)}`;
  const voucher = `Ref: PJV: ${payment.pvNo} DT: ${dayText(payment.pvDate)}`;
  if (payment.paymentType === "TT") {
    return `TT Issued to ${payment.favoredTo} on ${dayText(payment.pvDate)} for ${payment.description} ${amount}`;
  }
  if (payment.paymentType === "CASH") return `CASH WITHDRAWAL ${voucher} FOR ${payment.description} ${amount}`;
  const chequeDate = payment.chequeDate ?? payment.pvDate;
  const cheque = `CHQ# ${payment.chequeNo ?? ""} DT: ${dayText(chequeDate)}; ${voucher} ISSUED TO ${payment.favoredTo} FOR ${payment.description} ${amount}`;
  const postDated = payment.paymentType === "CHEQUE" && chequeDate.slice(0, 10) > payment.pvDate.slice(0, 10);
  return postDated ? `PDC ${cheque}` : cheque;
}

/**
 * Four payments a month for the year: cheques, transfers and cash, settled up
 * to `now`, each with its narration. Only cheques carry a cheque number and date.
 */
export function demoPayments(year: number, now: Date): BankRecord[] {
  const next = random(year);
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)];
  const payments: BankRecord[] = [];
  for (let month = 0; month < 12; month++) {
    for (let i = 0; i < 4; i++) {
      const serial = payments.length + 1;
      const roll = next();
      const paymentType = roll < 0.6 ? "CHEQUE" : roll < 0.85 ? "TT" : "CASH";
      const pvDay = 1 + Math.floor(next() * 27);
      const pvDate = isoDay(year, month, pvDay);
      const byCheque = paymentType === "CHEQUE";
      const chequeDay = byCheque ? pvDay + Math.floor(next() * 20) : pvDay;
      const chequeDate = byCheque ? isoDay(year, month, chequeDay) : null;
      const realizedDay = chequeDay + 2 + Math.floor(next() * 3);
      const settled = Date.UTC(year, month, realizedDay) < now.getTime();
      const flag = (set: boolean) => (set ? "Yes" : "");
      const created = new Date(Math.min(Date.parse(pvDate), now.getTime())).toISOString();
      const fields = {
        paymentType,
        pvNo: String(1000 + serial),
        pvDate,
        chequeNo: byCheque ? String(100200 + serial * 7).padStart(6, "0") : null,
        chequeDate,
        favoredTo: pick(DEMO_PAYEES),
        description: pick(DEMO_DESCRIPTIONS),
        amount: Math.round((500 + next() * 49_500) * 100) / 100,
      };
      payments.push({
        id: randomUUID(),
        year,
        slNo: String(serial),
        ...fields,
        ref: paymentType === "TT" ? `TT/${year}/${String(serial).padStart(3, "0")}` : "",
        realizedDate: settled ? isoDay(year, month, realizedDay) : null,
        status: settled ? "COMPLETED" : "PENDING",
        pdcEntry: flag(settled && paymentType === "CHEQUE"),
        bankEntry: flag(settled),
        bankReconciled: flag(settled && next() < 0.7),
        narration: demoNarration(fields),
        documents: [],
        createdBy: DEMO_ADMIN.name,
        createdAt: created,
        updatedBy: DEMO_ADMIN.name,
        updatedAt: created,
      });
    }
  }
  return payments;
}

const LEDGER_GROUPS: readonly [string, readonly string[]][] = [
  ["Sundry Creditors", DEMO_PAYEES],
  ["Sundry Debtors", DEMO_CUSTOMERS],
  ["Indirect Expenses", ["Office Rent", "Staff Welfare", "Printing & Stationery", "Repairs & Maintenance", "Bank Charges"]],
  ["Direct Expenses", ["Freight Inward", "Customs Duty"]],
  ["Cash-in-Hand", ["Cash in Hand", "Petty Cash"]],
  ["Duties & Taxes", ["VAT Input 5%", "VAT Output 5%"]],
  ["Indirect Incomes", ["Interest Received", "Discount Received"]],
  ["Direct Incomes", ["Sales - Retail", "Sales - Wholesale"]],
  ["Loans & Advances (Asset)", ["Staff Advance"]],
];

/** The accounting package's ledgers as a sync would leave them: the demonstration payees, customers and the usual books. */
export function demoLedgers(): TallyLedger[] {
  const next = random(7);
  return LEDGER_GROUPS.flatMap(([parentGroup, names]) =>
    names.map((name) => ({
      id: randomUUID(),
      name,
      parentGroup,
      // A few ledgers carry no balance, as the package reports for never-used ones.
      closingBalance: next() < 0.15 ? null : Math.round((next() - 0.5) * 200_000_00) / 100,
    })),
  );
}

/** Fills an empty store with the demonstration data. */
export async function seedDemo(store: Store, now: Date, year = now.getUTCFullYear()): Promise<void> {
  await addUser(store, { name: DEMO_ADMIN.name, pin: DEMO_ADMIN.pin, role: "ADMIN" }, now);
  store.recordsOf(BANK_PAYMENT.entityType).push(...demoPayments(year, now));
  store.recordsOf(BANK_RECEIPT.entityType).push(...demoReceipts(year, now));
  store.recordsOf(BANK_DEPOSIT.entityType).push(...demoDeposits(year, now));
  for (const kind of [BANK_PAYMENT, BANK_RECEIPT, BANK_DEPOSIT]) {
    store.data.pageConfigs[kind.tableId] = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: true } };
  }
  store.data.documentConfigs.push(
    {
      mainType: "BANK_PAYMENT",
      documentType: "CHEQUE_COPY",
      namingFormat: "CHQ-{chequeNo}",
      isRequired: false,
      requiredFor: null,
    },
    {
      mainType: "BANK_PAYMENT",
      documentType: "PAYMENT_VOUCHER",
      namingFormat: "PV-{pvNo}",
      isRequired: false,
      requiredFor: null,
    },
    { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "", isRequired: false, requiredFor: null },
    { mainType: "BANK_PAYMENT", documentType: "OTHERS", namingFormat: "", isRequired: false, requiredFor: null },
  );
  store.data.appSettings.dateFormat = "dd/MM/yy";
  // The ledgers stand as the last sync left them, and the sync status says so.
  store.data.tallyLedgers.push(...demoLedgers());
  tallyState(store).syncStatus = syncedStatus(tallySettings(store), store.data.tallyLedgers, now);
  seedDemoStatements(store, year, now);
  // The first payment entered in the bank but not reconciled had its voucher in
  // the accounting package before posting was used: taking it back only clears the flag.
  const matched = store
    .recordsOf(BANK_PAYMENT.entityType)
    .find((payment) => payment.bankEntry === "Yes" && payment.bankReconciled !== "Yes");
  if (matched) {
    const voucherDate = String(matched.pvDate).slice(0, 10).replaceAll("-", "");
    recordMatchedVoucher(store, now, {
      entityType: BANK_PAYMENT.entityType,
      entityId: matched.id,
      voucherNumber: "M-1",
      voucherDate,
    });
  }
  store.changed();
}
