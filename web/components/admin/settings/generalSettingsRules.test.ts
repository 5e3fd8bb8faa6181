import { describe, expect, it } from "vitest";
import { leadingWholeNumber, loadedGeneralSettings, salesCashDaysToSave } from "./generalSettingsRules";

describe("sales-cash days", () => {
  it.each([
    ["5", "5"],
    ["1", "1"],
    ["365", "365"],
    ["3.5", "3"],
    [" 12", "12"],
    ["12 days", "12"],
    ["0", null],
    ["366", null],
    ["-4", null],
    ["", null],
    ["abc", null],
  ])("%j is stored as %j", (typed, stored) => {
    expect(salesCashDaysToSave(typed)).toBe(stored);
  });

  it.each([
    ["42", 42],
    ["+7", 7],
    ["-3", -3],
    ["x1", null],
  ])("the whole number %j starts with is %j", (typed, number) => {
    expect(leadingWholeNumber(typed)).toBe(number);
  });
});

describe("loaded general settings", () => {
  it.each([
    ["stored values replace the defaults", { value: "9" }, { value: "yyyy-MM-dd" }, { days: "9", dateFormat: "yyyy-MM-dd" }],
    ["no setting keeps the defaults", null, null, { days: "5", dateFormat: "dd/MM/yy" }],
    ["empty values keep the defaults", { value: "" }, { value: "" }, { days: "5", dateFormat: "dd/MM/yy" }],
    [
      "an unknown format reads as the default",
      { value: "12" },
      { value: "MM/dd/yyyy" },
      { days: "12", dateFormat: "dd/MM/yy" },
    ],
  ])("%s", (_case, days, format, shown) => {
    expect(loadedGeneralSettings(days, format)).toEqual(shown);
  });
});
