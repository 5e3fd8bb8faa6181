import { describe, expect, it } from "vitest";
import { FLAG_CASES } from "@/tests/flagCases";
import { TALLY_FLAG_FIELDS, flagSearchText, flagText, isFlagSet, normalizeFlagForCompare } from "./flags";

describe("the flag reader", () => {
  it.each(FLAG_CASES)("%j reads as set: %s", (value, set) => {
    expect(isFlagSet(value)).toBe(set);
  });

  it.each(FLAG_CASES)("%j is searched as yes when set, no when stored unset, nothing when empty", (value, set) => {
    const empty = value === null || value === undefined || value === "";
    expect(flagSearchText(value)).toBe(empty ? null : set ? "yes" : "no");
  });

  it("searches a value that is no text, flag or number as nothing", () => {
    expect(flagSearchText({ value: "Yes" })).toBeNull();
    expect(flagSearchText(["Yes"])).toBeNull();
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
