// The accounting-package test control over HTTP (POST /__test/tally), for
// test suites in other processes. Each key of the body is one step, taken in
// this order: reset, unreachable, delayMs, failNextPost, addLedger, matchVoucher,
// receiptVouchers (a list of vouchers entered in the package).
import type { Backend } from "../backend.ts";
import { isPlainObject } from "../protocol.ts";
import { recordMatchedVoucher } from "./tally.ts";
import { tallyPackageOf, type ReceiptVoucherInput } from "./tallyPackage.ts";

const optionalText = (value: unknown, key: string): string | undefined => {
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "string") throw new Error(`${key} must be a text`);
  return value;
};

const requiredText = (value: unknown, key: string): string => {
  const text = optionalText(value, key);
  if (text === undefined || text === "") throw new Error(`${key} must be a non-empty text`);
  return text;
};

/** Applies the steps of the body; a wrong value throws with a message naming the key. */
export function tallyControl(backend: Backend, body: Record<string, unknown>): void {
  const pkg = tallyPackageOf(backend);
  if (body.reset === true) pkg.reset();
  if (body.unreachable !== undefined) {
    if (typeof body.unreachable !== "boolean") throw new Error("unreachable must be true or false");
    pkg.setUnreachable(body.unreachable);
  }
  if (body.delayMs !== undefined) {
    if (typeof body.delayMs !== "number" || !Number.isFinite(body.delayMs)) throw new Error("delayMs must be a number");
    pkg.setDelay(body.delayMs);
  }
  if (body.failNextPost !== undefined) {
    const failure = body.failNextPost;
    if (!isPlainObject(failure)) throw new Error("failNextPost must be an object");
    pkg.failNextPost({
      status: optionalText(failure.status, "failNextPost.status"),
      error: optionalText(failure.error, "failNextPost.error"),
    });
  }
  if (body.addLedger !== undefined) {
    const ledger = body.addLedger;
    if (!isPlainObject(ledger)) throw new Error("addLedger must be an object");
    const balance = ledger.closingBalance ?? null;
    if (balance !== null && (typeof balance !== "number" || !Number.isFinite(balance)))
      throw new Error("addLedger.closingBalance must be a number");
    pkg.addLedger({
      name: requiredText(ledger.name, "addLedger.name"),
      parentGroup: requiredText(ledger.parentGroup, "addLedger.parentGroup"),
      closingBalance: balance,
    });
  }
  if (body.matchVoucher !== undefined) {
    const match = body.matchVoucher;
    if (!isPlainObject(match)) throw new Error("matchVoucher must be an object");
    recordMatchedVoucher(backend.store, new Date(backend.clock()), {
      entityType: requiredText(match.entityType, "matchVoucher.entityType"),
      entityId: requiredText(match.entityId, "matchVoucher.entityId"),
      voucherNumber: requiredText(match.voucherNumber, "matchVoucher.voucherNumber"),
      voucherDate: requiredText(match.voucherDate, "matchVoucher.voucherDate"),
      voucherType: optionalText(match.voucherType, "matchVoucher.voucherType"),
    });
  }
  if (body.receiptVouchers !== undefined) {
    if (!Array.isArray(body.receiptVouchers)) throw new Error("receiptVouchers must be a list");
    body.receiptVouchers.forEach((voucher, index) => {
      if (!isPlainObject(voucher)) throw new Error(`receiptVouchers[${index}] must be an object`);
      pkg.addReceiptVoucher(voucher as ReceiptVoucherInput);
    });
  }
}
