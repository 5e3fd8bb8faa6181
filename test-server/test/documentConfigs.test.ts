import { describe, expect, it } from "vitest";
import { ADMIN, CLERK, errorOf, useServer } from "./helpers.ts";

const STORED = { namingFormat: "INV-{pvNo}", isRequired: true, requiredFor: "CHEQUE,TRANSFER" };

describe("document configurations", () => {
  const ctx = useServer();

  it.each([
    ["a full request replaces every member", { namingFormat: "BILL-{slNo}", isRequired: false, requiredFor: null }, { namingFormat: "BILL-{slNo}", isRequired: false, requiredFor: null }],
    ["an empty naming format clears it", { namingFormat: "", isRequired: true, requiredFor: "CHEQUE" }, { namingFormat: "", isRequired: true, requiredFor: "CHEQUE" }],
    ["a request without the naming format keeps it", { isRequired: false }, { ...STORED, isRequired: false }],
    ["a request with only the naming format keeps the rest", { namingFormat: "X" }, { ...STORED, namingFormat: "X" }],
    ["an empty request keeps everything", {}, STORED],
  ])("saves over a stored configuration: %s", async (_what, request, expected) => {
    const admin = await ctx.signIn(ADMIN);
    const clerk = await ctx.signIn(CLERK);
    await admin.call("save_document_config", { mainType: "BANK_PAYMENT", documentType: "INVOICE", request: STORED });
    await admin.call("save_document_config", { mainType: "BANK_PAYMENT", documentType: "INVOICE", request });
    expect(await clerk.call("get_document_configs", { mainType: "BANK_PAYMENT" })).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", ...expected },
    ]);
  });

  it("starts a new type from the defaults and keeps types and record kinds apart", async () => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_document_config", { mainType: "BANK_PAYMENT", documentType: "INVOICE", request: STORED });
    await admin.call("save_document_config", { mainType: "BANK_PAYMENT", documentType: "RECEIPT", request: { isRequired: true } });
    await admin.call("save_document_config", { mainType: "BANK_RECEIPT", documentType: "INVOICE", request: {} });
    expect(await admin.call("get_document_configs", { mainType: "BANK_PAYMENT" })).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", ...STORED },
      { mainType: "BANK_PAYMENT", documentType: "RECEIPT", namingFormat: "", isRequired: true, requiredFor: null },
    ]);
    expect(await admin.call("get_document_configs", { mainType: "BANK_RECEIPT" })).toEqual([
      { mainType: "BANK_RECEIPT", documentType: "INVOICE", namingFormat: "", isRequired: false, requiredFor: null },
    ]);
    expect(await admin.call("get_document_configs", { mainType: "BANK_DEPOSIT" })).toEqual([]);
  });

  it.each([
    [{ isRequired: "yes" }, "isRequired must be true or false"],
    [{ namingFormat: 7 }, "namingFormat must be a text"],
    [{ requiredFor: ["CHEQUE"] }, "requiredFor must be a text"],
  ])("refuses %j and keeps what is stored", async (request, message) => {
    const admin = await ctx.signIn(ADMIN);
    await admin.call("save_document_config", { mainType: "BANK_PAYMENT", documentType: "INVOICE", request: STORED });
    const params = { mainType: "BANK_PAYMENT", documentType: "INVOICE", request };
    expect((await errorOf(admin.call("save_document_config", params))).message).toBe(message);
    expect(await admin.call("get_document_configs", { mainType: "BANK_PAYMENT" })).toEqual([
      { mainType: "BANK_PAYMENT", documentType: "INVOICE", ...STORED },
    ]);
  });
});

describe("saved settings", () => {
  const ctx = useServer();

  it.each([
    ["a page configuration", "save_page_config", { tableId: "bank-payments", request: {} }, "pageConfig"],
    ["a document configuration", "save_document_config", { mainType: "BANK_PAYMENT", documentType: "INVOICE", request: STORED }, "documentConfigs"],
    ["an application setting", "save_app_setting", { key: "requiredFields:BANK_PAYMENT", request: { value: "{}" } }, "appSettings"],
  ])("tell every client when %s is saved, naming its group", async (_what, command, params, key) => {
    const admin = await ctx.signIn(ADMIN);
    const other = await ctx.signIn(CLERK);
    await admin.call(command, { ...params, client_id: "dialog" });
    for (const client of [admin, other]) {
      const event = await client.waitForEvent("DATA_CHANGED", (d) => d.key === key);
      expect(event.data).toEqual({ key, client_id: "dialog" });
    }
  });
});
