// The accounting package's ledgers, as the ledger pickers list them.
import { signedIn, type CommandTable } from "../context.ts";
import { invalidParams } from "../protocol.ts";
import type { TallyLedger } from "../store.ts";

/** The groups whose ledgers each picker lists: payees and expenses, or payers and income. */
export const LEDGER_GROUPS_BY_FILTER: Readonly<Record<string, readonly string[]>> = {
  payment: ["Sundry Creditors", "Indirect Expenses", "Direct Expenses", "Cash-in-Hand", "Loans & Advances (Asset)", "Duties & Taxes"],
  receipt: ["Sundry Debtors", "Indirect Incomes", "Direct Incomes", "Cash-in-Hand", "Loans (Liability)"],
};

/** The ledgers a filter lists, in the store's order. */
export function ledgersFor(ledgers: readonly TallyLedger[], filter: string): TallyLedger[] {
  const groups = LEDGER_GROUPS_BY_FILTER[filter];
  if (!groups) throw invalidParams(`filter must be one of: ${Object.keys(LEDGER_GROUPS_BY_FILTER).join(", ")}`);
  return ledgers.filter((ledger) => groups.includes(ledger.parentGroup)).map((ledger) => ({ ...ledger }));
}

export const tallyCommands: CommandTable = {
  list_tally_ledgers: signedIn((p, ctx) => ledgersFor(ctx.store.data.tallyLedgers, p.str("filter"))),
};
