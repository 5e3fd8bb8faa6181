import { describe, expect, it } from "vitest";
import type { TallyPostRecord, TallyPostResult } from "@/lib/types";
import {
  blockedPreviewText,
  flagCellView,
  flagReason,
  isPostDatedCheque,
  lastPostOf,
  readPostResult,
  revertTexts,
  revertVoucherLine,
  tallyKey,
  type TallyRow,
} from "./tallyPostRules";

const PV = "2025-03-01T00:00:00.000Z";
const LATER = "2025-04-10T00:00:00.000Z";
const EARLIER = "2025-02-10T00:00:00.000Z";

/** A cheque payment dated before its cheque date. */
const postDated: TallyRow = { paymentType: "cheque", pvDate: PV, chequeDate: LATER };
const cheque: TallyRow = { paymentType: "CHEQUE", pvDate: PV, chequeDate: PV, chequeNo: "000123" };
const cash: TallyRow = { paymentType: "Cash", pvDate: PV, chequeNo: "12", chequeDate: PV };

describe("tallyKey", () => {
  it("joins the entity id and the flag kind", () => {
    expect(tallyKey("p1", "BANK_ENTRY")).toBe("p1|BANK_ENTRY");
    expect(tallyKey("", "PDC_ENTRY")).toBe("|PDC_ENTRY");
  });
});

describe("isPostDatedCheque", () => {
  it.each<[string, TallyRow, boolean]>([
    ["cheque dated after the PV date, any case", postDated, true],
    ["same day", cheque, false],
    ["cheque dated before the PV date", { ...postDated, chequeDate: EARLIER }, false],
    ["a TT payment", { ...postDated, paymentType: "TT" }, false],
    ["no payment type", { ...postDated, paymentType: null }, false],
    ["blank PV date", { ...postDated, pvDate: "  " }, false],
    ["cheque date that is no date", { ...postDated, chequeDate: "soon" }, false],
    ["dates that are not texts", { ...postDated, pvDate: 1, chequeDate: 2 }, false],
    ["date-only texts", { paymentType: "CHEQUE", pvDate: "2025-03-01", chequeDate: "2025-03-02" }, true],
  ])("%s", (_name, row, expected) => {
    expect(isPostDatedCheque(row)).toBe(expected);
  });
});

describe("flagReason", () => {
  it.each<[string, string, string, TallyRow, string | null]>([
    // payments: PDC entry
    ["PDC of a post-dated cheque", "BANK_PAYMENT", "PDC_ENTRY", postDated, null],
    [
      "PDC of a cheque on its date",
      "BANK_PAYMENT",
      "PDC_ENTRY",
      cheque,
      "Only a cheque payment dated before its cheque date needs a PDC entry",
    ],
    // payments: bank entry, not post-dated
    ["bank entry of a cheque", "BANK_PAYMENT", "BANK_ENTRY", cheque, null],
    ["bank entry without PV date", "BANK_PAYMENT", "BANK_ENTRY", { ...cheque, pvDate: " " }, "Add the PV date first"],
    ["bank entry of cash", "BANK_PAYMENT", "BANK_ENTRY", cash, null],
    [
      "cash without cash count no",
      "BANK_PAYMENT",
      "BANK_ENTRY",
      { ...cash, chequeNo: "" },
      "Add the cheque / cash count no first",
    ],
    ["cash without cheque date", "BANK_PAYMENT", "BANK_ENTRY", { ...cash, chequeDate: null }, "Add the cheque date first"],
    ["a TT needs no cheque no", "BANK_PAYMENT", "BANK_ENTRY", { paymentType: "TT", pvDate: PV }, null],
    // payments: bank entry, post-dated
    ["post-dated without PDC entry", "BANK_PAYMENT", "BANK_ENTRY", postDated, "Post the PDC entry first"],
    [
      "post-dated with PDC entry, not realised",
      "BANK_PAYMENT",
      "BANK_ENTRY",
      { ...postDated, pdcEntry: " ok " },
      "Add the realized date first",
    ],
    [
      "post-dated, PDC and realised",
      "BANK_PAYMENT",
      "BANK_ENTRY",
      { ...postDated, pdcEntry: "Yes", realizedDate: LATER },
      null,
    ],
    // payments: reconciliation
    ["reco without bank entry", "BANK_PAYMENT", "BANK_RECO", { realizedDate: LATER }, "Post the bank entry first"],
    ["reco not realised", "BANK_PAYMENT", "BANK_RECO", { bankEntry: "Yes" }, "Add the realized date first"],
    ["reco", "BANK_PAYMENT", "BANK_RECO", { bankEntry: "y", realizedDate: LATER }, null],
    ["another kind of a payment", "BANK_PAYMENT", "OTHER", cheque, "Unknown flag"],
    // receipts
    ["receipt bank entry", "BANK_RECEIPT", "BANK_ENTRY", { realizationDate: LATER }, null],
    ["receipt bank entry by realizedDate", "BANK_RECEIPT", "BANK_ENTRY", { realizedDate: LATER }, null],
    [
      "receipt with a blank realization date falls back to realizedDate",
      "BANK_RECEIPT",
      "BANK_ENTRY",
      { realizationDate: " ", realizedDate: LATER },
      null,
    ],
    ["receipt not realised", "BANK_RECEIPT", "BANK_ENTRY", {}, "Add the realization date first"],
    ["receipt reco without bank entry", "BANK_RECEIPT", "BANK_RECO", { realizationDate: LATER }, "Post the bank entry first"],
    ["receipt reco not realised", "BANK_RECEIPT", "BANK_RECO", { bankEntry: "Yes" }, "Add the realization date first"],
    ["receipt reco", "BANK_RECEIPT", "BANK_RECO", { bankEntry: true, realizationDate: LATER }, null],
    ["receipt PDC", "BANK_RECEIPT", "PDC_ENTRY", { realizationDate: LATER }, "Unknown flag"],
  ])("%s", (_name, entityType, flagKind, row, expected) => {
    expect(flagReason(entityType, flagKind, row)).toBe(expected);
  });
});

describe("flagCellView", () => {
  const base = { entityType: "BANK_PAYMENT", flagKind: "BANK_ENTRY", row: cheque, busy: false, isPending: false, error: null };
  it.each<[string, Partial<Parameters<typeof flagCellView>[0]>, Partial<ReturnType<typeof flagCellView>>]>([
    [
      "not set, postable",
      { value: "" },
      {
        set: false,
        blocked: false,
        disabled: false,
        checkboxTitle: "Post to Tally",
        buttonTitle: "Post to Tally",
        buttonMode: "toggle",
      },
    ],
    [
      "set",
      { value: " Yes " },
      {
        set: true,
        blocked: false,
        disabled: false,
        checkboxTitle: "Uncheck to revert in Tally",
        buttonTitle: "Re-check in Tally",
        buttonMode: "retry",
      },
    ],
    [
      "not set with a reason is blocked",
      { value: "", row: { ...cheque, pvDate: "" } },
      {
        set: false,
        blocked: true,
        disabled: true,
        checkboxTitle: "Add the PV date first",
        buttonTitle: "Add the PV date first",
      },
    ],
    [
      "set with a reason can still be taken back",
      { value: "Yes", row: { ...cheque, pvDate: "" } },
      { set: true, blocked: false, disabled: false, checkboxTitle: "Add the PV date first", buttonMode: "retry" },
    ],
    ["busy", { value: "", busy: true }, { blocked: false, disabled: true }],
    ["pending", { value: "Yes", isPending: true }, { disabled: true }],
    [
      "an error comes before the reason",
      { value: "", row: { ...cheque, pvDate: "" }, error: "Tally is not reachable" },
      { checkboxTitle: "Tally is not reachable", buttonTitle: "Tally is not reachable", blocked: true },
    ],
    ["an error on a set flag", { value: "Yes", error: "Refused" }, { checkboxTitle: "Refused", buttonTitle: "Refused" }],
  ])("%s", (_name, input, expected) => {
    expect(flagCellView({ ...base, value: "", ...input })).toMatchObject(expected);
  });
});

describe("blockedPreviewText", () => {
  it.each<[string[] | undefined, string]>([
    [["Add the PV date", "Ledger missing"], "Add the PV date · Ledger missing"],
    [["Only one"], "Only one"],
    [[], "This entry cannot be posted yet"],
    [undefined, "This entry cannot be posted yet"],
  ])("%j", (guardErrors, expected) => {
    expect(blockedPreviewText({ guardErrors })).toBe(expected);
  });
});

describe("readPostResult", () => {
  const row = { id: "p1", year: 2025, bankEntry: "Yes" };
  it.each<[string, Partial<TallyPostResult> | null, ReturnType<typeof readPostResult>]>([
    [
      "SUCCESS with a number and a row",
      { status: "SUCCESS", voucherNumber: "PV-7", ledgerRow: row },
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "Posted to Tally as voucher PV-7" },
        ledgerRow: row,
      },
    ],
    [
      "SUCCESS without a number",
      { status: "SUCCESS" },
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "Posted to Tally as voucher" },
        ledgerRow: null,
      },
    ],
    [
      "EXISTS",
      { status: "EXISTS", voucherNumber: "12", ledgerRow: row },
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "Tally already has voucher 12" },
        ledgerRow: row,
      },
    ],
    [
      "REVERTED with a warning",
      { status: "REVERTED", voucherNumber: "12", warnings: ["Bank date cleared"], ledgerRow: row },
      { taken: true, keyError: null, dialogError: null, toast: { kind: "success", text: "Bank date cleared" }, ledgerRow: row },
    ],
    [
      "REVERTED with a number",
      { status: "REVERTED", voucherNumber: "12" },
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "Removed from Tally (voucher 12)" },
        ledgerRow: null,
      },
    ],
    [
      "REVERTED without a number",
      { status: "REVERTED", warnings: [] },
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "Removed from Tally" },
        ledgerRow: null,
      },
    ],
    [
      "MATCHED_REVERTED",
      { status: "MATCHED_REVERTED", voucherNumber: "12" },
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "VELK flag cleared; voucher stays in Tally" },
        ledgerRow: null,
      },
    ],
    [
      "RECON_WRITE_UNSUPPORTED without an error",
      { status: "RECON_WRITE_UNSUPPORTED", ledgerRow: row },
      {
        taken: false,
        keyError: null,
        dialogError: "Tally returned RECON_WRITE_UNSUPPORTED with no reason",
        toast: { kind: "warning", text: "This Tally build cannot accept reconciliation marks" },
        ledgerRow: null,
      },
    ],
    [
      "RECON_WRITE_UNSUPPORTED with an error",
      { status: "RECON_WRITE_UNSUPPORTED", error: "Old build" },
      {
        taken: false,
        keyError: null,
        dialogError: "Old build",
        toast: { kind: "warning", text: "Old build" },
        ledgerRow: null,
      },
    ],
    [
      "a failure with its error",
      { status: "FAILED", error: "Ledger Bank X does not exist", ledgerRow: row },
      {
        taken: false,
        keyError: "Ledger Bank X does not exist",
        dialogError: "Ledger Bank X does not exist",
        toast: { kind: "error", text: "Ledger Bank X does not exist" },
        ledgerRow: null,
      },
    ],
    [
      "a failure without a reason",
      { status: "ERROR", error: "" },
      {
        taken: false,
        keyError: "Tally returned ERROR with no reason",
        dialogError: "Tally returned ERROR with no reason",
        toast: { kind: "error", text: "Tally returned ERROR with no reason" },
        ledgerRow: null,
      },
    ],
    [
      "no result at all",
      null,
      {
        taken: false,
        keyError: "Tally returned  with no reason",
        dialogError: "Tally returned  with no reason",
        toast: { kind: "error", text: "Tally returned  with no reason" },
        ledgerRow: null,
      },
    ],
    [
      "a ledger row that is not a record is not passed on",
      { status: "SUCCESS", voucherNumber: "1", ledgerRow: ["x"] } as unknown as TallyPostResult,
      {
        taken: true,
        keyError: null,
        dialogError: null,
        toast: { kind: "success", text: "Posted to Tally as voucher 1" },
        ledgerRow: null,
      },
    ],
  ])("%s", (_name, result, expected) => {
    expect(readPostResult(result)).toEqual(expected);
  });
});

describe("revertTexts", () => {
  const post = (status: string): TallyPostRecord => ({ id: "t1", status, flagKind: "BANK_ENTRY" });
  it.each<[string, string | null, TallyPostRecord | null, string, string, string, boolean]>([
    [
      "reconciliation",
      "BANK_RECO",
      null,
      "Remove the reconciliation from Tally?",
      "Un-reconcile in Tally",
      "reconciliation",
      true,
    ],
    ["PDC entry", "PDC_ENTRY", post("SUCCESS"), "Delete the PDC entry from Tally?", "Delete from Tally", "PDC entry", true],
    ["bank entry", "BANK_ENTRY", post("EXISTS"), "Delete the bank entry from Tally?", "Delete from Tally", "bank entry", true],
    [
      "no flag kind reads as reconciliation",
      null,
      null,
      "Remove the reconciliation from Tally?",
      "Un-reconcile in Tally",
      "reconciliation",
      true,
    ],
    [
      "an unknown kind reads as reconciliation",
      "OTHER",
      null,
      "Remove the reconciliation from Tally?",
      "Un-reconcile in Tally",
      "reconciliation",
      true,
    ],
    [
      "a matched voucher, whatever the kind",
      "BANK_RECO",
      post("MATCHED"),
      "Clear bank entry in VELK?",
      "Clear in VELK",
      "bank entry",
      false,
    ],
    [
      "a matched voucher already cleared",
      "BANK_ENTRY",
      post("MATCHED_REVERTED"),
      "Bank entry already cleared in VELK",
      "Clear in VELK",
      "bank entry",
      false,
    ],
  ])("%s", (_name, flagKind, lastPost, title, action, unit, destructive) => {
    expect(revertTexts(flagKind, lastPost)).toMatchObject({ title, action, unit, destructive });
  });

  it("labels the busy action by what it does", () => {
    expect(revertTexts("BANK_ENTRY", null).busy).toBe("Reverting…");
    expect(revertTexts("BANK_ENTRY", post("MATCHED")).busy).toBe("Clearing…");
  });
});

describe("revertVoucherLine", () => {
  it.each<[Partial<TallyPostRecord> | null, string]>([
    [{ voucherNumber: "PV-7", voucherDate: "20250301" }, "Voucher PV-7 20250301 · bank entry"],
    [{ voucherNumber: "PV-7" }, "Voucher PV-7 · bank entry"],
    [{ voucherNumber: "", voucherDate: "20250301" }, "The voucher recorded for this bank entry."],
    [null, "The voucher recorded for this bank entry."],
  ])("%j", (lastPost, expected) => {
    expect(revertVoucherLine(lastPost as TallyPostRecord | null, "bank entry")).toBe(expected);
  });
});

describe("lastPostOf", () => {
  const history: TallyPostRecord[] = [
    { id: "a", flagKind: "PDC_ENTRY", status: "SUCCESS" },
    { id: "b", flagKind: "BANK_ENTRY", status: "EXISTS" },
  ];
  it.each<[readonly TallyPostRecord[] | null, string, string | null]>([
    [history, "BANK_ENTRY", "b"],
    [history, "PDC_ENTRY", "a"],
    [history, "BANK_RECO", null],
    [null, "BANK_RECO", null],
  ])("%#", (list, kind, id) => {
    expect(lastPostOf(list, kind)?.id ?? null).toBe(id);
  });
});
