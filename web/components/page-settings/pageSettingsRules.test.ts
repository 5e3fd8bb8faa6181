import { describe, expect, it } from "vitest";
import type { DocumentConfig } from "@/lib/types";
import { changedKeys, writtenOver } from "@/lib/forms/serverForm";
import {
  documentConfigRequests,
  documentSettingsOf,
  documentsShown,
  entityTypeOfTable,
  formatNamingPreview,
  insertAtCaret,
  pageSettingsFormOf,
  pageSettingsSave,
  pageSwitchesOf,
  readRequiredFieldsSetting,
  requirementsShown,
  withDocument,
  withPaymentType,
  withRequired,
  type PageSettingsSave,
  type PageSettingsValues,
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

  it("switches on the fields that have payment types, and those switched on here", () => {
    const form = pageSettingsFormOf("BANK_PAYMENT", [], { value: '{"pvNo":["TT"],"chequeNo":[]}' }, null);
    const fields = ["chequeNo", "chequeDate", "pvNo", "pvDate"];
    expect(requirementsShown(form, fields, [])).toEqual({
      map: { chequeNo: [], chequeDate: [], pvNo: ["TT"], pvDate: [] },
      enabled: ["pvNo"],
    });
    expect(requirementsShown(form, fields, ["pvDate"]).enabled).toEqual(["pvNo", "pvDate"]);
  });

  it("makes each document type, each switch and each requirable field a field of its own", () => {
    const configs = [
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", namingFormat: "INV", isRequired: true, requiredFor: "CHEQUE" },
    ];
    const pageConfig = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: false } };
    const form = pageSettingsFormOf("BANK_PAYMENT", configs, { value: '{"pvNo":["TT"],"legacy":["CASH"]}' }, pageConfig);
    expect(form).toEqual({
      stored: { configs, requiredFields: { pvNo: ["TT"], legacy: ["CASH"] }, pageConfig },
      documentsRequired: true,
      allowSavingWithoutDocs: true,
      restartEveryYear: false,
      // The configured types first, in their stored order, then the entity type's others.
      "document:INVOICE": { selected: true, format: "INV" },
      "document:CHEQUE_COPY": { selected: false, format: "" },
      "document:PAYMENT_VOUCHER": { selected: false, format: "" },
      "document:OTHERS": { selected: false, format: "" },
      "required:chequeNo": [],
      "required:chequeDate": [],
      "required:pvNo": ["TT"],
      "required:pvDate": [],
      "required:legacy": ["CASH"],
    });
    expect(documentsShown(form)).toEqual({
      selectedTypes: ["INVOICE"],
      formats: expect.objectContaining({ INVOICE: "INV" }),
      isRequired: true,
    });
    // Without a stored page configuration the switches are those the pages go by: no saving without documents.
    expect(pageSettingsFormOf("BANK_PAYMENT", [], null, null)).toMatchObject({
      allowSavingWithoutDocs: false,
      restartEveryYear: true,
    });
    expect(() => pageSettingsFormOf("BANK_PAYMENT", [], { value: "{broken" }, null)).toThrow(
      "The stored required fields cannot be read",
    );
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
  const ALLOWED = { allowSavingWithoutDocs: true, slNoConfig: { restartEveryYear: true } };
  // What window A read when its dialog opened.
  const OPENED = pageSettingsFormOf("BANK_PAYMENT", [config("INVOICE", "INV", false)], null, ALLOWED);
  // What window B saved meanwhile: mandatory types, no saving without documents, a required field.
  const NOW = pageSettingsFormOf(
    "BANK_PAYMENT",
    [config("INVOICE", "INV", true, "CHEQUE"), config("CHEQUE_COPY", "CHQ", true)],
    { value: '{"pvNo":["TT"]}' },
    { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } },
  );
  // Window A after following window B's new type, before B made the types mandatory.
  const FOLLOWED = pageSettingsFormOf(
    "BANK_PAYMENT",
    [config("INVOICE", "INV", false, "CHEQUE"), config("CHEQUE_COPY", "CHQ", false)],
    null,
    ALLOWED,
  );
  const NO_PAGE_CONFIG = pageSettingsFormOf("BANK_PAYMENT", [], null, null);
  const REQUIRED_CHEQUE = pageSettingsFormOf("BANK_PAYMENT", [], { value: '{"chequeNo":["TT"]}' }, ALLOWED);
  const switched = (values: PageSettingsValues, key: "allowSavingWithoutDocs" | "restartEveryYear" | "documentsRequired") => ({
    ...values,
    [key]: !values[key],
  });
  const NOTHING: PageSettingsSave = { documentConfigs: [], requiredFields: null, pageConfig: null };

  // Each case: the copy the form last matched, the form as the user asked for its save, and what the server holds then.
  it.each<[string, PageSettingsValues, PageSettingsValues, PageSettingsValues, PageSettingsSave]>([
    [
      "only the serial number switch: the other switch as stored, nothing else sent",
      OPENED,
      switched(OPENED, "restartEveryYear"),
      NOW,
      { ...NOTHING, pageConfig: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: false } } },
    ],
    [
      "a naming format: that type, keeping the stored mandatory flag and payment types",
      OPENED,
      withDocument(OPENED, "INVOICE", (setting) => ({ ...setting, format: "INV-{pvNo}" })),
      NOW,
      {
        ...NOTHING,
        documentConfigs: [
          { documentType: "INVOICE", request: { namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: "CHEQUE" } },
        ],
      },
    ],
    [
      "a naming format another window changed too: the one typed here",
      OPENED,
      withDocument(OPENED, "INVOICE", (setting) => ({ ...setting, format: "MINE" })),
      withDocument(NOW, "INVOICE", (setting) => ({ ...setting, format: "THEIRS" })),
      {
        ...NOTHING,
        documentConfigs: [
          { documentType: "INVOICE", request: { namingFormat: "MINE", isRequired: true, requiredFor: "CHEQUE" } },
        ],
      },
    ],
    [
      "the mandatory switch: every type shown selected, not the one another window added since",
      OPENED,
      switched(
        withDocument(OPENED, "OTHERS", (setting) => ({ ...setting, selected: true })),
        "documentsRequired",
      ),
      NOW,
      {
        ...NOTHING,
        documentConfigs: [
          { documentType: "INVOICE", request: { namingFormat: "INV", isRequired: true, requiredFor: "CHEQUE" } },
          { documentType: "OTHERS", request: { namingFormat: "", isRequired: true, requiredFor: null } },
        ],
      },
    ],
    [
      "the mandatory switch after another window's type was shown here: that type too, with its stored format",
      FOLLOWED,
      switched(FOLLOWED, "documentsRequired"),
      FOLLOWED,
      {
        ...NOTHING,
        documentConfigs: [
          { documentType: "INVOICE", request: { namingFormat: "INV", isRequired: true, requiredFor: "CHEQUE" } },
          { documentType: "CHEQUE_COPY", request: { namingFormat: "CHQ", isRequired: true, requiredFor: null } },
        ],
      },
    ],
    [
      "a required field: added to the fields stored meanwhile",
      OPENED,
      withPaymentType(OPENED, "chequeNo", "CASH", true),
      NOW,
      { ...NOTHING, requiredFields: { pvNo: ["TT"], chequeNo: ["CASH"] } },
    ],
    [
      "a field switched off: sent with an empty list, the others as stored now",
      REQUIRED_CHEQUE,
      withRequired(REQUIRED_CHEQUE, "chequeNo", []),
      pageSettingsFormOf("BANK_PAYMENT", [], { value: '{"chequeNo":["TT"],"pvNo":["TT"]}' }, ALLOWED),
      { ...NOTHING, requiredFields: { chequeNo: [], pvNo: ["TT"] } },
    ],
    ["nothing: nothing is sent", OPENED, OPENED, NOW, NOTHING],
    [
      "nothing, with no page configuration stored yet: the switches shown are stored",
      NO_PAGE_CONFIG,
      NO_PAGE_CONFIG,
      NO_PAGE_CONFIG,
      { ...NOTHING, pageConfig: { allowSavingWithoutDocs: false, slNoConfig: { restartEveryYear: true } } },
    ],
  ])("after a change of %s", (_what, base, shown, now, expected) => {
    expect(pageSettingsSave(writtenOver(shown, base, now), changedKeys({ values: shown, base }), shown, true)).toEqual(
      expected,
    );
  });

  it("sends no page switches for a table without an id", () => {
    expect(pageSettingsSave(NO_PAGE_CONFIG, [], NO_PAGE_CONFIG, false).pageConfig).toBeNull();
  });
});
