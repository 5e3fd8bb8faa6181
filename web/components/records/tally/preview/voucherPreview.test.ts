import { describe, expect, it } from "vitest";
import { AMOUNT_TOO_LARGE } from "../../rules/amountText";
import type { TallyPostPreview } from "@/lib/types/tally";
import { describeInTimeZones } from "@/tests/timeZones";
import { flagName } from "../tallyPostRules";
import {
  CHARGE_AMOUNT_ERROR,
  VOUCHER_DATE_ERROR,
  bankAllocationRows,
  buildOverrides,
  fieldRules,
  initialFields,
  lineEditError,
  normalizePreviewDate,
  partyLine,
  readLineAmount,
  readVoucherDate,
  toHundredths,
  voucherBadge,
  voucherTotals,
  type PreviewFields,
  type PreviewLine,
} from "./voucherPreview";

const line = (ledger: string, amount: number, side: "Debit" | "Credit", editable = false): PreviewLine => ({
  ledger,
  amount,
  side,
  editable,
});

const PREVIEW: TallyPostPreview = {
  flagKind: "BANK_ENTRY",
  voucherType: "Payment",
  voucherNumber: "PV-7",
  date: "20240305",
  reference: "REF-1",
  narration: "Paid",
  lines: [
    line("Gulf Logistics", 1000, "Debit"),
    line("TT charges", 50, "Debit", true),
    line("Emirates Bank", 1050, "Credit", true),
  ],
};

const fieldsOf = (preview: TallyPostPreview, change: Partial<PreviewFields> = {}): PreviewFields => ({
  ...initialFields(preview),
  ...change,
});

describeInTimeZones("voucher dates", () => {
  it.each([
    ["20240305", "20240305"],
    ["  20240305 ", "20240305"],
    ["05/03/24", "20240305"],
    ["05/03/2024", "20240305"],
    ["5/3/24", "20240305"],
    ["31/12/99", "20991231"],
    ["2024-03-05", "2024-03-05"],
    ["March 5", "March 5"],
    ["", ""],
    [null, ""],
    [undefined, ""],
    [20240305, ""],
  ])("the preview date %j shows as %j", (value, shown) => {
    expect(normalizePreviewDate(value)).toBe(shown);
  });

  it.each([
    ["20240305", "20240305"],
    [" 20240229 ", "20240229"],
    ["2024-03-05", "20240305"],
    ["19000101", "19000101"],
    ["20240230", null],
    ["20230229", null],
    ["18991231", null],
    ["1899-12-31", null],
    ["2024-02-30", null],
    ["20241301", null],
    ["20240300", null],
    ["2024035", null],
    ["05/03/24", null],
    ["", null],
  ])("the typed date %j is sent as %j", (typed, sent) => {
    expect(readVoucherDate(typed)).toBe(sent);
  });

  it.each([
    ["an unchanged dd/mm/yy preview date is sent as its eight digits", { date: "05/03/24" }, {}, { date: "20240305" }],
    ["an unchanged eight-digit date sends nothing", {}, {}, undefined],
    ["a yyyy-mm-dd date is sent as its digits", {}, { date: "2024-03-06" }, { date: "20240306" }],
    ["the same day typed as yyyy-mm-dd sends nothing", {}, { date: "2024-03-05" }, undefined],
  ])("%s", (_name, previewChange, fieldChange, overrides) => {
    const preview = { ...PREVIEW, ...previewChange };
    expect(buildOverrides(preview, fieldsOf(preview, fieldChange))).toEqual({ ok: true, overrides });
  });

  it.each(["20240230", "18991231", "", "tomorrow"])("the date %j stops the confirm", (date) => {
    expect(buildOverrides(PREVIEW, fieldsOf(PREVIEW, { date }))).toEqual({ ok: false, error: VOUCHER_DATE_ERROR });
  });

  it("a reconciliation mark never tests or sends its date", () => {
    const preview = { ...PREVIEW, flagKind: "BANK_RECO" as const, date: "05/03/24", lines: [] };
    expect(buildOverrides(preview, fieldsOf(preview))).toEqual({ ok: true, overrides: undefined });
    expect(buildOverrides(preview, fieldsOf(preview, { date: "garbage" }))).toEqual({ ok: true, overrides: undefined });
  });
});

describe("line amounts and totals", () => {
  it.each([
    ["50", 50],
    ["50.00", 50],
    ["1.", 1],
    [" 1,250.5 ", 1250.5],
    ["0", null],
    ["0.0", null],
    ["-5", null],
    ["-", null],
    ["", null],
    ["abc", null],
    ["1e3", null],
    ["1.2.3", null],
  ])("the typed amount %j reads as %j", (typed, amount) => {
    expect(readLineAmount(typed)).toBe(amount);
  });

  it.each([
    [0.1 + 0.2 - 0.3, 0],
    [1.005, 1.01],
    [-1.005, -1],
    [0.004, 0],
    [12.345, 12.35],
  ])("%d in hundredths is %d", (value, rounded) => {
    expect(toHundredths(value)).toBe(rounded);
  });

  const lines = [line("A", 100, "Debit"), line("Charge", 5.25, "Debit", true), line("Bank", 105.25, "Credit")];
  it.each([
    ["the preview's own amounts", {}, { debit: 105.25, credit: 105.25, difference: 0, balanced: true }],
    [
      "an edited amount",
      { 1: { ledger: "Charge", amount: "10" } },
      { debit: 110, credit: 105.25, difference: 4.75, balanced: false },
    ],
    [
      "an edited amount that is no number counts 0",
      { 1: { ledger: "Charge", amount: "x" } },
      { debit: 100, credit: 105.25, difference: -5.25, balanced: false },
    ],
    [
      "a difference under a hundredth is balanced",
      { 1: { ledger: "Charge", amount: "5.254" } },
      { debit: 105.254, credit: 105.25, difference: 0, balanced: true },
    ],
  ])("%s", (_name, edits, totals) => {
    const got = voucherTotals(lines, edits);
    expect({ ...got, debit: toHundredths(got.debit), credit: toHundredths(got.credit) }).toEqual({
      ...totals,
      debit: toHundredths(totals.debit),
      credit: toHundredths(totals.credit),
    });
  });

  it("a line amount that is zero, negative or missing counts 0", () => {
    const odd = [line("A", -10, "Debit"), { ...line("B", 0, "Credit"), amount: Number.NaN }, line("C", 3, "Credit")];
    expect(voucherTotals(odd, {})).toEqual({ debit: 0, credit: 3, difference: -3, balanced: false });
  });
});

describe("line overrides", () => {
  const linesOf = (edits: PreviewFields["lines"]) =>
    fieldsOf(PREVIEW, { lines: { ...initialFields(PREVIEW).lines, ...edits } });
  it.each([
    ["untouched lines send nothing", {}, { ok: true, overrides: undefined }],
    ["50 against 50.00 sends nothing", { 1: { ledger: "TT charges", amount: "50.00" } }, { ok: true, overrides: undefined }],
    [
      "a ledger with blanks around it is the same ledger",
      { 1: { ledger: "  TT charges ", amount: "50" } },
      { ok: true, overrides: undefined },
    ],
    [
      "a changed amount",
      { 1: { ledger: "TT charges", amount: "75.5" } },
      { ok: true, overrides: { lines: [{ index: 1, ledger: "TT charges", amount: 75.5 }] } },
    ],
    [
      "a changed ledger, trimmed",
      { 1: { ledger: " Bank charges ", amount: "50" } },
      { ok: true, overrides: { lines: [{ index: 1, ledger: "Bank charges", amount: 50 }] } },
    ],
    [
      "an emptied ledger falls back to the preview's",
      { 1: { ledger: "  ", amount: "60" } },
      { ok: true, overrides: { lines: [{ index: 1, ledger: "TT charges", amount: 60 }] } },
    ],
    [
      "a Credit line's ledger goes with its own amount",
      { 2: { ledger: "Other Bank", amount: "999" } },
      { ok: true, overrides: { lines: [{ index: 2, ledger: "Other Bank", amount: 1050 }] } },
    ],
    [
      "an amount of 0 stops the confirm",
      { 1: { ledger: "TT charges", amount: "0" } },
      { ok: false, error: CHARGE_AMOUNT_ERROR },
    ],
    [
      "an amount that is no number stops the confirm",
      { 1: { ledger: "TT charges", amount: "-" } },
      { ok: false, error: CHARGE_AMOUNT_ERROR },
    ],
    [
      "an amount too large to be held to the cent stops the confirm",
      { 1: { ledger: "TT charges", amount: "99999999999999.99" } },
      { ok: false, error: AMOUNT_TOO_LARGE },
    ],
    [
      "the largest amount is taken",
      { 1: { ledger: "TT charges", amount: "999,999,999,999.99" } },
      { ok: true, overrides: { lines: [{ index: 1, ledger: "TT charges", amount: 999999999999.99 }] } },
    ],
    [
      "a line not marked editable is skipped",
      { 0: { ledger: "Someone else", amount: "1" } },
      { ok: true, overrides: undefined },
    ],
    ["an index naming no line is skipped", { 9: { ledger: "X", amount: "0" } }, { ok: true, overrides: undefined }],
    ["an index that is no whole number is skipped", { 1.5: { ledger: "X", amount: "0" } }, { ok: true, overrides: undefined }],
  ])("%s", (_name, edits, outcome) => {
    expect(buildOverrides(PREVIEW, linesOf(edits))).toEqual(outcome);
  });

  it("an editable Debit line previewed at 0 stops the confirm until it gets an amount", () => {
    const preview = { ...PREVIEW, lines: [line("Charge", 0, "Debit", true), line("Bank", 10, "Credit")] };
    expect(buildOverrides(preview, fieldsOf(preview))).toEqual({ ok: false, error: CHARGE_AMOUNT_ERROR });
    const given = fieldsOf(preview, { lines: { 0: { ledger: "Charge", amount: "10" } } });
    expect(buildOverrides(preview, given)).toEqual({
      ok: true,
      overrides: { lines: [{ index: 0, ledger: "Charge", amount: 10 }] },
    });
  });

  it("an editable Credit line previewed at 0 never stops the confirm (its amount cannot be typed)", () => {
    const preview = { ...PREVIEW, lines: [line("Party", 10, "Debit"), line("Bank", 0, "Credit", true)] };
    expect(buildOverrides(preview, fieldsOf(preview))).toEqual({ ok: true, overrides: undefined });
  });

  it.each([
    ["a Debit line needs a ledger", line("A", 5, "Debit", true), { ledger: " ", amount: "5" }, "Enter a ledger"],
    ["a Debit line needs an amount above 0", line("A", 5, "Debit", true), { ledger: "A", amount: "0" }, CHARGE_AMOUNT_ERROR],
    ["a Debit line takes a ledger and an amount", line("A", 5, "Debit", true), { ledger: "B", amount: "1." }, null],
    [
      "a Debit line refuses an amount too large",
      line("A", 5, "Debit", true),
      { ledger: "A", amount: "1000000000000" },
      AMOUNT_TOO_LARGE,
    ],
    ["a Credit line's amount is not looked at", line("A", 0, "Credit", true), { ledger: "B", amount: "0" }, null],
  ])("the line editor: %s", (_name, previewLine, edit, error) => {
    expect(lineEditError(previewLine, edit)).toBe(error);
  });
});

describe("head fields", () => {
  it.each([
    ["narration", "Paid in full", { narration: "Paid in full" }],
    ["reference", "", { reference: "" }],
    ["voucherNumber", "PV-8", { voucherNumber: "PV-8" }],
  ] as const)("a changed %s is sent", (key, value, overrides) => {
    expect(buildOverrides(PREVIEW, fieldsOf(PREVIEW, { [key]: value }))).toEqual({ ok: true, overrides });
  });

  it("missing values start empty and an empty field is no change", () => {
    const preview = { ...PREVIEW, voucherNumber: null, reference: undefined, narration: undefined };
    const fields = initialFields(preview);
    expect([fields.voucherNumber, fields.reference, fields.narration]).toEqual(["", "", ""]);
    expect(buildOverrides(preview, fields)).toEqual({ ok: true, overrides: undefined });
  });

  it("a preview that only reapplies the flag sends no overrides and tests nothing", () => {
    const preview = { ...PREVIEW, localOnly: true };
    expect(buildOverrides(preview, fieldsOf(preview, { date: "bad", narration: "x" }))).toEqual({
      ok: true,
      overrides: undefined,
    });
  });

  it("the fields start from the preview, editable lines only", () => {
    expect(initialFields({ ...PREVIEW, date: "05/03/24" })).toEqual({
      date: "20240305",
      voucherNumber: "PV-7",
      reference: "REF-1",
      narration: "Paid",
      lines: { 1: { ledger: "TT charges", amount: "50" }, 2: { ledger: "Emirates Bank", amount: "1050" } },
    });
  });

  it.each([
    ["BANK_ENTRY", "Payment", [true, true, true, true, true]],
    ["PDC_ENTRY", "Journal", [true, true, true, true, true]],
    ["BANK_ENTRY", "Receipt", [true, true, true, true, true]],
    ["PDC_ENTRY", "Receipt", [true, true, true, false, true]],
    ["BANK_RECO", "Payment", [false, false, false, false, false]],
    ["OTHER", "Payment", [false, true, true, true, false]],
  ] as const)("%s of a %s voucher", (flagKind, voucherType, expected) => {
    const rules = fieldRules({ flagKind: flagKind as TallyPostPreview["flagKind"], voucherType });
    expect([
      rules.dateEditable,
      rules.voucherNumberEditable,
      rules.referenceApplicable,
      rules.referenceEditable,
      rules.narrationApplicable,
    ]).toEqual(expected);
  });
});

describe("how the voucher is labelled", () => {
  it.each([
    ["Receipt", "RCPT"],
    ["Journal Voucher", "JRNL"],
    ["CONTRA", "CONT"],
    ["TT Payment", "TT"],
    ["Payment", "CHQ"],
    [undefined, "CHQ"],
  ])("the voucher type %j has the badge %s", (type, badge) => {
    expect(voucherBadge(type)).toBe(badge);
  });

  it.each([
    ["PDC_ENTRY", "PDC entry"],
    ["BANK_ENTRY", "bank entry"],
    ["BANK_RECO", "bank reconciliation"],
    ["SOMETHING", "SOMETHING"],
  ])("%s reads %s", (kind, name) => {
    expect(flagName(kind)).toBe(name);
  });

  it.each([
    ["the first Debit line", [line("Bank", 1, "Credit"), line("Party", 1, "Debit")], "Party"],
    ["else the first line", [line("Bank", 1, "Credit"), line("Other", 1, "Credit")], "Bank"],
    ["none without lines", [], undefined],
  ])("the party line is %s", (_name, lines, ledger) => {
    expect(partyLine(lines)?.ledger).toBe(ledger);
  });

  it.each([
    [
      "a transfer shows its UTR number",
      { transactionType: "Inter Bank Transfer", instrumentNumber: "UTR9", bankName: "" },
      [
        ["Trans type", "Inter Bank Transfer"],
        ["UTR no.", "UTR9"],
      ],
    ],
    [
      "a cheque shows every present value in order",
      {
        transactionType: "Cheque",
        instrumentNumber: "000123",
        instrumentDate: "05-Mar-2024",
        transferMode: "NEFT",
        paymentFavouring: "Gulf",
        bankName: "CBD",
        chequeCrossComment: "A/c Payee",
      },
      [
        ["Trans type", "Cheque"],
        ["Cheque no.", "000123"],
        ["Chq date", "05-Mar-2024"],
        ["Mode", "NEFT"],
        ["Favouring", "Gulf"],
        ["Bank", "CBD"],
        ["Cross", "A/c Payee"],
      ],
    ],
    ["the transaction type always shows", {}, [["Trans type", ""]]],
  ])("bank allocation: %s", (_name, bank, rows) => {
    expect(bankAllocationRows(bank)).toEqual(rows);
  });
});
