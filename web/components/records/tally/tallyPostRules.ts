// The rules of posting a record's flags to the accounting package: the key a
// flag's busy and error state is held under, why a flag cannot be posted yet,
// what its cell shows, what a post's result means, and the texts of the
// confirmation that takes a posting back. Flags are read by `isFlagSet`.

import { isFlagSet } from "@/lib/flags";
import type { TallyFlagKind, TallyPostPreview, TallyPostRecord, TallyPostResult } from "@/lib/types";
import { readRecordDate } from "../rules/recordDates";

const FLAG_NAMES: Record<string, string> = {
  PDC_ENTRY: "PDC entry",
  BANK_ENTRY: "bank entry",
  BANK_RECO: "bank reconciliation",
};

/** A flag kind in words ("bank entry"); another kind by its own name. */
export function flagName(flagKind: unknown): string {
  const kind = typeof flagKind === "string" ? flagKind : "";
  return FLAG_NAMES[kind] ?? kind;
}

export type TallyRow = Readonly<Record<string, unknown>>;
export type FlagRequestMode = "toggle" | "retry";

/** The key of a flag's busy and error state. */
export function tallyKey(entityId: string, flagKind: string): string {
  return `${entityId}|${flagKind}`;
}

/** Not a text, or only spaces. */
function isBlank(value: unknown): boolean {
  return typeof value !== "string" || value.trim() === "";
}

function datedText(value: unknown): Date | null {
  return isBlank(value) ? null : readRecordDate(value);
}

/** A cheque payment whose cheque date lies after its PV date. */
export function isPostDatedCheque(row: TallyRow): boolean {
  if (String(row.paymentType ?? "").toUpperCase() !== "CHEQUE") return false;
  const pvDate = datedText(row.pvDate);
  const chequeDate = datedText(row.chequeDate);
  return pvDate !== null && chequeDate !== null && chequeDate.getTime() > pvDate.getTime();
}

function paymentReason(flagKind: string, row: TallyRow): string | null {
  const postDated = isPostDatedCheque(row);
  switch (flagKind) {
    case "PDC_ENTRY":
      return postDated ? null : "Only a cheque payment dated before its cheque date needs a PDC entry";
    case "BANK_ENTRY":
      if (postDated) {
        if (!isFlagSet(row.pdcEntry)) return "Post the PDC entry first";
        return isBlank(row.realizedDate) ? "Add the realized date first" : null;
      }
      if (isBlank(row.pvDate)) return "Add the PV date first";
      if (String(row.paymentType ?? "").toUpperCase() === "CASH") {
        if (isBlank(row.chequeNo)) return "Add the cheque / cash count no first";
        if (isBlank(row.chequeDate)) return "Add the cheque date first";
      }
      return null;
    case "BANK_RECO":
      if (!isFlagSet(row.bankEntry)) return "Post the bank entry first";
      return isBlank(row.realizedDate) ? "Add the realized date first" : null;
    default:
      return "Unknown flag";
  }
}

function receiptRealizationReason(row: TallyRow): string | null {
  const realized = isBlank(row.realizationDate) ? row.realizedDate : row.realizationDate;
  return isBlank(realized) ? "Add the realization date first" : null;
}

function receiptReason(flagKind: string, row: TallyRow): string | null {
  switch (flagKind) {
    case "BANK_ENTRY":
      return receiptRealizationReason(row);
    case "BANK_RECO":
      return isFlagSet(row.bankEntry) ? receiptRealizationReason(row) : "Post the bank entry first";
    default:
      return "Unknown flag";
  }
}

/** Why a flag of a record cannot be posted yet, or null when it can. */
export function flagReason(entityType: string, flagKind: string, row: TallyRow): string | null {
  return entityType === "BANK_PAYMENT" ? paymentReason(flagKind, row) : receiptReason(flagKind, row);
}

export interface FlagCellView {
  set: boolean;
  /** A reason exists and the flag is not set: a set flag can always be taken back or posted again. */
  blocked: boolean;
  disabled: boolean;
  checkboxTitle: string;
  buttonTitle: string;
  /** What the button asks for. */
  buttonMode: FlagRequestMode;
}

export interface FlagCellInput {
  entityType: string;
  flagKind: string;
  value: unknown;
  row: TallyRow;
  busy: boolean;
  isPending: boolean;
  error: string | null;
}

/** What a flag cell shows and allows. */
export function flagCellView({ entityType, flagKind, value, row, busy, isPending, error }: FlagCellInput): FlagCellView {
  const set = isFlagSet(value);
  const reason = flagReason(entityType, flagKind, row);
  const blocked = reason !== null && !set;
  const explanation = error || reason;
  return {
    set,
    blocked,
    disabled: busy || isPending || blocked,
    checkboxTitle: explanation || (set ? "Uncheck to revert in Tally" : "Post to Tally"),
    buttonTitle: explanation || (set ? "Re-check in Tally" : "Post to Tally"),
    buttonMode: set ? "retry" : "toggle",
  };
}

/** The toast of a preview the server would refuse. */
export function blockedPreviewText(preview: Pick<TallyPostPreview, "guardErrors">): string {
  const reasons = (preview.guardErrors ?? []).filter((reason) => typeof reason === "string" && reason !== "");
  return reasons.length > 0 ? reasons.join(" · ") : "This entry cannot be posted yet";
}

export type ResultToastKind = "success" | "warning" | "error";

export interface ResultReading {
  /** The post or revert went through: its dialog closes. */
  taken: boolean;
  /** The error to hold under the flag's key; null clears it. */
  keyError: string | null;
  /** The error the open dialog shows when the result is not taken. */
  dialogError: string | null;
  toast: { kind: ResultToastKind; text: string };
  /** The record as the server changed it, for the page's rows. */
  ledgerRow: Record<string, unknown> | null;
}

function withoutReason(status: string): string {
  return `Tally returned ${status} with no reason`;
}

function nonEmpty(text: unknown): string | null {
  return typeof text === "string" && text !== "" ? text : null;
}

function ledgerRowOf(result: Partial<TallyPostResult>): Record<string, unknown> | null {
  const row = result.ledgerRow;
  return typeof row === "object" && row !== null && !Array.isArray(row) ? (row as Record<string, unknown>) : null;
}

function removedText(result: Partial<TallyPostResult>, status: string): string {
  const warning = (result.warnings ?? []).map(nonEmpty).find((text) => text !== null);
  if (warning) return warning;
  if (status === "MATCHED_REVERTED") return "VELK flag cleared; voucher stays in Tally";
  const number = nonEmpty(result.voucherNumber);
  return number ? `Removed from Tally (voucher ${number})` : "Removed from Tally";
}

/** What a post's or a revert's result means for the flag, its dialog and the user. */
export function readPostResult(result: Partial<TallyPostResult> | null | undefined): ResultReading {
  const reply: Partial<TallyPostResult> = result ?? {};
  const status = String(reply.status ?? "");
  const ledgerRow = ledgerRowOf(reply);
  const number = nonEmpty(reply.voucherNumber);
  switch (status) {
    case "SUCCESS":
    case "EXISTS": {
      const voucher = number ? `voucher ${number}` : "voucher";
      const text = status === "EXISTS" ? `Tally already has ${voucher}` : `Posted to Tally as ${voucher}`;
      return { taken: true, keyError: null, dialogError: null, toast: { kind: "success", text }, ledgerRow };
    }
    case "REVERTED":
    case "MATCHED_REVERTED":
      return {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: removedText(reply, status) },
        ledgerRow,
      };
    case "RECON_WRITE_UNSUPPORTED":
      return {
        taken: false,
        keyError: null,
        dialogError: nonEmpty(reply.error) ?? withoutReason(status),
        toast: { kind: "warning", text: nonEmpty(reply.error) ?? "This Tally build cannot accept reconciliation marks" },
        ledgerRow: null,
      };
    default: {
      const text = nonEmpty(reply.error) ?? withoutReason(status);
      return { taken: false, keyError: text, dialogError: text, toast: { kind: "error", text }, ledgerRow: null };
    }
  }
}

export interface RevertTexts {
  title: string;
  description: string;
  action: string;
  busy: string;
  unit: string;
  destructive: boolean;
}

const REVERT_TEXTS: Readonly<Record<string, RevertTexts>> = {
  BANK_RECO: {
    title: "Remove the reconciliation from Tally?",
    description:
      "This clears the bank date on the Tally voucher and restores the VELK flags. The voucher itself is not deleted.",
    action: "Un-reconcile in Tally",
    busy: "Reverting…",
    unit: "reconciliation",
    destructive: true,
  },
  PDC_ENTRY: {
    title: "Delete the PDC entry from Tally?",
    description:
      "This deletes the voucher posted for this PDC entry from Tally and restores the VELK flag. The payment stays in VELK.",
    action: "Delete from Tally",
    busy: "Reverting…",
    unit: "PDC entry",
    destructive: true,
  },
  BANK_ENTRY: {
    title: "Delete the bank entry from Tally?",
    description: "This deletes the bank entry voucher from Tally and restores the VELK flag. The entry stays in VELK.",
    action: "Delete from Tally",
    busy: "Reverting…",
    unit: "bank entry",
    destructive: true,
  },
  MATCHED: {
    title: "Clear bank entry in VELK?",
    description:
      "This voucher was already in Tally and was not created by VELK. Only the VELK flag is cleared; the voucher stays in Tally.",
    action: "Clear in VELK",
    busy: "Clearing…",
    unit: "bank entry",
    destructive: false,
  },
  MATCHED_REVERTED: {
    title: "Bank entry already cleared in VELK",
    description:
      "This voucher was already in Tally and was not created by VELK. Only the VELK flag was cleared; the voucher remains in Tally.",
    action: "Clear in VELK",
    busy: "Clearing…",
    unit: "bank entry",
    destructive: false,
  },
};

/** The confirmation's texts: the last post's status first, then the flag kind (reconciliation when none). */
export function revertTexts(
  flagKind: TallyFlagKind | string | null | undefined,
  lastPost: TallyPostRecord | null | undefined,
): RevertTexts {
  const status = lastPost?.status;
  if (status === "MATCHED" || status === "MATCHED_REVERTED") return REVERT_TEXTS[status];
  return REVERT_TEXTS[flagKind ?? ""] ?? REVERT_TEXTS.BANK_RECO;
}

/** The framed line naming the voucher a revert touches. */
export function revertVoucherLine(lastPost: TallyPostRecord | null | undefined, unit: string): string {
  const number = nonEmpty(lastPost?.voucherNumber);
  if (!number) return `The voucher recorded for this ${unit}.`;
  const date = nonEmpty(lastPost?.voucherDate);
  return `Voucher ${number}${date ? ` ${date}` : ""} · ${unit}`;
}

/** The record's last post of a flag kind, or null. */
export function lastPostOf(history: readonly TallyPostRecord[] | null | undefined, flagKind: string): TallyPostRecord | null {
  return (Array.isArray(history) ? history : []).find((record) => record?.flagKind === flagKind) ?? null;
}
