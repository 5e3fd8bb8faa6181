import { describe, expect, it } from "vitest";
import type { DocumentConfig } from "@/lib/types";
import { missingDocumentsMessage, requiredDocumentsRefusal } from "./requiredDocuments";

const config = (documentType: string, extra: Partial<DocumentConfig> = {}): DocumentConfig => ({
  mainType: "BANK_PAYMENT",
  documentType,
  namingFormat: null,
  isRequired: true,
  requiredFor: null,
  ...extra,
});

const CONFIGS: DocumentConfig[] = [
  config("CHEQUE_COPY", { requiredFor: "cheque, tt" }),
  config("PAYMENT_VOUCHER"),
  config("INVOICE", { isRequired: false }),
  config("OTHERS", { requiredFor: "CASH" }),
];

describe("missingDocumentsMessage", () => {
  it.each([
    [["CHEQUE_COPY"], "Missing required documents: CHEQUE COPY"],
    [["CHEQUE_COPY", "PAYMENT_VOUCHER"], "Missing required documents: CHEQUE COPY, PAYMENT VOUCHER"],
    // Only the first underscore is shown as a space.
    [["BANK_CHEQUE_SLIP"], "Missing required documents: BANK CHEQUE_SLIP"],
    [["DEPOSIT SLIP", "OTHERS"], "Missing required documents: DEPOSIT SLIP, OTHERS"],
  ])("%j", (types, message) => {
    expect(missingDocumentsMessage(types)).toBe(message);
  });
});

describe("requiredDocumentsRefusal", () => {
  it.each([
    ["a cheque without documents", "CHEQUE", [], null, "Missing required documents: CHEQUE COPY, PAYMENT VOUCHER"],
    [
      "a TT (lower case in the list) without documents",
      "TT",
      [],
      null,
      "Missing required documents: CHEQUE COPY, PAYMENT VOUCHER",
    ],
    ["cash without documents", "CASH", [], null, "Missing required documents: PAYMENT VOUCHER, OTHERS"],
    [
      "a cheque with its cheque copy",
      "CHEQUE",
      [{ path: "a.pdf", type: "CHEQUE_COPY" }],
      null,
      "Missing required documents: PAYMENT VOUCHER",
    ],
    [
      "a cheque with both",
      "CHEQUE",
      [
        { path: "a.pdf", type: "CHEQUE_COPY" },
        { path: "b.pdf", type: "PAYMENT_VOUCHER" },
      ],
      null,
      null,
    ],
    [
      "a plain path counts as a generic document only",
      "CASH",
      ["x.pdf"],
      null,
      "Missing required documents: PAYMENT VOUCHER, OTHERS",
    ],
    ["no payment type: only the unlimited types", null, [], null, "Missing required documents: PAYMENT VOUCHER"],
    ["saving without documents allowed", "CHEQUE", [], { allowSavingWithoutDocs: true }, null],
    [
      "a page configuration that does not allow it",
      "CHEQUE",
      [],
      { allowSavingWithoutDocs: false },
      "Missing required documents: CHEQUE COPY, PAYMENT VOUCHER",
    ],
  ])("%s", (_name, paymentType, documents, pageConfig, refusal) => {
    expect(requiredDocumentsRefusal({ documentConfigs: CONFIGS, pageConfig, documents, paymentType })).toBe(refusal);
  });

  it("refuses nothing without document configurations", () => {
    expect(
      requiredDocumentsRefusal({ documentConfigs: undefined, pageConfig: null, documents: [], paymentType: "CHEQUE" }),
    ).toBeNull();
    expect(
      requiredDocumentsRefusal({ documentConfigs: [], pageConfig: null, documents: null, paymentType: "CHEQUE" }),
    ).toBeNull();
  });
});
