import { describe, expect, it } from "vitest";
import {
  TALLY_FLAG_FIELDS,
  flagSearchText,
  flagText,
  isCheckboxFlagSet,
  isFormFlagSet,
  isTallyFlagSet,
  normalizeFlagForCompare,
} from "./flags";

describe("flag readers", () => {
  // value, checkbox, row form, accounting package, search
  it.each([
    ["Yes", true, true, true, "yes"],
    [true, true, false, true, "yes"],
    ["OK", false, true, true, null],
    [" yes ", false, false, true, null],
    ["yes", false, false, true, null],
    ["Y", false, false, true, null],
    ["true", false, false, true, null],
    ["1", false, false, true, null],
    ["No", false, false, false, "no"],
    [false, false, false, false, "no"],
    ["", false, false, false, null],
    [null, false, false, false, null],
    [undefined, false, false, false, null],
    [1, false, false, false, null],
    ["YES please", false, false, false, null],
  ])("%j", (value, checkbox, form, tally, search) => {
    expect(isCheckboxFlagSet(value)).toBe(checkbox);
    expect(isFormFlagSet(value)).toBe(form);
    expect(isTallyFlagSet(value)).toBe(tally);
    expect(flagSearchText(value)).toBe(search);
  });

  it("writes Yes or the empty text and compares booleans as those texts", () => {
    expect(flagText(true)).toBe("Yes");
    expect(flagText(false)).toBe("");
    expect(normalizeFlagForCompare(true)).toBe("Yes");
    expect(normalizeFlagForCompare(false)).toBe("");
    expect(normalizeFlagForCompare("OK")).toBe("OK");
    expect([...TALLY_FLAG_FIELDS]).toEqual(["pdcEntry", "bankEntry", "bankReconciled"]);
  });
});
