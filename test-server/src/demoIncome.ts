// Demonstration receipts and daily deposits: what customers paid in and the
// shop's cash taken to the bank, a year of each, settled up to `now`.
import { randomUUID } from "node:crypto";
import { amountText, dayText, isoDay, random } from "./demoBasics.ts";
import type { BankRecord } from "./store.ts";

export const DEMO_CUSTOMERS = ["Sunrise Hypermarket", "Palm Jumeirah Residences", "Creek Side Pharmacy", "Marina Yacht Club"];
const BANKS = ["ENBD", "ADCB", "FAB", "Mashreq"];

function stamps(createdAt: string) {
  return { createdBy: "Admin", createdAt, updatedBy: "Admin", updatedAt: createdAt };
}

/** Three receipts a month, by cheque or transfer, each with the narration the receipt form would store. */
export function demoReceipts(year: number, now: Date): BankRecord[] {
  const next = random(year * 3 + 1);
  const receipts: BankRecord[] = [];
  for (let month = 0; month < 12; month++) {
    for (let i = 0; i < 3; i++) {
      const serial = receipts.length + 1;
      const byCheque = next() < 0.6;
      const depDay = 1 + Math.floor(next() * 25);
      const depDate = isoDay(year, month, depDay);
      if (Date.parse(depDate) > now.getTime()) return receipts;
      const realized = isoDay(year, month, depDay + 2);
      const settled = Date.parse(realized) < now.getTime();
      const reconciled = settled && next() < 0.5;
      const party = DEMO_CUSTOMERS[Math.floor(next() * DEMO_CUSTOMERS.length)];
      const amount = Math.round((1000 + next() * 60_000) * 100) / 100;
      const ref = `INV-${year % 100}${String(serial).padStart(3, "0")}`;
      const chequeNo = byCheque ? String(300100 + serial * 3).padStart(6, "0") : "";
      const chequeDate = byCheque ? isoDay(year, month, Math.max(1, depDay - 1)) : null;
      const narration = byCheque
        ? `CHQ# ${chequeNo} DT: ${dayText(chequeDate!)} RECEIVED FROM ${party} FOR ${ref} DEPOSITED ON ${dayText(depDate)} AED ${amountText(amount)}`
        : `TT RECEIVED FROM ${party} FOR ${ref} ON ${dayText(depDate)} AED ${amountText(amount)}`;
      receipts.push({
        id: randomUUID(),
        year,
        slNo: String(serial),
        paymentType: byCheque ? "CHEQUE" : "TT",
        chequeNo,
        bank: byCheque ? BANKS[Math.floor(next() * BANKS.length)] : "",
        chequeDate,
        favouredTo: "Main Account",
        ref,
        party,
        amount,
        depDate,
        realizationDate: settled ? realized : null,
        billNo: ref,
        status: settled ? "COMPLETED" : "PENDING",
        bankEntry: reconciled ? "Yes" : "",
        bankReconciled: reconciled ? "Yes" : "",
        remarks: "",
        narration,
        documents: [],
        ...stamps(depDate),
      });
    }
  }
  return receipts;
}

/** A deposit of the shop's cash every Monday, holding the takings of the days before. */
export function demoDeposits(year: number, now: Date): BankRecord[] {
  const next = random(year * 5 + 2);
  const deposits: BankRecord[] = [];
  for (let day = new Date(Date.UTC(year, 0, 1)); day.getUTCFullYear() === year; day = new Date(day.getTime() + 86_400_000)) {
    if (day.getUTCDay() !== 1 || day.getTime() > now.getTime()) continue;
    const date = day.toISOString().slice(0, 10) + "T00:00:00.000Z";
    const sales = [3, 2].map((back) => new Date(day.getTime() - back * 86_400_000).toISOString().slice(0, 10));
    const amount = Math.round((2000 + next() * 18_000) * 100) / 100;
    deposits.push({
      id: randomUUID(),
      year,
      slNo: String(deposits.length + 1),
      date,
      salesCashDate: sales.join(","),
      amount,
      description: "Shop takings",
      narration: `SALES CASH DT: ${sales.join(",")} (Shop takings) DEPOSITED ON ${dayText(date)} AED ${amountText(amount)}`,
      documents: [],
      ...stamps(date),
    });
  }
  return deposits;
}
