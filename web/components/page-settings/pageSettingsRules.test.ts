import { describe, expect, it } from "vitest";
import type { DocumentConfig } from "@/lib/types";
import {
  documentConfigRequests,
  documentSettingsOf,
  entityTypeOfTable,
  formatNamingPreview,
  insertAtCaret,
  pageSwitchesOf,
  readRequiredFieldsSetting,
  requirementsOf,
} from "./pageSettingsRules";

const NOW = new Date(2026, 11, 12, 9, 30);

describe("formatNamingPreview", () => {
  const payment = { id: "p-1", pvNo: "77", chequeNo: "000123", amount: 1250.5, pvDate: "2025-03-07T00:00:00.000Z" };
  it.each([
    { format: "{pvNo}_{date}", record: payment, dateFormat: "dd-MM-yyyy", shown: "77_07-03-2025.pdf" },
    {
      format: "{pvNo}_{date}_{date:datetime}",
      record: payment,
      dateFormat: "dd-MM-yyyy",
      shown: "77_07-03-2025 00:00_07-03-2025 00:00.pdf",
    },
    { format: "{chequeNo}-{amount}", record: payment, dateFormat: "dd/MM/yy", shown: "000123-1250.5" },
    { format: "{id}-{amount}.png", record: { ...payment, amount: 0 }, dateFormat: "dd/MM/yy", shown: "p-1-.png" },
    { format: "{pvNo}-{party}", record: payment, dateFormat: "dd/MM/yy", shown: "77-{party}" },
    { format: "{refNo}{depNo}X", record: payment, dateFormat: "dd/MM/yy", shown: "X.pdf" },
    { format: "{date}", record: { depDate: "2025-12-31T00:00:00.000Z" }, dateFormat: "yyyy-MM-dd", shown: "2025-12-31.pdf" },
    { format: "{date}", record: { pvDate: "garbage" }, dateFormat: "dd/MM/yy", shown: `${NOW.toISOString().slice(0, 10)}.pdf` },
    { format: "{date}", record: { pvNo: "1" }, dateFormat: "dd/MM/yy", shown: "12/12/26.pdf" },
    { format: "", record: payment, dateFormat: "dd/MM/yy", shown: "No format set" },
    { format: "{pvNo}", record: undefined, dateFormat: "dd/MM/yy", shown: "No data available" },
  ])("previews $format as $shown", ({ format, record, dateFormat, shown }) => {
    expect(formatNamingPreview(format, record, dateFormat, NOW)).toBe(shown);
  });
});

describe("reading the stored settings", () => {
  it.each([
    [null, {}],
    [{ value: "" }, {}],
    [{ value: '{"pvNo":["CHEQUE"],"chequeNo":[]}' }, { pvNo: ["CHEQUE"], chequeNo: [] }],
  ])("reads the required fields %j", (setting, map) => {
    expect(readRequiredFieldsSetting(setting)).toEqual(map);
  });

  it.each(["not json", "[]", '"text"', '{"pvNo":"CHEQUE"}', '{"pvNo":[3]}'])(
    "refuses the unreadable required fields %s",
    (value) => {
      expect(() => readRequiredFieldsSetting({ value })).toThrow("The stored required fields cannot be read");
    },
  );

  it("switches on the fields that have payment types", () => {
    expect(requirementsOf({ pvNo: ["TT"], chequeNo: [] })).toEqual({ map: { pvNo: ["TT"], chequeNo: [] }, enabled: ["pvNo"] });
  });

  it.each([
    [null, { allowSavingWithoutDocs: true, restartEveryYear: false }],
    [
      { allowSavingWithoutDocs: false, slNoConfig: null },
      { allowSavingWithoutDocs: false, restartEveryYear: true },
    ],
    [
      { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } },
      { allowSavingWithoutDocs: true, restartEveryYear: false },
    ],
  ])("takes the page switches of %j", (config, switches) => {
    expect(pageSwitchesOf(config, { allowSavingWithoutDocs: true, restartEveryYear: false })).toEqual(switches);
  });

  it.each([
    ["bank-payments", "BANK_PAYMENT"],
    ["bank-receipts", "BANK_RECEIPT"],
    ["bank-daily-deposits", "BANK_DEPOSIT"],
    [undefined, "BANK_PAYMENT"],
    ["toString", "BANK_PAYMENT"],
  ])("names the entity type of table %s", (tableId, entityType) => {
    expect(entityTypeOfTable(tableId)).toBe(entityType);
  });
});

describe("saving document types", () => {
  const stored: DocumentConfig[] = [
    { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: "CHEQUE" },
    { mainType: "BANK_PAYMENT", documentType: "CHEQUE_COPY", namingFormat: null, isRequired: true, requiredFor: "TT, CASH" },
  ];

  it("reads the selected types, their formats and the mandatory switch from the stored configurations", () => {
    expect(documentSettingsOf(stored)).toEqual({
      selectedTypes: ["INVOICE", "CHEQUE_COPY"],
      formats: { INVOICE: "INV-{pvNo}", CHEQUE_COPY: "" },
      isRequired: true,
    });
    expect(documentSettingsOf([])).toEqual({ selectedTypes: [], formats: {}, isRequired: false });
  });

  it("sends each selected type with the payment types stored for it, so no save wipes them", () => {
    const settings = { selectedTypes: ["CHEQUE_COPY", "OTHERS"], formats: { CHEQUE_COPY: "{chequeNo}" }, isRequired: false };
    expect(documentConfigRequests(settings, stored)).toEqual([
      { documentType: "CHEQUE_COPY", request: { namingFormat: "{chequeNo}", isRequired: false, requiredFor: "TT, CASH" } },
      { documentType: "OTHERS", request: { namingFormat: "", isRequired: false, requiredFor: null } },
    ]);
  });

  it.each([
    ["PV-", 3, "{pvNo}", "PV-{pvNo}", 9],
    ["PV--X", 3, "{date}", "PV-{date}-X", 9],
    ["", 0, "{id}", "{id}", 4],
    ["AB", 10, "{id}", "AB{id}", 6],
  ])("inserts into %s at %i the token %s", (text, caret, token, result, after) => {
    expect(insertAtCaret(text, caret, token)).toEqual({ text: result, caret: after });
  });
});
