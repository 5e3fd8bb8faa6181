import { describe, expect, it } from "vitest";
import { AMOUNT_TOO_LARGE } from "@/components/records/rules/amountText";
import type { TallySettings } from "@/lib/types/tally";
import {
  CHARGE_ERROR,
  TIMEOUT_ERROR,
  bankRowsOf,
  buildSettingsRequest,
  cleanBankRows,
  formOf,
  joinList,
  numberFieldError,
  numberText,
  readNumberField,
  splitList,
  numberFieldsError,
  syncLines,
  type SettingsForm,
} from "./tallySettingsRules";
import { writtenOver } from "@/lib/forms/serverForm";

const STORED: TallySettings = {
  enabled: true,
  baseUrl: "http://127.0.0.1:9000",
  companyName: "Velk Trading LLC",
  ttChargeAmount: 52.5,
  salaryChargeAmount: 0,
  requestTimeoutMs: 15000,
  paymentGroups: ["Sundry Creditors", "Expenses"],
  receiptGroups: [],
  extraLedgers: ["Suspense A/c"],
  bankNames: [{ code: "CBD", name: "Commercial Bank of Dubai (UAE)" }],
  reconWriteMode: "bankersdate",
  emitBankAllocations: false,
  futureKey: "kept",
};

describe("list fields", () => {
  it.each([
    [" Sundry Creditors , ,Expenses,", ["Sundry Creditors", "Expenses"]],
    ["One", ["One"]],
    ["", []],
    [" , ,", []],
    ["A,,B", ["A", "B"]],
  ])("%j is sent as %j", (typed, list) => {
    expect(splitList(typed)).toEqual(list);
  });

  it.each([
    [["Sundry Creditors", "Expenses"], "Sundry Creditors, Expenses"],
    [[], ""],
    [null, ""],
    ["not a list", ""],
    [["A", 3, "B"], "A, B"],
  ])("%j shows as %j", (list, shown) => {
    expect(joinList(list)).toBe(shown);
  });
});

describe("bank rows", () => {
  it.each([
    [
      "code trimmed and in capitals",
      [{ code: " cbd ", name: " Commercial Bank " }],
      [{ code: "CBD", name: "Commercial Bank" }],
    ],
    ["a row without a name is dropped", [{ code: "ENBD", name: "  " }], []],
    ["a row without a code is dropped", [{ code: "", name: "Emirates NBD" }], []],
    [
      "order is kept",
      [
        { code: "b", name: "B" },
        { code: "a", name: "A" },
      ],
      [
        { code: "B", name: "B" },
        { code: "A", name: "A" },
      ],
    ],
  ])("%s", (_name, rows, cleaned) => {
    expect(cleanBankRows(rows)).toEqual(cleaned);
  });

  it.each([
    [[{ code: "CBD", name: "X" }], [{ code: "CBD", name: "X" }]],
    [[{ code: 5, name: null }], [{ code: "", name: "" }]],
    [[null, "text"], []],
    [undefined, []],
  ])("stored %j are edited as %j", (stored, rows) => {
    expect(bankRowsOf(stored)).toEqual(rows);
  });
});

describe("number fields", () => {
  it.each([
    ["ttChargeAmount", "", 0],
    ["ttChargeAmount", "  ", 0],
    ["ttChargeAmount", "52.5", 52.5],
    ["ttChargeAmount", " 1. ", 1],
    ["ttChargeAmount", "0.0", 0],
    ["ttChargeAmount", "1,250", 1250],
    ["ttChargeAmount", "-", null],
    ["ttChargeAmount", "-5", null],
    ["ttChargeAmount", "5a", null],
    ["ttChargeAmount", "1e3", null],
    ["salaryChargeAmount", "abc", null],
    ["salaryChargeAmount", "999999999999.99", 999999999999.99],
    ["salaryChargeAmount", "", 0],
    ["requestTimeoutMs", "15000", 15000],
    ["requestTimeoutMs", " 500 ", 500],
    ["requestTimeoutMs", "0", null],
    ["requestTimeoutMs", "", null],
    ["requestTimeoutMs", "1.5", null],
    ["requestTimeoutMs", "-100", null],
    ["requestTimeoutMs", "99999999999999999999", null],
  ] as const)("%s typed %j reads as %j", (field, typed, value) => {
    expect(readNumberField(field, typed)).toBe(value);
    expect(numberFieldError(field, typed)).toBe(
      value === null ? (field === "requestTimeoutMs" ? TIMEOUT_ERROR : CHARGE_ERROR) : null,
    );
  });

  it.each([
    ["ttChargeAmount", "99999999999999.99"],
    ["salaryChargeAmount", "1,000,000,000,000"],
  ] as const)("%s typed %j is refused as too large", (field, typed) => {
    expect(readNumberField(field, typed)).toBeNull();
    expect(numberFieldError(field, typed)).toBe(AMOUNT_TOO_LARGE);
  });

  it.each([
    [52.5, "52.5"],
    [0, "0"],
    [null, ""],
    [undefined, ""],
    ["12", ""],
    [Number.NaN, ""],
  ])("%j shows as %j", (value, shown) => {
    expect(numberText(value)).toBe(shown);
  });
});

describe("the save request", () => {
  it("shows a stored record, each field its own, and sends it back unchanged", () => {
    const form = formOf(STORED);
    expect(form).toEqual({
      ...STORED,
      paymentGroups: "Sundry Creditors, Expenses",
      receiptGroups: "",
      extraLedgers: "Suspense A/c",
      ttChargeAmount: "52.5",
      salaryChargeAmount: "0",
      requestTimeoutMs: "15000",
    });
    expect(buildSettingsRequest(form)).toEqual(STORED);
  });

  it("sends the typed lists, rows and numbers with every other field as held", () => {
    const form = formOf(STORED);
    form.paymentGroups = " Sundry Creditors , ,Expenses,";
    form.receiptGroups = "Sundry Debtors";
    form.ttChargeAmount = "";
    form.salaryChargeAmount = "2.";
    form.bankNames = [...form.bankNames, { code: " enbd ", name: "Emirates NBD" }, { code: "ADCB", name: "" }];
    expect(buildSettingsRequest(form)).toEqual({
      ...STORED,
      paymentGroups: ["Sundry Creditors", "Expenses"],
      receiptGroups: ["Sundry Debtors"],
      ttChargeAmount: 0,
      salaryChargeAmount: 2,
      bankNames: [
        { code: "CBD", name: "Commercial Bank of Dubai (UAE)" },
        { code: "ENBD", name: "Emirates NBD" },
      ],
    });
  });

  it.each([
    ["ttChargeAmount", "x"],
    ["salaryChargeAmount", "-"],
    ["requestTimeoutMs", "0"],
  ] as const)("nothing is sent while %s holds %j, and the save says why", (field, typed) => {
    const form = formOf(STORED);
    expect(numberFieldsError(form)).toBeNull();
    form[field] = typed;
    expect(buildSettingsRequest(form)).toBeNull();
    expect(numberFieldsError(form)).toBe(numberFieldError(field, typed));
  });
});

describe("the sync line", () => {
  it.each([
    [
      "a good sync",
      {
        ledgerCount: 12,
        paymentCount: 5,
        receiptCount: 4,
        otherCount: 3,
        finishedAt: "2024-03-05T10:00:00Z",
        status: "OK",
        error: null,
      },
      ["12 ledgers synced · 5 payment · 4 receipt · 3 other", "Last sync: 2024-03-05T10:00:00Z (OK)"],
    ],
    [
      "a failed sync",
      {
        ledgerCount: 0,
        paymentCount: 0,
        receiptCount: 0,
        otherCount: 0,
        finishedAt: "2024-03-05T10:00:00Z",
        status: "FAILED",
        error: "Tally not reachable",
      },
      ["0 ledgers synced · 0 payment · 0 receipt · 0 other", "Last sync: 2024-03-05T10:00:00Z (FAILED) — Tally not reachable"],
    ],
    [
      "never synced",
      { finishedAt: null, status: null, error: null },
      ["0 ledgers synced · 0 payment · 0 receipt · 0 other", "Last sync: never"],
    ],
    [
      "an error without status",
      { ledgerCount: 1, error: "Boom" },
      ["1 ledgers synced · 0 payment · 0 receipt · 0 other", "Last sync: never — Boom"],
    ],
    [
      "texts of the server escaped and cut",
      { finishedAt: "t\u0007", status: "S".repeat(400), error: `\r\n${"E".repeat(5000)}` },
      [
        "0 ledgers synced · 0 payment · 0 receipt · 0 other",
        `Last sync: t\\u0007 (${"S".repeat(300)}…) — \\u000d\\u000a${"E".repeat(288)}…`,
      ],
    ],
  ])("%s", (_name, status, lines) => {
    expect(syncLines(status)).toEqual(lines);
  });
});

describe("fields left alone", () => {
  // What a save writes when the form was read as `held` and the server holds `server` now.
  const held = formOf(STORED);
  const server = formOf({
    ...STORED,
    companyName: "Changed Elsewhere",
    ttChargeAmount: 60,
    paymentGroups: ["Elsewhere"],
    bankNames: [{ code: "ENB", name: "Emirates NBD" }],
  });
  const typed = (change: Partial<SettingsForm>): SettingsForm => ({ ...structuredClone(held), ...change });
  it.each([
    ["nothing changed: the server's values", typed({}), server],
    [
      "a changed text field wins, the rest come from the server",
      typed({ bankLedger: "Bank B" }),
      { ...server, bankLedger: "Bank B" },
    ],
    [
      "a field beside one changed elsewhere keeps the other's change",
      typed({ baseUrl: "http://10.0.0.5:9000", salaryChargeAmount: "3", extraLedgers: "Mine" }),
      { ...server, baseUrl: "http://10.0.0.5:9000", salaryChargeAmount: "3", extraLedgers: "Mine" },
    ],
    [
      "a changed list, number and bank rows win",
      typed({
        paymentGroups: "Mine",
        ttChargeAmount: "70",
        bankNames: [...held.bankNames, { code: "ADCB", name: "Abu Dhabi Commercial Bank" }],
      }),
      {
        ...server,
        paymentGroups: "Mine",
        ttChargeAmount: "70",
        bankNames: [...held.bankNames, { code: "ADCB", name: "Abu Dhabi Commercial Bank" }],
      },
    ],
  ])("%s", (_case, form, written) => {
    expect(writtenOver(form, held, server)).toEqual(written);
  });
});
