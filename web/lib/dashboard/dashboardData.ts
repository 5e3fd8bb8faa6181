// The dashboard's year of records: the three lists (read and kept current
// in the query cache, `lib/queries/yearRecords.ts`) and the figures shown on
// the overview.

export type DashboardKind = "payments" | "receipts" | "deposits";

export const DASHBOARD_KINDS: readonly DashboardKind[] = ["payments", "receipts", "deposits"];

/** A record as the dashboard holds it: the wire record, with whatever a change laid over it. */
export type DashboardRecord = Readonly<Record<string, unknown>> & { id?: unknown };

/** The working year's records of each kind (`BankPayment`, `BankReceipt`, `BankDailyDeposit` as loaded). */
export interface DashboardLists {
  payments: readonly DashboardRecord[];
  receipts: readonly DashboardRecord[];
  deposits: readonly DashboardRecord[];
}

/** The entity type of each list. */
export const KIND_ENTITY_TYPES = {
  payments: "BANK_PAYMENT",
  receipts: "BANK_RECEIPT",
  deposits: "BANK_DEPOSIT",
} as const satisfies Record<DashboardKind, string>;

// ---- figures

/** A record's amount as a number: a number, or a text of one; anything else (missing) counts as 0. */
export function amountOf(record: DashboardRecord): number {
  const value = record.amount;
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && value.trim() !== "") {
    const number = Number(value);
    return Number.isFinite(number) ? number : 0;
  }
  return 0;
}

/** Only a record still waiting is pending: status "PENDING" or none at all. */
export function isPending(record: DashboardRecord): boolean {
  const status = record.status;
  if (status === null || status === undefined) return true;
  if (typeof status !== "string") return false;
  const text = status.trim().toUpperCase();
  return text === "" || text === "PENDING";
}

export interface DashboardFigures {
  totalPayments: number;
  totalReceipts: number;
  pending: number;
}

/** The overview's figures; deposits do not enter them. */
export function dashboardFigures(lists: Pick<DashboardLists, "payments" | "receipts">): DashboardFigures {
  let totalPayments = 0;
  let totalReceipts = 0;
  let pending = 0;
  for (const record of lists.payments) {
    totalPayments += amountOf(record);
    if (isPending(record)) pending++;
  }
  for (const record of lists.receipts) {
    totalReceipts += amountOf(record);
    if (isPending(record)) pending++;
  }
  return { totalPayments, totalReceipts, pending };
}
