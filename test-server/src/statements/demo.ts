// Demonstration statements: one imported file per finished month, holding a
// line for each payment, receipt and deposit the bank has cleared and the
// month's bank charges. Entries already marked reconciled are linked to their
// lines; the others wait for the reconciliation to propose them.
import { randomUUID } from "node:crypto";
import { newBatchId } from "../records/history.ts";
import type { BankRecord, StatementImportRecord, StatementLine, Store } from "../store.ts";
import { BANK_DEPOSIT, BANK_PAYMENT, BANK_RECEIPT } from "./entries.ts";
import { normalCheque } from "./lines.ts";
import { buildLink } from "./links.ts";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

type LineFacts = Pick<StatementLine, "date" | "description" | "chequeNo" | "debit" | "credit" | "txnCode">;

const upper = (value: unknown) => String(value ?? "").toUpperCase();
const noZeros = (cheque: unknown) => (typeof cheque === "string" ? normalCheque(cheque) || null : null);

/** The bank's line for an entry it has cleared, or null while it has not. */
function factsOf(entityType: string, entry: BankRecord): LineFacts | null {
  const amount = entry.amount as number;
  if (entityType === BANK_PAYMENT) {
    if (typeof entry.realizedDate !== "string") return null;
    const cheque = noZeros(entry.chequeNo);
    const description = cheque
      ? `CHQ PAID ${entry.chequeNo} ${upper(entry.favoredTo)}`
      : entry.paymentType === "TT"
        ? `TT OUT ${entry.ref} ${upper(entry.favoredTo)}`
        : `CASH WITHDRAWAL ${entry.pvNo}`;
    const txnCode = cheque ? "CHQ" : entry.paymentType === "TT" ? "TRF" : "CWD";
    return { date: entry.realizedDate, description, chequeNo: cheque, debit: amount, credit: null, txnCode };
  }
  if (entityType === BANK_RECEIPT) {
    if (typeof entry.realizationDate !== "string") return null;
    const cheque = noZeros(entry.chequeNo);
    const description = cheque ? `CHQ DEP ${entry.chequeNo} ${upper(entry.party)}` : `TT IN ${entry.ref} ${upper(entry.party)}`;
    return {
      date: entry.realizationDate,
      description,
      chequeNo: cheque,
      debit: null,
      credit: amount,
      txnCode: cheque ? "CHQ" : "TRF",
    };
  }
  return {
    date: entry.date as string,
    description: "CASH DEP BRANCH 4",
    chequeNo: null,
    debit: null,
    credit: amount,
    txnCode: "CDM",
  };
}

export function seedDemoStatements(store: Store, year: number, now: Date): void {
  const entries = [BANK_PAYMENT, BANK_RECEIPT, BANK_DEPOSIT].flatMap((entityType) =>
    store.recordsOf(entityType).flatMap((entry) => {
      const facts = factsOf(entityType, entry);
      return facts ? [{ entityType, entry, facts }] : [];
    }),
  );
  for (let month = 0; month < 12; month++) {
    const from = new Date(Date.UTC(year, month, 1)).toISOString();
    const to = new Date(Date.UTC(year, month + 1, 0)).toISOString();
    if (Date.parse(to) >= now.getTime()) break;
    const importBatchId = newBatchId();
    const sourceFile = `CBD-${MONTHS[month]}-${year}.xlsx`;
    const cleared = entries
      .filter(({ facts }) => facts.date >= from && facts.date <= to)
      .sort((a, b) => a.facts.date.localeCompare(b.facts.date));
    const line = (facts: LineFacts): StatementLine => ({
      id: randomUUID(),
      ...facts,
      valueDate: facts.date,
      txnType: facts.debit !== null ? "Debit" : "Credit",
      balance: null,
      importBatchId,
      sourceFile,
    });
    const lines = cleared.map(({ facts }) => line(facts));
    lines.push(line({ date: to, description: "SERVICE CHARGES", chequeNo: null, debit: 26.25, credit: null, txnCode: "CHG" }));
    const record: StatementImportRecord = {
      id: importBatchId,
      sourceFile,
      accountNumber: "1001234567",
      periodFrom: from,
      periodTo: to,
      rowCount: lines.length,
      createdBy: "Admin",
      createdAt: to,
      filePath: null,
    };
    store.data.statements.push(...lines);
    store.data.statementImports.push(record);
    cleared.forEach(({ entityType, entry }, index) => {
      if (entry.bankReconciled !== "Yes") return;
      const { link } = buildLink({
        line: lines[index],
        entityType,
        record: entry,
        matchType: lines[index].chequeNo ? "AUTO_CHEQUE" : "MANUAL",
        bankRef: lines[index].chequeNo,
        batchId: importBatchId,
        createdBy: "Admin",
        createdAt: to,
      });
      store.data.reconciliationLinks.push(link);
    });
  }
}
