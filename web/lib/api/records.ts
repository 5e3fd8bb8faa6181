// Bank records and serial numbers.

import type { BankDailyDeposit, BankPayment, BankReceipt } from "../types/pending";
import { sendWsCommand, type Params } from "./core";

/**
 * The five commands of one kind of bank record: `get_<plural>`,
 * `create_<singular>`, `update_<singular>`, `delete_<singular>` and
 * `delete_<plural>_batch`.
 */
function bankRecordCommands<T>(singular: string, plural: string) {
  return {
    list: (year: number) => sendWsCommand<T[]>(`get_${plural}`, { year }),
    create: (request: Params) => sendWsCommand<T>(`create_${singular}`, { request }),
    update: (id: string, request: Params) => sendWsCommand<T>(`update_${singular}`, { id, request }),
    remove: (id: string) => sendWsCommand<unknown>(`delete_${singular}`, { id }),
    removeBatch: (ids: string[]) => sendWsCommand<unknown>(`delete_${plural}_batch`, { ids }),
  };
}

const payments = bankRecordCommands<BankPayment>("bank_payment", "bank_payments");
export const getBankPayments = payments.list;
export const createBankPayment = payments.create;
export const updateBankPayment = payments.update;
export const deleteBankPayment = payments.remove;
export const deleteBankPaymentsBatch = payments.removeBatch;

const receipts = bankRecordCommands<BankReceipt>("bank_receipt", "bank_receipts");
export const getBankReceipts = receipts.list;
export const createBankReceipt = receipts.create;
export const updateBankReceipt = receipts.update;
export const deleteBankReceipt = receipts.remove;
export const deleteBankReceiptsBatch = receipts.removeBatch;

const deposits = bankRecordCommands<BankDailyDeposit>("bank_daily_deposit", "bank_daily_deposits");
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
