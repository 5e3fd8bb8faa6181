import { describe, expect, it } from "vitest";
import type { DocumentConfig } from "@/lib/types";
import {
  documentConfigRequests,
  documentSettingsOf,
  entityTypeOfTable,
  formatNamingPreview,
  insertAtCaret,
  pageSettingsSave,
  pageSwitchesOf,
  readRequiredFieldsSetting,
  requirementsOf,
  type PageSettingsForm,
  type PageSettingsSave,
  type StoredPageSettings,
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

describe("a save written over what the server holds now", () => {
  const config = (documentType: string, namingFormat: string, isRequired: boolean, requiredFor: string | null = null) => ({
    mainType: "BANK_PAYMENT",
    documentType,
    namingFormat,
    isRequired,
    requiredFor,
  });
  // What window A read when its dialog opened.
  const OPENED: PageSettingsForm = {
    documents: { selectedTypes: ["INVOICE"], formats: { INVOICE: "INV" }, isRequired: false },
    requiredFields: {},
    switches: { allowSavingWithoutDocs: true, restartEveryYear: true },
  };
  // What window B saved meanwhile: mandatory types, no saving without documents, a required field.
  const NOW: StoredPageSettings = {
    configs: [config("INVOICE", "INV", true, "CHEQUE"), config("CHEQUE_COPY", "CHQ", true)],
    requiredFields: { pvNo: ["TT"] },
    pageConfig: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } },
  };
  const edit = (change: Partial<PageSettingsForm>): PageSettingsForm => ({ ...OPENED, ...change });

  it.each<[string, PageSettingsForm, StoredPageSettings, PageSettingsSave]>([
    [
      "only the serial number switch: the other switch as stored, nothing else sent",
      edit({ switches: { allowSavingWithoutDocs: true, restartEveryYear: false } }),
      NOW,
      {
        documentConfigs: [],
        requiredFields: null,
        pageConfig: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: false } },
      },
    ],
    [
      "a naming format: that type, keeping the stored mandatory flag and payment types",
      edit({ documents: { ...OPENED.documents, formats: { INVOICE: "INV-{pvNo}" } } }),
      NOW,
      {
        documentConfigs: [
          { documentType: "INVOICE", request: { namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: "CHEQUE" } },
        ],
        requiredFields: null,
        pageConfig: null,
      },
    ],
    [
      "the mandatory switch: every type selected here, not the one another window added",
      edit({ documents: { selectedTypes: ["INVOICE", "OTHERS"], formats: { INVOICE: "INV" }, isRequired: true } }),
      NOW,
      {
        documentConfigs: [
          { documentType: "INVOICE", request: { namingFormat: "INV", isRequired: true, requiredFor: "CHEQUE" } },
          { documentType: "OTHERS", request: { namingFormat: "", isRequired: true, requiredFor: null } },
        ],
        requiredFields: null,
        pageConfig: null,
      },
    ],
    [
      "a required field: added to the fields stored meanwhile",
      edit({ requiredFields: { chequeNo: ["CASH"], pvNo: [] } }),
      NOW,
      { documentConfigs: [], requiredFields: { pvNo: ["TT"], chequeNo: ["CASH"] }, pageConfig: null },
    ],
    [
      "nothing: nothing is sent",
      edit({ requiredFields: { pvNo: [] } }),
      NOW,
      { documentConfigs: [], requiredFields: null, pageConfig: null },
    ],
    [
      "nothing, with no page configuration stored yet: the switches shown are stored",
      OPENED,
      { ...NOW, pageConfig: null },
      {
        documentConfigs: [],
        requiredFields: null,
        pageConfig: { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: true } },
      },
    ],
  ])("after a change of %s", (_what, edited, now, expected) => {
    expect(pageSettingsSave(edited, OPENED, now, true)).toEqual(expected);
  });

  it("sends no page switches for a table without an id", () => {
    expect(pageSettingsSave(OPENED, OPENED, { ...NOW, pageConfig: null }, false).pageConfig).toBeNull();
  });
});
