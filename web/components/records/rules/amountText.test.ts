import { describe, expect, it } from "vitest";
import { parseAmountText } from "./amountText";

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
