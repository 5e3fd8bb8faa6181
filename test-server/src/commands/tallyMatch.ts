// Checking the year's receipts against the receipt vouchers already entered in
// the accounting package. The preview proposes one voucher per receipt whose
// bank entry is not set, in three passes of falling certainty (cheque number,
// reference, amount near the realization date), with the evidence and the
// field values applying it would set. Confirming sets those values and the
// bank entry on the receipts here; nothing is written to the package.
// The preview and the rules it matches by are in `tallyMatchPreview.ts`.
import { adminOnly, type CommandTable, type UserContext } from "../context.ts";
import type { Params } from "../params.ts";
import { CommandError, conflict, invalidParams, isPlainObject } from "../protocol.ts";
import { changeRecord } from "../records/commands.ts";
import { readYear } from "../records/kinds.ts";
import { newBatchId, sameValue } from "../records/history.ts";
import type { BankRecord } from "../store.ts";
import { TALLY_WRITES, postingKind, recordMatchedVoucher } from "./tally.ts";
import {
  tallyPackageOf,
  tallySettings,
  unreachableText,
  type ReceiptVoucherInput,
  type TallyPackage,
} from "./tallyPackage.ts";
import {
  amountOf,
  chequeKey,
  dayNumber,
  heldVoucherKeys,
  inCheckOrder,
  previewMatches,
  proposeFields,
  realizationDay,
  sameAmount,
  skipReason,
  text,
  voucherKey,
} from "./tallyMatchPreview.ts";
import { isFlagSet } from "./tallyVouchers.ts";

// ---- the commands ---------------------------------------------------------

function receiptKind() {
  return postingKind("BANK_RECEIPT").kind;
}

/** The package, once it has answered; posting must be on. */
async function reachPackage(ctx: UserContext): Promise<TallyPackage> {
  const settings = tallySettings(ctx.store);
  if (!settings.enabled) throw conflict("Posting to Tally is off in the settings");
  const pkg = tallyPackageOf(ctx.backend);
  await pkg.answerDelay();
  // Read again after the wait: posting may have been turned off meanwhile.
  const now = tallySettings(ctx.store);
  if (!now.enabled) throw conflict("Posting to Tally is off in the settings");
  if (pkg.unreachable) throw conflict(unreachableText(now));
  return pkg;
}

const receiptsOf = (ctx: UserContext, year: number) =>
  ctx.store.recordsOf(receiptKind().entityType).filter((receipt) => receipt.year === year);

async function preview(params: Params, ctx: UserContext) {
  const year = readYear(params.nested("request").raw.year);
  const pkg = await reachPackage(ctx);
  return previewMatches(receiptsOf(ctx, year), pkg.receiptVouchers(year), heldVoucherKeys(ctx.store), year);
}

interface ApplyRow {
  entityId: string;
  voucherType: string;
  voucherNumber: string;
  voucherDate: string;
  tallyMasterId: string;
  voucherAmount: number;
  previewChequeNo: string;
  previewUpdatedAt: string;
  proposedFields: Record<string, unknown>;
}

function readApplyRow(raw: unknown, index: number): ApplyRow {
  const where = `rows[${index}]`;
  if (!isPlainObject(raw)) throw invalidParams(`${where} must be an object`);
  const textOf = (key: string, required: boolean) => {
    const value = raw[key];
    if (value === undefined || value === null) {
      if (required) throw invalidParams(`${where}.${key} must be a non-empty text`);
      return "";
    }
    if (typeof value !== "string" || (required && value === "")) throw invalidParams(`${where}.${key} must be a text`);
    return value;
  };
  const amount = raw.voucherAmount;
  if (typeof amount !== "number" || !Number.isFinite(amount)) throw invalidParams(`${where}.voucherAmount must be a number`);
  if (!isPlainObject(raw.proposedFields)) throw invalidParams(`${where}.proposedFields must be an object`);
  return {
    entityId: textOf("entityId", true),
    voucherType: textOf("voucherType", false),
    voucherNumber: textOf("voucherNumber", true),
    voucherDate: textOf("voucherDate", false),
    tallyMasterId: textOf("tallyMasterId", true),
    voucherAmount: amount,
    previewChequeNo: textOf("previewChequeNo", false),
    previewUpdatedAt: textOf("previewUpdatedAt", false),
    proposedFields: raw.proposedFields,
  };
}

type Outcome = { status: "APPLIED" | "SKIPPED" | "FAILED"; reason: string };

async function confirm(params: Params, ctx: UserContext) {
  const request = params.nested("request");
  const year = readYear(request.raw.year);
  if (!Array.isArray(request.raw.rows)) throw invalidParams("rows must be a list");
  const rows = request.raw.rows.map(readApplyRow);
  const pkg = await reachPackage(ctx);
  const kind = receiptKind();
  const vouchers = new Map(pkg.receiptVouchers(year).map((v) => [v.tallyMasterId, v]));
  const batchId = newBatchId();
  const results: Outcome[] = [];
  const updatedRows: BankRecord[] = [];
  for (const row of rows) {
    // Read again per row: an earlier row of this batch may have taken the voucher.
    const held = heldVoucherKeys(ctx.store);
    const receipt = receiptsOf(ctx, year).find((r) => r.id === row.entityId);
    const voucher = vouchers.get(row.tallyMasterId);
    const refusal = ((): Outcome | null => {
      if (!receipt) return { status: "SKIPPED", reason: "The receipt no longer exists" };
      if (isFlagSet(receipt.bankEntry)) return { status: "SKIPPED", reason: "Bank entry is already checked" };
      if (text(receipt.updatedAt) !== row.previewUpdatedAt || text(receipt.chequeNo) !== row.previewChequeNo) {
        return { status: "SKIPPED", reason: `Receipt #${text(receipt.slNo)} changed since the check; run the check again` };
      }
      if (!voucher) return { status: "FAILED", reason: `Voucher ${row.voucherNumber} is no longer in Tally` };
      if (
        voucher.voucherNumber !== row.voucherNumber ||
        voucher.voucherType !== row.voucherType ||
        voucher.voucherDate !== row.voucherDate ||
        !sameAmount(voucher.amount, row.voucherAmount)
      ) {
        return { status: "FAILED", reason: `Voucher ${row.voucherNumber} changed in Tally since the check` };
      }
      if (held.has(voucherKey(voucher))) {
        return { status: "SKIPPED", reason: `Voucher ${voucher.voucherNumber} is already matched to another receipt` };
      }
      // Only the values the voucher gives now are set, whatever the request carries.
      if (!sameValue(proposeFields(receipt, voucher), row.proposedFields)) {
        return { status: "SKIPPED", reason: "The proposed values no longer fit the voucher; run the check again" };
      }
      return null;
    })();
    if (refusal || !receipt || !voucher) {
      results.push(refusal ?? { status: "FAILED", reason: "Nothing to apply" });
      continue;
    }
    try {
      const updated = changeRecord(ctx, kind, receipt, proposeFields(receipt, voucher), "TALLY_ENTRY", batchId);
      recordMatchedVoucher(ctx.store, ctx.now(), {
        entityType: kind.entityType,
        entityId: receipt.id,
        voucherNumber: voucher.voucherNumber,
        voucherDate: voucher.voucherDate,
        voucherType: voucher.voucherType,
      });
      updatedRows.push(updated);
      results.push({ status: "APPLIED", reason: `Bank entry set from voucher ${voucher.voucherNumber}` });
    } catch (error) {
      if (!(error instanceof CommandError)) throw error;
      results.push({ status: "FAILED", reason: error.message });
    }
  }
  return { results, updatedRows };
}

export const tallyMatchCommands: CommandTable = {
  preview_tally_match: adminOnly((p, ctx) => preview(p, ctx)),
  confirm_tally_match: adminOnly((p, ctx) => ctx.backend.serially(TALLY_WRITES, () => confirm(p, ctx))),
};

// ---- demonstration ---------------------------------------------------------

const compactDay = (value: unknown, shiftDays = 0) => {
  const day = dayNumber(value);
  if (day === null) return "";
  return new Date((day + shiftDays) * 86_400_000).toISOString().slice(0, 10).replaceAll("-", "");
};

/**
 * The receipt vouchers a demonstration package holds for the given receipts:
 * in check order, of every four unchecked receipts one is entered with its
 * cheque number in the narration, one under its reference, one with its
 * amount a day after its realization, and one not at all.
 */
export function demoReceiptVouchers(receipts: readonly BankRecord[]): ReceiptVoucherInput[] {
  const vouchers: ReceiptVoucherInput[] = [];
  const open = inCheckOrder(receipts).filter((receipt) => skipReason(receipt) === null && amountOf(receipt) !== null);
  open.forEach((receipt, index) => {
    const amount = amountOf(receipt)!;
    const party = text(receipt.party) || text(receipt.favouredTo) || "Walk-in Customer";
    const date = compactDay(receipt.realizationDate) || compactDay(receipt.depDate) || `${receipt.year}0101`;
    const base = {
      voucherNumber: `DR-${receipt.year}-${index + 1}`,
      voucherDate: date,
      amount,
      party,
      bank: "Emirates NBD Current A/c",
    };
    const cheque = chequeKey(receipt.chequeNo);
    switch (index % 4) {
      case 0:
        if (cheque)
          vouchers.push({
            ...base,
            narration: `Being CHQ NO. ${cheque} received from ${party}`,
            billNos: [`INV-${1000 + index}`],
          });
        break;
      case 1:
        if (text(receipt.ref)) vouchers.push({ ...base, reference: text(receipt.ref), narration: `Transfer from ${party}` });
        break;
      case 2:
        if (realizationDay(receipt) !== null) {
          vouchers.push({
            ...base,
            voucherDate: compactDay(receipt.realizationDate ?? receipt.depDate, 1),
            narration: `Received from ${party}`,
          });
        }
        break;
    }
  });
  return vouchers;
}
