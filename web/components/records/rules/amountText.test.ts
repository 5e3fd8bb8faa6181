import { describe, expect, it } from "vitest";
import { AMOUNT_TOO_LARGE, amountLimitIssue, parseAmountText } from "./amountText";

describe("parseAmountText", () => {
  it.each([
    // read as typed
    ["12.50", 12.5],
    [" 12.50 ", 12.5],
    ["1234.5", 1234.5],
    ["-5", -5],
    ["+7", 7],
    ["0", 0],
    ["0.75", 0.75],
    [".5", 0.5],
    ["12.", 12],
    // grouped in thousands, as amounts are shown
    ["1,234.50", 1234.5],
    ["12,345,678", 12345678],
    // empty is 0, as a new row starts
    ["", 0],
    ["   ", 0],
  ])("%j reads as %d", (text, amount) => {
    expect(parseAmountText(text)).toBe(amount);
  });

  it.each([
    ["12e"],
    ["1e3"],
    ["1e309"],
    ["9".repeat(400)],
    ["Infinity"],
    ["NaN"],
    ["0x10"],
    ["0b101"],
    ["١٢٣"],
    ["۱۲۳"],
    ["AED 1,234.50"],
    ["1,234.50 AED"],
    ["1.2.3"],
    ["1,23"],
    ["12,34.5"],
    ["1,2345"],
    [",123"],
    ["1 234"],
    ["12abc"],
    ["--5"],
    ["-"],
    ["."],
    ["5-"],
  ])("%j is not a number", (text) => {
    expect(parseAmountText(text)).toBeNull();
  });
});

describe("amountLimitIssue", () => {
  it.each([
    ["999999999999.99", null],
    ["-999,999,999,999.99", null],
    ["0", null],
    ["1000000000000", AMOUNT_TOO_LARGE],
    ["999999999999.991", AMOUNT_TOO_LARGE],
    ["99999999999999.99", AMOUNT_TOO_LARGE],
    ["-1,000,000,000,000.00", AMOUNT_TOO_LARGE],
  ])("%j: %s", (text, issue) => {
    expect(amountLimitIssue(parseAmountText(text))).toBe(issue);
  });

  it("leaves a text that is no number to the caller's own message", () => {
    expect(amountLimitIssue(parseAmountText("12e"))).toBeNull();
  });
});
