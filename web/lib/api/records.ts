// Bank records and serial numbers.

import { z } from "zod";
import { bankDailyDepositSchema } from "../types/bankDailyDeposit";
import { bankPaymentSchema } from "../types/bankPayment";
import { bankReceiptSchema } from "../types/bankReceipt";
import { sendChecked, sendWsCommand, type Params } from "./core";
import { checkListInSlices } from "./replies";

/**
 * The five commands of one kind of bank record: `get_<plural>`,
 * `create_<singular>`, `update_<singular>`, `delete_<singular>` and
 * `delete_<plural>_batch`. The replies of the first three are checked
 * against the record's schema; a year's list in slices, as it can hold
 * thousands of records.
 */
function bankRecordCommands<S extends z.ZodType>(singular: string, plural: string, schema: S) {
  return {
    list: async (year: number) =>
      checkListInSlices(`get_${plural}`, schema, await sendWsCommand<unknown>(`get_${plural}`, { year })),
    create: (request: Params) => sendChecked(`create_${singular}`, schema, { request }),
    update: (id: string, request: Params) => sendChecked(`update_${singular}`, schema, { id, request }),
    remove: (id: string) => sendWsCommand<unknown>(`delete_${singular}`, { id }),
    removeBatch: (ids: string[]) => sendWsCommand<unknown>(`delete_${plural}_batch`, { ids }),
  };
}

const payments = bankRecordCommands("bank_payment", "bank_payments", bankPaymentSchema);
export const getBankPayments = payments.list;
export const createBankPayment = payments.create;
export const updateBankPayment = payments.update;
export const deleteBankPayment = payments.remove;
export const deleteBankPaymentsBatch = payments.removeBatch;

const receipts = bankRecordCommands("bank_receipt", "bank_receipts", bankReceiptSchema);
export const getBankReceipts = receipts.list;
export const createBankReceipt = receipts.create;
export const updateBankReceipt = receipts.update;
export const deleteBankReceipt = receipts.remove;
export const deleteBankReceiptsBatch = receipts.removeBatch;

const deposits = bankRecordCommands("bank_daily_deposit", "bank_daily_deposits", bankDailyDepositSchema);
export const getBankDailyDeposits = deposits.list;
export const createBankDailyDeposit = deposits.create;
export const updateBankDailyDeposit = deposits.update;
export const deleteBankDailyDeposit = deposits.remove;
export const deleteBankDailyDepositsBatch = deposits.removeBatch;

export const getNextSlNo = (entityType: string, year: number) =>
  sendWsCommand<number | string>("get_next_slno", { entityType, year });

/** True when `value` is still free for `field` in the year; `excludeId` is the row being edited. */
export const checkFieldUniqueness = (
  entityType: string,
  field: string,
  value: unknown,
  year: number,
  excludeId?: string | null,
) => sendWsCommand<boolean>("check_unique_value", { entityType, field, value, year, excludeId: excludeId || null });

export const canUserDeleteRecord = (tableId: string) => sendWsCommand<boolean>("can_user_delete_record", { tableId });
