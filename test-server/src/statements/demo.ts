// Demonstration statements: one imported file per finished month, holding a
// line for each payment the bank has cleared and the month's bank charges.
// Payments already marked reconciled are linked to their lines; the others
// wait for the reconciliation to propose them.
import { randomUUID } from "node:crypto";
import { newBatchId } from "../records/history.ts";
import type { BankRecord, StatementImportRecord, StatementLine, Store } from "../store.ts";
import { buildLink } from "./links.ts";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

function lineOf(payment: BankRecord, batch: string, sourceFile: string): StatementLine {
  const byCheque = typeof payment.chequeNo === "string" && payment.chequeNo !== "";
  const chequeNo = byCheque ? (payment.chequeNo as string).replace(/^0+(?=.)/, "") : null;
  const description = byCheque
    ? `CHQ PAID ${payment.chequeNo} ${String(payment.favoredTo).toUpperCase()}`
    : payment.paymentType === "TT"
      ? `TT OUT ${payment.ref} ${String(payment.favoredTo).toUpperCase()}`
      : `CASH WITHDRAWAL ${payment.pvNo}`;
  return {
    id: randomUUID(),
    date: payment.realizedDate as string,
    valueDate: payment.realizedDate as string,
    txnType: "Debit",
    description,
    chequeNo,
    debit: payment.amount as number,
    credit: null,
    balance: null,
    txnCode: byCheque ? "CHQ" : payment.paymentType === "TT" ? "TRF" : "CWD",
    importBatchId: batch,
    sourceFile,
  };
}

export function seedDemoStatements(store: Store, payments: BankRecord[], year: number, now: Date): void {
  for (let month = 0; month < 12; month++) {
    const from = new Date(Date.UTC(year, month, 1));
    const to = new Date(Date.UTC(year, month + 1, 0));
    if (to.getTime() >= now.getTime()) break;
    const batch = newBatchId();
    const sourceFile = `CBD-${MONTHS[month]}-${year}.xlsx`;
    const cleared = payments.filter(
      (p) => typeof p.realizedDate === "string" && p.realizedDate >= from.toISOString() && p.realizedDate <= to.toISOString(),
    );
    const lines = cleared.map((payment) => lineOf(payment, batch, sourceFile));
    lines.push({
      ...lineOf(cleared[0] ?? payments[0], batch, sourceFile),
      date: to.toISOString(),
      valueDate: to.toISOString(),
      description: "SERVICE CHARGES",
      chequeNo: null,
      debit: 26.25,
      txnCode: "CHG",
    });
    const record: StatementImportRecord = {
      id: batch,
      sourceFile,
      accountNumber: "1001234567",
      periodFrom: from.toISOString(),
      periodTo: to.toISOString(),
      rowCount: lines.length,
      createdBy: "Admin",
      createdAt: to.toISOString(),
      filePath: null,
    };
    store.data.statements.push(...lines);
    store.data.statementImports.push(record);
    cleared.forEach((payment, index) => {
      if (payment.bankReconciled !== "Yes") return;
      const { link } = buildLink({
        line: lines[index],
        entityType: "BANK_PAYMENT",
        record: payment,
        matchType: lines[index].chequeNo ? "AUTO_CHEQUE" : "MANUAL",
        bankRef: lines[index].chequeNo,
        batchId: batch,
        createdBy: "Admin",
        createdAt: to.toISOString(),
      });
      store.data.reconciliationLinks.push(link);
    });
  }
}
