// The payments, receipts and deposits as the reconciliation sees them: one
// shape for the three kinds, whose fields are named differently.
import type { BankRecord, StatementLine } from "../store.ts";

export const BANK_PAYMENT = "BANK_PAYMENT";
export const BANK_RECEIPT = "BANK_RECEIPT";
export const BANK_DEPOSIT = "BANK_DEPOSIT";

/** The kinds a line may settle: a debit pays, a credit is a receipt or a deposit. */
export function candidateTypes(line: Pick<StatementLine, "txnType">): string[] {
  return line.txnType === "Debit" ? [BANK_PAYMENT] : [BANK_RECEIPT, BANK_DEPOSIT];
}

export interface Entry {
  entityType: string;
  id: string;
  slNo: string | null;
  /** ISO date the bank would see it on, or null. */
  date: string | null;
  party: string | null;
  ref: string | null;
  chequeNo: string | null;
  amount: number | null;
  reconciled: boolean;
}

const text = (value: unknown): string | null => {
  if (typeof value === "number") return String(value);
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
};

const firstText = (...values: unknown[]) => values.map(text).find((value) => value !== null) ?? null;

/** Reads one stored record of the given kind. */
export function entryOf(entityType: string, record: BankRecord): Entry {
  const amount = typeof record.amount === "number" && Number.isFinite(record.amount) ? record.amount : null;
  const common = {
    entityType,
    id: record.id,
    slNo: text(record.slNo),
    amount,
    reconciled: text(record.bankReconciled) !== null,
  };
  switch (entityType) {
    case BANK_PAYMENT:
      return {
        ...common,
        date: firstText(record.chequeDate, record.pvDate),
        party: text(record.favoredTo),
        ref: text(record.ref),
        chequeNo: text(record.chequeNo),
      };
    case BANK_RECEIPT:
      return {
        ...common,
        date: firstText(record.depDate, record.chequeDate),
        party: firstText(record.party, record.favouredTo),
        ref: text(record.ref),
        chequeNo: text(record.chequeNo),
      };
    default:
      return { ...common, date: text(record.date), party: text(record.description), ref: null, chequeNo: null };
  }
}

/**
 * The fields a link sets on its entry: a payment or receipt becomes
 * reconciled (a payment also completed), and takes the line's value date as
 * its clearing date when it has none. A deposit keeps its fields.
 */
export function matchFields(entityType: string, record: BankRecord, line: StatementLine): Record<string, unknown> {
  const dateField = entityType === BANK_PAYMENT ? "realizedDate" : entityType === BANK_RECEIPT ? "realizationDate" : null;
  if (dateField === null) return {};
  const fields: Record<string, unknown> = { bankReconciled: "Yes" };
  if (entityType === BANK_PAYMENT) fields.status = "COMPLETED";
  if (text(record[dateField]) === null) fields[dateField] = line.valueDate;
  return fields;
}
